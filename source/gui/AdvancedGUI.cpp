#include "gui/AdvancedGUI.h"

#include "engine/PluginProcessor.h"
#include "gui/Logo.h"
#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

#include <BinaryData.h>

namespace Gui
{
namespace
{
/** The horizontal bands of the panel: the black header, the body and the foot strip. */
struct Bands
{
    explicit Bands (int height) : foot (height / 12), body (height - foot), header (body / 11) {}

    int foot;
    int body;
    int header;
};

/** The release modes, in the order in which the engine picks one per block. */
enum class ReleaseMode
{
    beatGridHold,
    hostSync,
    typedTempo,
    releaseHold,
    automatic,
    manual
};

/** Which release controls a release mode leaves enabled. */
struct ReleaseControls
{
    bool release, releaseHold, autoRelease, hold, sync, shift, bpm, noteValue, bpmEditor;
};

/** Indexed by ReleaseMode (E enabled, D disabled). Each mode leaves only its own switch usable
    (and "Shift" in the beat-grid mode), plus what still acts on the sound there: the release time
    where the mode uses it, and the hold-release time wherever it would take over (it outranks
    the automatic release, so it must stay visible and adjustable there). */
constexpr bool E = true, D = false;

constexpr ReleaseControls releaseControls[] = {
    // release releaseHold autoRelease hold sync shift bpm noteValue bpmEditor
    { E, D, D, E, D, E, D, E, D }, // beat-grid hold
    { D, D, D, D, E, D, D, E, D }, // host sync
    { D, D, D, D, D, D, E, E, E }, // typed tempo
    { E, E, E, E, E, D, E, D, D }, // release hold above 1 ms (over an automatic release too)
    { D, E, E, D, D, D, D, D, D }, // automatic release
    { E, E, E, E, E, D, E, D, D }, // manual
};
} // namespace

AdvancedGUI::AdvancedGUI (OrvCompressorAudioProcessor& processor)
    : audioProcessor (&processor),
      syncGroup (processor),
      sliders ({ &thresholdSlider, &ratioSlider, &attackSlider, &releaseSlider, &outputSlider, &kneeSlider, &limitSlider,
                 &mixSlider, &releaseHoldSlider }),
      buttons ({ &autoMakeupButton, &autoReleaseButton, &showKneeButton, &autoAttackButton, &autoKneeButton,
                 &autoThresholdButton, &sidechainButton, &simpleButton, &oversamplingButton, &os4xButton, &os8xButton }),
      autoAttackLAF (accentColour, panelColour, true, false),
      autoReleaseLAF (accentColour, panelColour, false, true),
      logo (createLogo()),
      nameArtwork (juce::Drawable::createFromImageData (BinaryData::Quellmark_svg_svg, (size_t) BinaryData::Quellmark_svg_svgSize))
{
    setUpSliders();
    setUpButtons();

    addAndMakeVisible (outputMeter);
    addAndMakeVisible (histogram);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (syncGroup);

    if (logo != nullptr)
        addAndMakeVisible (logo.get());

    if (nameArtwork != nullptr)
    {
        addAndMakeVisible (nameArtwork.get());
        nameArtwork->replaceColour (juce::Colours::white, juce::Colour (0xccffffff));
    }

    copyCurveSettings();

    // The panel, the meter columns and the histogram paint all of their areas, so that nothing
    // behind them is painted again when they change.
    setOpaque (true);
    outputMeter.backgroundColour = panelColour;
    outputMeter.textColour = juce::Colours::grey;
    outputMeter.levelOnly = false;
    outputMeter.setOpaque (true);
    inputMeter.backgroundColour = panelColour;
    inputMeter.textColour = juce::Colours::grey;
    inputMeter.levelOnly = true;
    inputMeter.setOpaque (true);
    histogram.backgroundColour = panelColour;
    histogram.setOpaque (true);

    // The controls the threshold knob's arc reaches under are kept as pictures: the arc moves
    // with the level all the time.
    for (juce::Component* neighbour : { (juce::Component*) &showKneeButton, (juce::Component*) &autoThresholdButton, (juce::Component*) &limitSlider })
        neighbour->setBufferedToImage (true);

    releaseHoldSlider.slider.addListener (&holdReleaseTime);

    // A click anywhere but on the tempo box leaves the keyboard focus with the panel, which
    // handles no key: no switch or knob takes it, so no key can switch bypass or move a knob.
    setWantsKeyboardFocus (true);

    updateEnablement();
    createAttachments();
}

AdvancedGUI::~AdvancedGUI()
{
    for (auto* slider : sliders)
        slider->setLookAndFeel (nullptr);

    for (auto* button : buttons)
        button->setLookAndFeel (nullptr);

    bypassButton.setLookAndFeel (nullptr);

    releaseHoldSlider.slider.removeListener (&holdReleaseTime);

    for (auto* button : syncGroup.getButtons())
        button->removeListener (this);
}

//==============================================================================
void AdvancedGUI::setUpSliders()
{
    for (auto* slider : sliders)
    {
        addAndMakeVisible (slider);
        slider->setWantsKeyboardFocus (false);
        slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider->setMouseDragSensitivity (1000);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setLookAndFeel (&knobLAF);
    }

    // The settings of particular sliders stand over the common ones above.
    limitSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    releaseHoldSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    kneeSlider.setSliderStyle (juce::Slider::LinearHorizontal);

    attackSlider.setLookAndFeel (&attackLAF);
    releaseSlider.setLookAndFeel (&releaseLAF);
    mixSlider.setLookAndFeel (&mixLAF);
    outputSlider.setLookAndFeel (&outputLAF);

    // The ratio knob (the only one drawn by knobLAF) shows its value as a ratio, "4.0:1".
    knobLAF.suffix = ":1";
    attackLAF.suffix = " ms";
    releaseLAF.suffix = " ms";
    mixLAF.suffix = juce::String();

    thresholdSlider.setFont (lookFont (14.0f));
    mixLAF.setFont (lookFont (12.0f));
    outputLAF.setFont (lookFont (12.0f));

    thresholdSlider.setName ("Threshold");
    ratioSlider.setName ("Ratio");
    attackSlider.setName ("Attack");
    releaseSlider.setName ("Release");
    outputSlider.setName ("Output");
    mixSlider.setName ("Mix");
    kneeSlider.setName ("Knee");
    limitSlider.setName ("Limit");
    releaseHoldSlider.setName ("Hold Release");

    releaseHoldSlider.suffix = " ms";
}

void AdvancedGUI::setUpButtons()
{
    for (auto* button : buttons)
    {
        addAndMakeVisible (button);
        button->addListener (this);
        button->setWantsKeyboardFocus (false);
        button->setToggleable (true);
    }

    // The settings of particular buttons. The panel also hears the bypass switch and the
    // release-sync group's buttons, to keep the enablement.
    addAndMakeVisible (bypassButton);
    bypassButton.addListener (this);
    bypassButton.setWantsKeyboardFocus (false);
    bypassButton.setToggleable (true);
    bypassButton.setLookAndFeel (&powerButtonLAF);

    for (auto* groupButton : syncGroup.getButtons())
        groupButton->addListener (this);

    // The two halves of the automatic attack / release pair toggle on click.
    autoAttackButton.setClickingTogglesState (true);
    autoReleaseButton.setClickingTogglesState (true);

    autoAttackButton.setLookAndFeel (&autoAttackLAF);
    autoReleaseButton.setLookAndFeel (&autoReleaseLAF);
    simpleButton.setLookAndFeel (&simpleButtonLAF);
    sidechainButton.setLookAndFeel (&sideChainButtonLAF);
    showKneeButton.setLookAndFeel (&autoToggleButtonLAF);
    autoMakeupButton.setLookAndFeel (&autoToggleButtonLAF);
    autoThresholdButton.setLookAndFeel (&autoToggleButtonLAF);
    autoKneeButton.setLookAndFeel (&autoToggleButtonLAF);
    oversamplingButton.setLookAndFeel (&onlyTextButtonLAF);
    os4xButton.setLookAndFeel (&onlyTextButtonLAF);
    os8xButton.setLookAndFeel (&onlyTextButtonLAF);

    sidechainButton.setButtonText ("Sidechain");
    showKneeButton.setButtonText ("Show Knee");
    autoAttackButton.setButtonText ("Auto\nAttack");
    autoReleaseButton.setButtonText ("Auto\nRelease");
    oversamplingButton.setButtonText ("OS");
    os4xButton.setButtonText ("4x");
    os8xButton.setButtonText ("8x");

    // "4x" and "8x" are not a framework radio group: that group would also switch one off when
    // a restored state or the host turns both on, and so rewrite a parameter on its own. Their
    // exclusivity on the user's clicks is FactorSwitches' business (createAttachments).
}

void AdvancedGUI::createAttachments()
{
    auto& parameters = audioProcessor->mainParameters;

    simpleButtonAttachment = std::make_unique<ButtonAttachment> (parameters, "simpleInterface", simpleButton);
    thresholdAttachment = std::make_unique<SliderAttachment> (parameters, "threshold", thresholdSlider.slider);
    ratioAttachment = std::make_unique<SliderAttachment> (parameters, "ratio", ratioSlider);
    attackAttachment = std::make_unique<SliderAttachment> (parameters, "attack", attackSlider);
    releaseAttachment = std::make_unique<SliderAttachment> (parameters, "release", releaseSlider);
    outputAttachment = std::make_unique<SliderAttachment> (parameters, "output", outputSlider);
    kneeAttachment = std::make_unique<SliderAttachment> (parameters, "knee", kneeSlider.slider);
    limitAttachment = std::make_unique<SliderAttachment> (parameters, "limitGr", limitSlider.slider);
    mixAttachment = std::make_unique<SliderAttachment> (parameters, "mix", mixSlider);
    releaseHoldAttachment = std::make_unique<SliderAttachment> (parameters, "releaseHold", releaseHoldSlider.slider);
    bypassAttachment = std::make_unique<ButtonAttachment> (parameters, "bypass", bypassButton);
    makeupAttachment = std::make_unique<ButtonAttachment> (parameters, "makeup", autoMakeupButton);
    autoReleaseAttachment = std::make_unique<ButtonAttachment> (parameters, "autoRelease", autoReleaseButton);
    autoAttackAttachment = std::make_unique<ButtonAttachment> (parameters, "autoAttack", autoAttackButton);
    autoKneeAttachment = std::make_unique<ButtonAttachment> (parameters, "autoKnee", autoKneeButton);
    autoThresholdAttachment = std::make_unique<ButtonAttachment> (parameters, "autoThreshold", autoThresholdButton);
    showKneeAttachment = std::make_unique<ButtonAttachment> (parameters, "showKnee", showKneeButton);
    sidechainAttachment = std::make_unique<ButtonAttachment> (parameters, "sidechainEnabled", sidechainButton);
    oversamplingAttachment = std::make_unique<ButtonAttachment> (parameters, "oversampling", oversamplingButton);
    os4xAttachment = std::make_unique<ButtonAttachment> (parameters, "os4X", os4xButton);
    os8xAttachment = std::make_unique<ButtonAttachment> (parameters, "os8X", os8xButton);

    // Heard before the attachments of the two switches (the framework calls a button's listeners
    // in reverse order of adding).
    factorSwitches = std::make_unique<FactorSwitches> (os4xButton, os8xButton,
                                                       *audioProcessor->compressor.os4XParam,
                                                       *audioProcessor->compressor.os8XParam);
}

//==============================================================================
void AdvancedGUI::buttonClicked (juce::Button*)
{
    updateEnablement();
}


void AdvancedGUI::HoldReleaseTime::sliderValueChanged (juce::Slider* slider)
{
    const bool nowHolding = slider->getValue() > 1.0;

    if (nowHolding != holding)
    {
        holding = nowHolding;
        panel.updateEnablement();
    }
}

void AdvancedGUI::updateEnablement()
{
    auto& group = syncGroup;

    if (bypassButton.getToggleState())
    {
        // Only the face switch (and the bypass switch itself) stay usable.
        for (auto* slider : sliders)
            slider->setEnabled (false);

        for (auto* button : buttons)
            button->setEnabled (false);

        for (auto* groupButton : group.getButtons())
            groupButton->setEnabled (false);

        group.noteValueBox.setEnabled (false);
        group.bpmEditor.setEnabled (false);

        simpleButton.setEnabled (true);
        return;
    }

    for (auto* slider : sliders)
        slider->setEnabled (true);

    for (auto* button : buttons)
        button->setEnabled (true);

    // The release mode as the engine picks it: beat-grid hold, host sync, typed tempo, the
    // release hold above 1 ms, then the automatic release.
    holdReleaseTime.holding = releaseHoldSlider.slider.getValue() > 1.0;

    const auto mode = group.holdButton.getToggleState()            ? ReleaseMode::beatGridHold
                      : group.syncButton.getToggleState()          ? ReleaseMode::hostSync
                      : group.bpmButton.getToggleState()           ? ReleaseMode::typedTempo
                      : holdReleaseTime.holding                    ? ReleaseMode::releaseHold
                      : autoReleaseButton.getToggleState()         ? ReleaseMode::automatic
                                                                   : ReleaseMode::manual;

    const auto& enabled = releaseControls[static_cast<size_t> (mode)];
    releaseSlider.setEnabled (enabled.release);
    releaseHoldSlider.setEnabled (enabled.releaseHold);
    autoReleaseButton.setEnabled (enabled.autoRelease);
    group.holdButton.setEnabled (enabled.hold);
    group.syncButton.setEnabled (enabled.sync);
    group.shiftButton.setEnabled (enabled.shift);
    group.bpmButton.setEnabled (enabled.bpm);
    group.noteValueBox.setEnabled (enabled.noteValue);
    group.bpmEditor.setEnabled (enabled.bpmEditor);

    const bool autoKnee = audioProcessor->compressor.autoKneeParam->get();
    thresholdSlider.setEnabled (! autoThresholdButton.getToggleState());
    ratioSlider.setEnabled (! autoKnee);
    kneeSlider.setEnabled (! autoKnee);
    attackSlider.setEnabled (! autoAttackButton.getToggleState());
    outputSlider.setEnabled (! autoMakeupButton.getToggleState());
    histogram.showKnee = showKneeButton.getToggleState();
    os4xButton.setEnabled (oversamplingButton.getToggleState());
    os8xButton.setEnabled (oversamplingButton.getToggleState());
}

//==============================================================================
void AdvancedGUI::copyCurveSettings()
{
    // The audio thread writes the gain computer's settings once per block; each is read once,
    // without a lock.
    const auto& stage = audioProcessor->compressor.reductionStage;
    const float thresholdDb = stage.thresholdDb;
    const float kneeWidthDb = stage.kneeWidthDb;
    const float ratio = stage.ratio;
    histogram.thresholdDb = thresholdDb;
    histogram.kneeWidthDb = kneeWidthDb;
    histogram.ratio = ratio;
}

void AdvancedGUI::setPeakTimersRunning (bool shouldRun)
{
    outputMeter.setPeakTimersRunning (shouldRun);
    inputMeter.setPeakTimersRunning (shouldRun);
}

void AdvancedGUI::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);

    const int w = getWidth();
    const Bands bands (getHeight());
    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, w, bands.header);
    g.fillRect (0, bands.body + bands.foot / 4, w, bands.foot - bands.foot / 4);
}

void AdvancedGUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const Bands bands (h);
    const int side = w / 12;
    const int outX = w - side;
    const int columnWidth = outX / 11;
    const int meterHeight = static_cast<int> ((bands.body - bands.header) * 0.7);
    const int rowY = bands.header + meterHeight;

    outputMeter.setBounds (outX, bands.header, side, meterHeight);
    histogram.setBounds (columnWidth, bands.header + meterHeight / 18, outX - columnWidth, meterHeight - meterHeight / 18);
    inputMeter.setBounds (0, bands.header, columnWidth, meterHeight);
    bypassButton.setBounds (w - 32, 10, 25, 25);
    thresholdSlider.setBounds (columnWidth, rowY, 100, 100);
    ratioSlider.setBounds (thresholdSlider.getRight() + 10, thresholdSlider.getY() + 10, 70, 70);
    autoAttackButton.setBounds (ratioSlider.getRight() + 3, ratioSlider.getY(), 47, 30);
    autoReleaseButton.setBounds (autoAttackButton.getRight(), autoAttackButton.getY(), 47, 30);
    autoThresholdButton.setBounds (thresholdSlider.getX(), ratioSlider.getBottom(), 35, 20);
    showKneeButton.setBounds (3, rowY + 5, 65, 25);
    attackSlider.setBounds (autoReleaseButton.getRight() + 3, autoReleaseButton.getY(), 70, 70);
    releaseSlider.setBounds (attackSlider.getRight() + 12, attackSlider.getY(), 70, 70);
    autoKneeButton.setBounds (ratioSlider.getX() - 5, ratioSlider.getBottom() - 1, 35, 20);
    syncGroup.setBounds (outX - 98, rowY - 1, 150, 100);
    limitSlider.setBounds (thresholdSlider.getX(), thresholdSlider.getBottom() - 10, thresholdSlider.getWidth(), 40);
    kneeSlider.setBounds (ratioSlider.getX(), limitSlider.getY(), limitSlider.getWidth(), limitSlider.getHeight());
    releaseHoldSlider.setBounds (releaseSlider.getRight() - 85, kneeSlider.getY(), limitSlider.getWidth(), limitSlider.getHeight());
    outputSlider.setBounds (outX - 30, bands.body - 40, 50, 50);
    mixSlider.setBounds (outputSlider.getX() - outputSlider.getWidth() - 10, outputSlider.getY(), outputSlider.getWidth(), outputSlider.getHeight());
    autoMakeupButton.setBounds (w - 30, bands.body - 10, 35, 20);
    simpleButton.setBounds (3, bands.body + 13, 63, 30);
    sidechainButton.setBounds (w / 2 - 40, bands.body + bands.foot / 2 - 6, 80, 24);
    oversamplingButton.setBounds (w - 63, h - 27, 20, 20);
    os4xButton.setBounds (oversamplingButton.getRight(), oversamplingButton.getY(), 20, 20);
    os8xButton.setBounds (os4xButton.getRight(), oversamplingButton.getY(), 20, 20);

    if (logo != nullptr)
        logo->setTransformToFit (logoArea (w, bands.header, 12), juce::RectanglePlacement::xLeft);

    if (nameArtwork != nullptr)
        nameArtwork->setTransformToFit (juce::Rectangle<int> (w / 3 + 14, 14, juce::jmax (0, w - 2 * (w / 3) - 28), juce::jmax (0, bands.header - 28)).toFloat(),
                                        juce::RectanglePlacement::centred);
}
} // namespace Gui
