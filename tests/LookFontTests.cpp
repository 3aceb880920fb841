// The looks' font: "Tahoma" "Bold", or where Tahoma is missing the default sans-serif's own bold
// face. Measured by text widths, never by pixels of text.

#include "LookTestSupport.h"

#include "gui/lookandfeel/Fonts.h"

namespace
{
const char* const sample = "Threshold Release Sidechain";
}

TEST (LookFonts, BoldFallsBackToABoldFaceAndOtherStylesStayAsAsked)
{
    struct Case { const char* style; bool bold; };
    const Case cases[] = { { "Bold", true }, { "Regular", false } };
    const juce::Font plain (20.0f);

    for (const auto& c : cases)
    {
        const auto font = lookFont (20.0f, c.style);
        SCOPED_TRACE (c.style);

        EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
        EXPECT_EQ (font.isBold(), c.bold);

        auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getStyle().containsIgnoreCase ("bold"), c.bold) << typeface->getStyle();

        if (! isTypefaceInstalled ("Tahoma"))
        {
            // The platform's default sans-serif, in a face of the asked-for weight: a bold face is
            // clearly wider than the regular one.
            EXPECT_EQ (typeface->getName(), plain.getTypefacePtr()->getName());

            if (c.bold)
            {
                EXPECT_GT (font.getStringWidthFloat (sample), 1.05f * plain.getStringWidthFloat (sample));
            }
            else
            {
                EXPECT_FLOAT_EQ (font.getStringWidthFloat (sample), plain.getStringWidthFloat (sample));
            }
        }
    }

    EXPECT_FLOAT_EQ (withLookTypeface (juce::Font (9.0f)).getHeight(), 9.0f);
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
