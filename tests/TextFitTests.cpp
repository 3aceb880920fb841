// Every text of both faces drawn whole: no label, button, knob, box or meter text elided or
// shortened, and none cut by its control or by a parent; where Tahoma is missing,
// every glyph comes from the faces compiled into the plug-in, whatever fonts the system has.
// Checked on the glyphs the faces draw (which ones, and where their outlines fall), never on
// pixels of text.

#include "EditorHelpers.h"
#include "LookTestSupport.h"

#include "gui/lookandfeel/Fonts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace looktest;

namespace
{
/** A control and the text it shows at rest, blanks left out (they draw no glyphs). */
struct ShownText
{
    juce::Component* control;
    juce::String text;
};

juce::String withoutBlanks (const juce::String& text)
{
    return text.removeCharacters (" \t\r\n");
}

/** Every control below root that shows a text, with that text. */
void collectShownTexts (juce::Component& root, std::vector<ShownText>& shown)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
        {
            // Its label draws the text, or the box its placeholder: both count as the box's.
            const auto text = box->getText();
            shown.push_back ({ box, withoutBlanks (text.isEmpty() ? box->getTextWhenNothingSelected() : text) });
            continue;
        }

        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
        {
            const auto text = editor->getText();
            shown.push_back ({ editor, withoutBlanks (text.isEmpty() ? editor->getTextToShowWhenEmpty() : text) });
            continue;
        }

        if (auto* label = dynamic_cast<juce::Label*> (child))
            shown.push_back ({ label, withoutBlanks (label->getText()) });
        else if (auto* knob = dynamic_cast<juce::Slider*> (child))
        {
            // A knob draws its name; a slider without one (a compound slider's outer part) or a
            // flat one draws none.
            if (knob->isRotary() && knob->getName().isNotEmpty())
                shown.push_back ({ knob, withoutBlanks (knob->getName()) });
        }
        else if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            // The faces' toggles without a text of their own are the automatic ones, which draw
            // "Auto"; the power symbol is no text.
            if (dynamic_cast<PowerButtonLAF*> (&button->getLookAndFeel()) == nullptr)
            {
                const auto text = button->getButtonText();
                shown.push_back ({ button, withoutBlanks (text.isEmpty() ? juce::String ("Auto") : text) });
            }
        }

        collectShownTexts (*child, shown);
    }
}

juce::String describe (const juce::Component& control, const juce::String& text)
{
    return "'" + text + "' at " + control.getScreenBounds().toString();
}

/** No glyph reaches past the clip in force where it was drawn or (where Tahoma is missing) comes
    from a face other than the embedded ones. (A label may squeeze its text a little to fit, as
    the framework's labels do; it elides it only below the framework's smallest scale.) */
void expectGlyphsWhole (const Rendering& r, const juce::String& what)
{
    const bool standIns = ! isTypefaceInstalled ("Tahoma") && embeddedTypeface (true) != nullptr;
    const auto bold = embeddedTypeface (true);
    const auto book = embeddedTypeface (false);
    juce::StringArray cut, foreign;

    for (const auto& glyph : r.glyphs)
    {
        const auto character = "'" + textOf (Rendering { {}, {}, { glyph } }) + "'";

        if (! glyph.clip.toFloat().contains (glyph.ink))
            cut.add (character + " at " + glyph.ink.toString() + " in " + glyph.clip.toString());

        const auto typeface = glyph.font.getTypefacePtr();

        if (standIns && typeface != bold && typeface != book)
            foreign.add (character + " in " + glyph.font.getTypefaceName() + " " + glyph.font.getTypefaceStyle());
    }

    EXPECT_TRUE (cut.isEmpty()) << what << ": glyphs cut by the clip: " << cut.joinIntoString ("; ");
    EXPECT_TRUE (foreign.isEmpty()) << what << ": glyphs not in an embedded face: " << foreign.joinIntoString ("; ");
}

