#include "gui/lookandfeel/Fonts.h"

#if QUELLMARK_EMBEDDED_FONTS
 #include <QuellmarkFonts.h>
#endif

#include <map>

namespace
{
const char* const lookTypefaceName = "Tahoma";

bool isBoldStyle (const juce::String& style)
{
    return style.containsIgnoreCase ("bold");
}

/** The embedded face that stands in for the system's fonts, or null where Tahoma is installed
    (the looks then draw as they do on Windows) or the build has no embedded faces. */
juce::Typeface::Ptr standInFace (bool bold)
{
    if (isTypefaceInstalled (lookTypefaceName))
        return nullptr;

    return embeddedTypeface (bold);
}

/** The font in another typeface; everything else about it carries over. */
juce::Font inTypeface (const juce::Typeface::Ptr& typeface, const juce::Font& font)
{
    return juce::Font (typeface)
        .withHeight (font.getHeight())
        .withHorizontalScale (font.getHorizontalScale())
        .withExtraKerningFactor (font.getExtraKerningFactor());
}
} // namespace

juce::Typeface::Ptr embeddedTypeface (bool bold)
{
#if QUELLMARK_EMBEDDED_FONTS
    // The font files' bytes stay where the binary data keeps them, for the life of the module.
    static const auto boldFace = juce::Typeface::createSystemTypefaceFor (
        QuellmarkFonts::DejaVuSansCondensedBold_ttf, (size_t) QuellmarkFonts::DejaVuSansCondensedBold_ttfSize);
    static const auto bookFace = juce::Typeface::createSystemTypefaceFor (
        QuellmarkFonts::DejaVuSansCondensed_ttf, (size_t) QuellmarkFonts::DejaVuSansCondensed_ttfSize);

    return bold ? boldFace : bookFace;
#else
    juce::ignoreUnused (bold);
    return nullptr;
#endif
}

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
    if (auto standIn = standInFace (isBoldStyle (style)))
        return inTypeface (standIn, font);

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
    font.setBold (isBoldStyle (style));
    font.setItalic (style.containsIgnoreCase ("italic") || style.containsIgnoreCase ("oblique"));
    return font;
}

juce::Font lookFont (float height, const juce::String& style)
{
    return withLookTypeface (juce::Font (height), style);
}

juce::Font withPlainTypeface (juce::Font font)
{
    if (auto standIn = standInFace (font.isBold()))
        return inTypeface (standIn, font);

    return font;
}

juce::Font plainFont (float height)
{
    return withPlainTypeface (juce::Font (height));
}
