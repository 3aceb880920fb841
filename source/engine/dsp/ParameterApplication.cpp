#include "engine/dsp/SimpleCompressor.h"

#include "engine/ParameterWrites.h"

// Once per block, before the bypass test: the parameters of the active interface go into the
// gain computer, the mixer, the oversampling switch and the choice of oversampling factor.

namespace
{
// The items of "presetChoicesSmallUI", in order.
enum class Preset
{
    vocal,
    drumBus,
    kickDrum,
    snareDrum,
    automatic,
    mastering,
    sync,
    bass,
    guitar
};
} // namespace

void SimpleCompressor::applyParameters (float inputPeak, juce::AudioPlayHead* playHead, int numSamples)
{
    auto& stage = reductionStage;

    if (! simpleInterfaceParam->get())
    {
        applyAutoThreshold (inputPeak, numSamples);

        if (holdReleaseSyncParam->get())
            holdReleaseOnBeatGrid (playHead, numSamples);
        else if (syncReleaseToBpmParam->get())
            syncReleaseToHostTempo (playHead);
        else if (setManualBPMParam->get())
            applyManualBpmRelease();
        else if (releaseHoldParam->get() > 1.0f)
            applyReleaseHold (numSamples);
        else if (autoReleaseParam->get())
            applyAutoRelease();
        else
            stage.setReleaseMs (releaseParam->get());

        if (autoAttackParam->get())
            applyAutoAttack();
        else
            stage.setAttackMs (attackParam->get());

        if (autoKneeParam->get())
        {
            applyAutoKnee();
        }
        else
        {
            stage.setKneeWidth (kneeParam->get());
            stage.setRatio (ratioParam->get());
        }

        oversamplingOn = oversamplingParam->get();
        oversamplerFactor.store (factorChosenBy (os4XParam->get(), os8XParam->get()), std::memory_order_relaxed);

        stage.reductionLimitDb = stage.limitGrParam->get();
        setMix (mixParam->get());
        return;
    }

    // Simple interface: no automatic threshold, and the level smoother stands still.
    stage.setThreshold (thresholdSmallUIParam->get());

    if (autoKneeSmallUIParam->get())
    {
        applyAutoKnee();
    }
    else
    {
        stage.setRatio (ratioSmallUIParam->get());
        stage.setKneeWidth (kneeSmallUIParam->get());
    }

    if (autoAttackSmallUIParam->get())
        applyAutoAttack();
    else
        stage.setAttackMs (attackSmallUIParam->get());

    if (autoReleaseSmallUIParam->get())
        applyAutoRelease();
    else if (syncReleaseToBpmSmallUIParam->get())
        syncReleaseToHostTempo (playHead);
    else
        stage.setReleaseMs (releaseSmallUIParam->get());

    stage.reductionLimitDb = stage.limitGrSmallUIParam->get();

    // The simple interface always runs fully wet, with the features its panel does not offer
    // pinned off, and with the values of the chosen preset. What is written here reaches the gain
    // computer from the next block on. Each parameter is written once, with the value it ends the
    // block with, and only when that differs from the value it holds: with steady settings the
    // block writes nothing, so the host hears of no change and no listener runs.
    plainValueWrites.write (*mixSmallUIParam, 1.0f);
    setMix (mixSmallUIParam->get());

    plainValueWrites.write (*stage.limitGrSmallUIParam, -60.0f);

    // The pinned switches are off unless the preset switches them on.
    bool autoKnee = false, autoRelease = false, autoAttack = false, syncRelease = false;

    switch (static_cast<Preset> (presetChoicesSmallUIParam->getIndex()))
    {
        case Preset::vocal:
            autoKnee = true;
            plainValueWrites.write (*attackSmallUIParam, 2.0f);
            plainValueWrites.write (*releaseSmallUIParam, 30.0f);
            break;

        case Preset::drumBus:
            plainValueWrites.write (*ratioSmallUIParam, 4.0f);
            plainValueWrites.write (*attackSmallUIParam, 25.0f);
            plainValueWrites.write (*releaseSmallUIParam, 60.0f);
            plainValueWrites.write (*kneeSmallUIParam, 1.0f);
            break;

        case Preset::kickDrum:
            plainValueWrites.write (*ratioSmallUIParam, 5.0f);
            plainValueWrites.write (*attackSmallUIParam, 8.0f);
            plainValueWrites.write (*releaseSmallUIParam, 100.0f);
            break;

        case Preset::snareDrum:
            plainValueWrites.write (*ratioSmallUIParam, 5.0f);
            plainValueWrites.write (*attackSmallUIParam, 20.0f);
            plainValueWrites.write (*releaseSmallUIParam, 60.0f);
            break;

        case Preset::automatic:
            autoKnee = true;
            autoRelease = true;
            autoAttack = true;
            break;

        case Preset::mastering:
            plainValueWrites.write (*ratioSmallUIParam, 4.0f);
            plainValueWrites.write (*attackSmallUIParam, 10.0f);
            plainValueWrites.write (*releaseSmallUIParam, 50.0f);
            plainValueWrites.write (*kneeSmallUIParam, 18.0f);
            break;

        case Preset::sync:
            autoKnee = true;
            syncRelease = true;
            autoAttack = true;
            break;

        case Preset::bass:
            plainValueWrites.write (*ratioSmallUIParam, 4.0f);
            plainValueWrites.write (*attackSmallUIParam, 20.0f);
            autoRelease = true;
            plainValueWrites.write (*kneeSmallUIParam, 1.0f);
            break;

        case Preset::guitar:
            plainValueWrites.write (*ratioSmallUIParam, 1.3f);
            plainValueWrites.write (*attackSmallUIParam, 30.0f);
            plainValueWrites.write (*releaseSmallUIParam, 50.0f);
            break;

        default:
            break;
    }

    writeSwitch (*autoKneeSmallUIParam, autoKnee);
    writeSwitch (*autoReleaseSmallUIParam, autoRelease);
    writeSwitch (*autoAttackSmallUIParam, autoAttack);
    writeSwitch (*syncReleaseToBpmSmallUIParam, syncRelease);
    writeSwitch (*autoThresholdSmallUIParam, false);
    writeSwitch (*holdReleaseSyncSmallUIParam, false);
    writeSwitch (*shiftSyncHoldPositionSmallUIParam, false);
    writeSwitch (*setManualBPMSmallUIParam, false);

    oversamplingOn = oversampleSmallUIParam->get();
    oversamplerFactor.store (factorChosenBy (os4XSmallUIParam->get(), os8XSmallUIParam->get()), std::memory_order_relaxed);
}
