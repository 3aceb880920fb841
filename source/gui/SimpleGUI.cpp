/*
 * Builds the small face: a threshold knob with its own input meter, a vertical output slider with
 * a gain-reduction bar beside it, a preset menu and the bypass, makeup, oversampling and
 * face-switch buttons. All of them are attached to parameters in the processor's two trees. The
 * editor's tick calls updateMeters, which feeds both meters and the whole-dB readout that paint
 * draws. Every button click re-runs updateEnablement, so which controls can be used follows
 * bypass, auto makeup and oversampling.
 */
#include "gui/SimpleGUI.h"

#include "engine/PluginProcessor.h"
#include "gui/Attachments.h"
#include "gui/Logo.h"
#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

namespace Gui
{
SimpleGUI::SimpleGUI (OrvCompressorAudioProcessor& processor) : audioProcessor (processor)
{
    // Opaque is correct because paint fills the whole panel, so nothing behind it is painted.
    setOpaque (true);

    // These two lists drive the setup loops, the enablement rules and the destructor. A control
    // left out of them gets none of these.
    sliders.add (&thresholdSlider, &outputSlider);
    buttons.add (&advancedButton, &autoMakeupButton, &bypassButton, &oversamplingButton, &os4xButton, &os8xButton);

    logo = createLogo();

    // Without a logo nothing is added, and resized skips it.
    if (logo != nullptr)
        addAndMakeVisible (*logo);

    addAndMakeVisible (gainReductionMeter);

    addAndMakeVisible (presetBox);
    presetBox.setTextWhenNothingSelected ("Presets");
    // Item IDs start at 1, because 0 means nothing is selected. The items follow the parameter's
    // own order, so the attachment's item index is its choice index.
    presetBox.addItemList (audioProcessor.compressor.presetChoicesSmallUIParam->getAllValueStrings(), 1);
    presetBox.setLookAndFeel (&comboBoxLAF);
    presetBox.setWantsKeyboardFocus (false);

    // The attachments are made before updateEnablement so that the first enablement reads the
    // toggle states the parameters set.
    createAttachments();

    for (auto* slider : sliders)
    {
        addAndMakeVisible (slider);
        slider->setWantsKeyboardFocus (false);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // Both sliders take the knob look here. The output slider gets its own look after the
        // loop; setting it earlier would be overwritten.
        slider->setLookAndFeel (&thresholdSliderLAF);
        // A full sweep of the range takes 1000 pixels of drag.
        slider->setMouseDragSensitivity (1000);
    }

    thresholdSlider.setFont (juce::Font (21.0f));
    thresholdSlider.setName ("Threshold");
    outputSlider.setLookAndFeel (&linearSliderLAF);
    outputSlider.setSliderStyle (juce::Slider::LinearVertical);

    for (auto* button : buttons)
    {
        addAndMakeVisible (button);
        // Each button reports its clicks to this panel, so any click re-runs updateEnablement.
        button->addListener (this);
        button->setWantsKeyboardFocus (false);
        button->setLookAndFeel (&onlyTextButtonLAF);
    }

    // These looks replace the loop's text-only look, so they must follow the loop.
    advancedButton.setLookAndFeel (&advancedButtonLAF);
    advancedButton.setButtonText ("Advanced");
    autoMakeupButton.setLookAndFeel (&toggleButtonLAF);
    bypassButton.setLookAndFeel (&powerButtonLAF);

    // A click anywhere leaves the keyboard focus with the panel, which handles no key: no switch,
    // knob or menu takes it, so no key can switch bypass or move a control.
    setWantsKeyboardFocus (true);

    updateEnablement();
}

SimpleGUI::~SimpleGUI()
{
    // Each control keeps only a pointer to its look-and-feel. Clearing it here leaves no control
    // pointing at a look-and-feel member once this panel's members are destroyed.
    for (auto* slider : sliders)
        slider->setLookAndFeel (nullptr);

    for (auto* button : buttons)
        button->setLookAndFeel (nullptr);

    presetBox.setLookAndFeel (nullptr);
}

void SimpleGUI::createAttachments()
{
    auto& small = audioProcessor.smallUIParameters;
    auto& main = audioProcessor.mainParameters;

    thresholdAttachment = attach<SliderAttachment> (small, "thresholdSmallUI", thresholdSlider.slider);
    outputAttachment = attach<SliderAttachment> (small, "outputSmallUI", outputSlider);
    // This is the same parameter the editor's own face switch follows, so a click here reaches the
    // editor and changes the face through it.
    advancedButtonAttachment = attach<ButtonAttachment> (main, "simpleInterface", advancedButton);
    makeupAttachment = attach<ButtonAttachment> (small, "makeupSmallUI", autoMakeupButton);
    bypassAttachment = attach<ButtonAttachment> (main, "bypass", bypassButton);
    presetAttachment = attach<ComboBoxAttachment> (small, "presetChoicesSmallUI", presetBox);
    oversamplingAttachment = attach<ButtonAttachment> (small, "oversampleSmallUI", oversamplingButton);
    os4xAttachment = attach<ButtonAttachment> (small, "os4XSmallUI", os4xButton);
    os8xAttachment = attach<ButtonAttachment> (small, "os8XSmallUI", os8xButton);

    // "4x" and "8x" are exclusive on the user's clicks only, not a framework radio group: that
    // group would switch one of them off by itself (a parameter write) whenever the host or a
    // restored state turns both on, also when the attachments deliver the values late.
    factorSwitches = std::make_unique<FactorSwitches> (os4xButton, os8xButton,
                                                       *audioProcessor.compressor.os4XSmallUIParam,
                                                       *audioProcessor.compressor.os8XSmallUIParam);
}

//==============================================================================
void SimpleGUI::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // For h = 300, top = 37 and bottom = 263 / 7 = 37, so the black bands are 37 pixels each. The
    // jmin keeps them within the height.
    const auto top = juce::jmin (h, h / 8);
    const auto bottom = juce::jmin (h - top, (h - top) / 7);

