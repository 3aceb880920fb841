// The looks' font: "Tahoma" "Bold", or where Tahoma is missing the DejaVu Sans Condensed faces
// compiled into the plug-in (Bold, and Book for every other style and for the texts set at a
// height only). Measured by typefaces and text widths, never by pixels of text.

#include "LookTestSupport.h"

#include "gui/lookandfeel/Fonts.h"

namespace
{
const char* const sample = "Threshold Release Sidechain";

/** Where the looks draw with the faces compiled into the plug-in. */
bool usesEmbeddedFaces()
{
    return ! isTypefaceInstalled ("Tahoma") && embeddedTypeface (true) != nullptr;
}
} // namespace

TEST (LookFonts, TheEmbeddedFacesAreDejaVuSansCondensedBoldAndBook)
{
    if (embeddedTypeface (true) == nullptr)
        GTEST_SKIP() << "built without embedded faces";

    for (const bool bold : { true, false })
    {
        const auto face = embeddedTypeface (bold);
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face, embeddedTypeface (bold)) << "made once";
        EXPECT_EQ (face->getName(), "DejaVu Sans");
        EXPECT_EQ (face->getStyle(), bold ? "Condensed Bold" : "Condensed");

        // Real outlines, not a fallback's: a letter has ink.
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face->getGlyphPositions ("K", glyphs, offsets);
        juce::Path outline;
        ASSERT_EQ (glyphs.size(), 1);
        face->getOutlineForGlyph (glyphs[0], outline);
        EXPECT_FALSE (outline.isEmpty());
    }

    // Bold is the wider of the two, as a bold face is.
    const auto boldFont = juce::Font (embeddedTypeface (true)).withHeight (20.0f);
    const auto bookFont = juce::Font (embeddedTypeface (false)).withHeight (20.0f);
    EXPECT_GT (boldFont.getStringWidthFloat (sample), 1.05f * bookFont.getStringWidthFloat (sample));
}

TEST (LookFonts, EachStyleAndThePlainTextsGetTheirFaceWhereTahomaIsMissing)
{
    struct Case { const char* what; juce::Font font; bool bold; };
    const Case cases[] = {
        { "lookFont Bold", lookFont (20.0f, "Bold"), true },
        { "lookFont Regular", lookFont (20.0f, "Regular"), false },
        { "withLookTypeface of a plain font", withLookTypeface (juce::Font (20.0f)), true },
        { "plainFont", plainFont (20.0f), false },
        { "withPlainTypeface of a plain font", withPlainTypeface (juce::Font (20.0f)), false },
        { "withPlainTypeface of a bold font", withPlainTypeface (juce::Font (20.0f, juce::Font::bold)), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        EXPECT_FLOAT_EQ (c.font.getHeight(), 20.0f);
        EXPECT_EQ (c.font.isBold(), c.bold);

        auto typeface = c.font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getStyle().containsIgnoreCase ("bold"), c.bold) << typeface->getStyle();

        if (usesEmbeddedFaces())
        {
            EXPECT_EQ (typeface, embeddedTypeface (c.bold)) << typeface->getName() << " " << typeface->getStyle();
        }
    }

    // Height, horizontal scale and kerning carry over into the face.
    const auto squeezed = juce::Font (9.0f).withHorizontalScale (0.8f).withExtraKerningFactor (0.1f);

    for (const auto& font : { withLookTypeface (squeezed), withPlainTypeface (squeezed) })
    {
        EXPECT_FLOAT_EQ (font.getHeight(), 9.0f);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), 0.8f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.1f);
    }

    // Where Tahoma is installed, the plain texts keep the framework's default typeface.
    if (isTypefaceInstalled ("Tahoma"))
    {
        EXPECT_EQ (plainFont (20.0f).getTypefaceName(), juce::Font (20.0f).getTypefaceName());
    }
}

TEST (LookFonts, EveryLooksFontIsBoldFromItsConstructionAndAfterItsSetter)
{
    ThresholdSliderLAF threshold;
    GeneralSliderLAF general;
    OnlyTextButtonLAF onlyText;
    AutoToggleButtonLAF autoToggle;
    SideChainButtonLAF sideChain;

    struct Case { const juce::Font& font; float height; const char* look; };
    const Case constructed[] = {
        { threshold.font, 22.0f, "threshold knob" }, { general.font, 13.0f, "knob" },
        { onlyText.font, 13.0f, "text-only toggle" }, { autoToggle.font, 12.0f, "auto toggle" },
        { sideChain.font, 12.0f, "sidechain toggle" },
    };

    const auto expectLookFont = [] (const juce::Font& font, float height, const char* look)
    {
        EXPECT_FLOAT_EQ (font.getHeight(), height) << look;
        EXPECT_EQ (font.getTypefaceName(), lookFont (height).getTypefaceName()) << look;
        EXPECT_TRUE (font.isBold()) << look;
        EXPECT_TRUE (font.getTypefacePtr()->getStyle().containsIgnoreCase ("bold")) << look;
    };

    for (const auto& c : constructed)
        expectLookFont (c.font, c.height, c.look);

    // The panels hand plain fonts of their own heights to the knobs.
    threshold.setFont (juce::Font (21.0f));
    general.setFont (juce::Font (12.0f));
    expectLookFont (threshold.font, 21.0f, "threshold knob after setFont");
    expectLookFont (general.font, 12.0f, "knob after setFont");
}