/** Each control's text is drawn whole within what its parents leave visible of it. */
void expectControlTextsWhole (juce::Component& face)
{
    std::vector<ShownText> shown;
    collectShownTexts (face, shown);
    ASSERT_FALSE (shown.empty());

    for (const auto& s : shown)
    {
        const auto r = renderAsShown (*s.control);
        const auto what = describe (*s.control, s.text);
        EXPECT_EQ (textOf (r), s.text) << what;
        expectGlyphsWhole (r, what);
    }
}

/** The face (as a window shows it) draws no ellipsis and cuts no glyph anywhere: the panels' own
    texts (meter scales, peak labels, the reduction readout) included. */
void expectFaceTextsWhole (juce::Component& editor)
{
    const auto r = renderComponent (editor);
    ASSERT_FALSE (r.glyphs.empty());
    EXPECT_FALSE (textOf (r).contains ("...")) << textOf (r);
    expectGlyphsWhole (r, "the face");
}

/** Gives every meter below root the held peaks it writes over its columns, as the tick and the
    meters' timers leave them after some audio. */
void holdPeaks (juce::Component& root, float levelDb, float reductionDb)
{
    for (auto* child : root.getChildren())
    {
        if (auto* level = dynamic_cast<Gui::MagnitudeMeter*> (child))
            level->peak = levelDb;
        else if (auto* reduction = dynamic_cast<Gui::GainReductionMeter*> (child))
            reduction->peak = reductionDb;
        else if (auto* simple = dynamic_cast<Gui::SimpleGUI*> (child))
            simple->gainReductionReadout = reductionDb;

        holdPeaks (*child, levelDb, reductionDb);
    }
}

void collectBoxes (juce::Component& root, std::vector<juce::ComboBox*>& boxes)
{
    for (auto* child : root.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            boxes.push_back (box);

        collectBoxes (*child, boxes);
    }
}

/** Every item a box can show is drawn whole in it. */
void expectBoxItemsWhole (juce::Component& face)
{
    std::vector<juce::ComboBox*> boxes;
    collectBoxes (face, boxes);
    ASSERT_FALSE (boxes.empty());

    for (auto* box : boxes)
    {
        const auto selected = box->getSelectedId();

        for (int i = 0; i < box->getNumItems(); ++i)
        {
            // Shown only: the parameter behind the box hears nothing of it.
            box->setSelectedItemIndex (i, juce::dontSendNotification);
            const auto text = withoutBlanks (box->getItemText (i));
            const auto r = renderAsShown (*box);
            EXPECT_EQ (textOf (r), text) << describe (*box, text);
            expectGlyphsWhole (r, describe (*box, text));
        }

        box->setSelectedId (selected, juce::dontSendNotification);
    }
}
} // namespace

TEST (TextFit, EveryTextOfBothFacesIsDrawnWholeInItsOwnFace)
{
    // Held peaks at rest ("inf" and 0), of the widest numbers, and clipping ("Clip").
    const struct
    {
        float levelDb, reductionDb;
    } peaks[] = { { -60.0f, 0.0f }, { -57.5f, -57.5f }, { 0.5f, -23.0f } };

    for (const bool simple : { true, false })
    {
        for (const auto& p : peaks)
        {
            SCOPED_TRACE (juce::String (simple ? "simple" : "advanced") + " face, peaks " + juce::String (p.levelDb)
                          + " dB and " + juce::String (p.reductionDb) + " dB");

            ProcessorHarness h;
            h.set ("simpleInterface", simple ? 1.0f : 0.0f);
            OpenEditor editor (h.processor);
            dispatchPendingMessages();
            editor.tick();
            holdPeaks (*editor, p.levelDb, p.reductionDb);

            // The face first: its paint gives the compound sliders' labels their texts.
            expectFaceTextsWhole (*editor);
            expectControlTextsWhole (*editor);
            expectBoxItemsWhole (*editor);
        }
    }
}