    g.fillAll (panelColour);

    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, w, top);
    g.fillRect (0, h - bottom, w, bottom);

    // The held reduction in whole dB, above the bar.
    const auto readout = readoutArea();

    // The text is drawn only when the readout's area is part of this paint.
    if (g.clipRegionIntersects (readout))
    {
        g.setColour (juce::Colours::grey);
        g.setFont (plainFont (8.0f));
        // The cast truncates toward zero: -3.7 dB reads "-3".
        g.drawText (juce::String ((int) gainReductionReadout), readout, juce::Justification::centred, true);
    }
}

juce::Rectangle<int> SimpleGUI::readoutArea() const
{
    const auto meterBounds = gainReductionMeter.getBounds();
    // The 25 x 20 box starts 9 pixels left of the 7-pixel bar and 18 above it, so the centred text
    // sits over the bar.
    return { meterBounds.getX() - 9, meterBounds.getY() - 18, 25, 20 };
}

void SimpleGUI::updateMeters (float overallInputDb, float gainReductionDb)
{
    thresholdSlider.meter.value = overallInputDb;
    thresholdSlider.meter.refresh();

    // value must be written before refresh, which reads it.
    gainReductionMeter.value = gainReductionDb;
    gainReductionMeter.refresh();

    // The readout shows the peak as the bar's latest paint left it.
    const auto readout = gainReductionMeter.peak;

    // Only a change in the whole-dB text repaints. The stored value is still updated every tick,
    // so drift within one dB repaints nothing.
    if ((int) readout != (int) gainReductionReadout)
        repaint (readoutArea());

    gainReductionReadout = readout;
}

void SimpleGUI::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto top = juce::jmin (h, h / 8);
    const auto rest = h - top;
    // For h = 300: top = 37, rest = 263, a = 263 - 29 = 234, which is the line above which the
    // lower row of controls sits.
    const auto a = rest - juce::jmin (rest, rest / 9);

    thresholdSlider.centreWithSize (180, 180);

    // For w = 300 the slider spans x 280, y 67, height 159. The jmax stops a very short panel from
    // giving it a negative height.
    outputSlider.setBounds (w - 20, top + 30, 15, juce::jmax (0, a - 75));
    const auto o = outputSlider.getBounds();
    autoMakeupButton.setBounds (o.getX(), o.getBottom() + 10, o.getWidth(), 20);
    // The bar is 7 pixels wide and sits 10 pixels left of the output slider, 7 pixels lower, with
    // the slider's height.
    gainReductionMeter.setBounds (o.getX() - 10, o.getY() + 7, 7, o.getHeight());

    // For w = 300 the menu is 100 wide, from x 100, and 29 high. The nested jmax keep both sizes
    // from going negative on a tiny panel.
    presetBox.setBounds (w / 3,
                         4,
                         juce::jmax (0, juce::jmax (0, w - w / 3) - w / 3),
                         juce::jmax (0, juce::jmax (0, top - 4) - 4));

    bypassButton.setBounds (w - 27, 6, 25, 25);
    advancedButton.setBounds (w - 90, top + a - 3, 90, 30);

    oversamplingButton.setBounds (5, top + a, 20, 20);
    os4xButton.setBounds (oversamplingButton.getRight(), oversamplingButton.getY(), 20, 20);
    os8xButton.setBounds (os4xButton.getRight(), oversamplingButton.getY(), 20, 20);

    // The logo sits in the left third of the top band.
    if (logo != nullptr)
        logo->setTransformToFit (logoArea (w, top, 8), juce::RectanglePlacement::xLeft);
}

//==============================================================================
void SimpleGUI::buttonClicked (juce::Button*)
{
    updateEnablement();
}

void SimpleGUI::updateEnablement()
{
    // While bypassed, only the face switch and bypass itself can be clicked. Every slider, every
    // other button and the presets are off.
    if (bypassButton.getToggleState())
    {
        for (auto* slider : sliders)
            slider->setEnabled (false);

        for (auto* button : buttons)
            button->setEnabled (button == &advancedButton || button == &bypassButton);

        presetBox.setEnabled (false);
        return;
    }

    for (auto* slider : sliders)
        slider->setEnabled (true);

    for (auto* button : buttons)
        button->setEnabled (true);

    // The output slider is off while auto makeup is on, and the 4x and 8x switches are on only
    // with oversampling.
    outputSlider.setEnabled (! autoMakeupButton.getToggleState());
    presetBox.setEnabled (true);
    os4xButton.setEnabled (oversamplingButton.getToggleState());
    os8xButton.setEnabled (oversamplingButton.getToggleState());
}
} // namespace Gui
