#include "gui/lookandfeel/Fonts.h"

#include <map>

namespace
{
const char* const lookTypefaceName = "Tahoma";
} // namespace

bool isTypefaceInstalled (const juce::String& familyName)
{
    // Asked from paint code: look the installed families up once per name.
    static std::map<juce::String, bool> known;

    const auto found = known.find (familyName);

    if (found != known.end())
        return found->second;

    const bool installed = juce::Font::findAllTypefaceNames().contains (familyName);
    known.emplace (familyName, installed);
    return installed;
}

juce::Font withLookTypeface (juce::Font font, const juce::String& style)
{
    if (isTypefaceInstalled (lookTypefaceName))
    {
        font.setTypefaceName (lookTypefaceName);
        font.setTypefaceStyle (style);
        return font;
    }

    // The default sans-serif, with the style expressed as flags so that the platform picks the
    // matching face of that family.
    font.setTypefaceName (juce::Font::getDefaultSansSerifFontName());
    font.setTypefaceStyle ("Regular");
    font.setBold (style.containsIgnoreCase ("bold"));
    font.setItalic (style.containsIgnoreCase ("italic") || style.containsIgnoreCase ("oblique"));
    return font;
}

juce::Font lookFont (float height, const juce::String& style)
{
    return withLookTypeface (juce::Font (height), style);
}
