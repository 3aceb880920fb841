#include "engine/dsp/SimpleCompressor.h"

#include "engine/ParameterWrites.h"

#include <optional>

// Before each piece: the parameters of the active interface go into the gain computer, the mixer
// and the choice of path.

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

/** What a preset of the simple interface sets: the values it gives (the others are the
    parameters' own) and the automatic modes it switches on (the others are off). */
struct PresetValues
{
    std::optional<float> ratio, attackMs, releaseMs, kneeDb;
    bool autoKnee = false, autoRelease = false, autoAttack = false, syncRelease = false;
};

PresetValues presetValues (int index)
{
    PresetValues p;

    switch (static_cast<Preset> (index))
    {
        case Preset::vocal:     p.autoKnee = true; p.attackMs = 2.0f; p.releaseMs = 30.0f; break;
        case Preset::drumBus:   p.ratio = 4.0f; p.attackMs = 25.0f; p.releaseMs = 60.0f; p.kneeDb = 1.0f; break;
        case Preset::kickDrum:  p.ratio = 5.0f; p.attackMs = 8.0f; p.releaseMs = 100.0f; break;
        case Preset::snareDrum: p.ratio = 5.0f; p.attackMs = 20.0f; p.releaseMs = 60.0f; break;
        case Preset::automatic: p.autoKnee = p.autoRelease = p.autoAttack = true; break;
        case Preset::mastering: p.ratio = 4.0f; p.attackMs = 10.0f; p.releaseMs = 50.0f; p.kneeDb = 18.0f; break;
        case Preset::sync:      p.autoKnee = p.syncRelease = p.autoAttack = true; break;
        case Preset::bass:      p.ratio = 4.0f; p.attackMs = 20.0f; p.autoRelease = true; p.kneeDb = 1.0f; break;
        case Preset::guitar:    p.ratio = 1.3f; p.attackMs = 30.0f; p.releaseMs = 50.0f; break;
        default: break;
    }

    return p;
}

// The simple interface always runs fully wet and with the deepest floor.
constexpr float simpleInterfaceMix = 1.0f;
constexpr float simpleInterfaceFloorDb = -60.0f;
} // namespace

void SimpleCompressor::applyParameters (float inputPeak, juce::AudioPlayHead* playHead, int numSamples)
{
    auto& stage = reductionStage;
    const bool simple = simpleInterfaceParam->get();

    // The holds decide once per step, from the steps before.
    pieceBeginsStep = grid.takeStepStart();

    if (pieceBeginsStep)
        stepBeforeDeepestDb = std::exchange (stepDeepestDb, 0.0f);

    // A peak that is not a number counts as the floor for its whole cell, as infinity does.
    cellPeak = std::isnan (inputPeak) ? std::numeric_limits<float>::infinity() : std::max (cellPeak, inputPeak);

    // The path first: the attack and release coefficients are those of its rate.
    oversamplingOn = (simple ? oversampleSmallUIParam : oversamplingParam)->get();
    oversamplerFactor.store (simple ? factorChosenBy (os4XSmallUIParam->get(), os8XSmallUIParam->get())
                                    : factorChosenBy (os4XParam->get(), os8XParam->get()),
                             std::memory_order_relaxed);
    useSidechain = ! simple && sidechainEnabledForBlock;
    choosePath ({ oversamplingOn && ! useSidechain ? getOversamplerFactor() : 1, useSidechain });
    stage.oversamplingFactor = (float) currentPath.factor;

    if (! simple)
    {
        stage.setThreshold (autoThresholdParam->get() ? autoThresholdDb() : thresholdParam->get());

        if (holdReleaseSyncParam->get())
            holdReleaseOnBeatGrid (playHead, numSamples);
        else if (syncReleaseToBpmParam->get())
            syncReleaseToHostTempo (playHead);
        else if (setManualBPMParam->get())
            applyManualBpmRelease();
        else if (releaseHoldParam->get() > 1.0f)
            applyReleaseHold();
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

        stage.reductionLimitDb = stage.limitGrParam->get();
        setMix (mixParam->get());
        return;
    }

    // Simple interface: no automatic threshold, and the level smoother stands still. The
    // chosen preset's values and modes are used at once; the message thread writes them into
    // the parameters for the host and the editor (writePresetValues).
    const auto preset = presetValues (presetChoicesSmallUIParam->getIndex());
    stage.setThreshold (thresholdSmallUIParam->get());

    if (preset.autoKnee)
    {
        applyAutoKnee();
    }
    else
    {
        stage.setRatio (preset.ratio.value_or (ratioSmallUIParam->get()));
        stage.setKneeWidth (preset.kneeDb.value_or (kneeSmallUIParam->get()));
    }

    if (preset.autoAttack)
        applyAutoAttack();
    else
        stage.setAttackMs (preset.attackMs.value_or (attackSmallUIParam->get()));

    if (preset.autoRelease)
        applyAutoRelease();
    else if (preset.syncRelease)
        syncReleaseToHostTempo (playHead);
    else
        stage.setReleaseMs (preset.releaseMs.value_or (releaseSmallUIParam->get()));

    stage.reductionLimitDb = simpleInterfaceFloorDb;
    setMix (simpleInterfaceMix);
}

bool SimpleCompressor::holdsReleaseOnSteps() const noexcept
{
    // The release modes of the advanced interface in their order of precedence.
    if (simpleInterfaceParam == nullptr || simpleInterfaceParam->get())
        return false;

    if (holdReleaseSyncParam->get())
        return true;

    return ! syncReleaseToBpmParam->get() && ! setManualBPMParam->get() && releaseHoldParam->get() > 1.0f;
}

void SimpleCompressor::writePresetValues()
{
    if (! simpleInterfaceParam->get())
        return;

    // Each parameter is written only when it differs from the value it holds: with steady
    // settings nothing is written, so the host hears of no change and no listener runs.
    const auto preset = presetValues (presetChoicesSmallUIParam->getIndex());

    plainValueWrites.write (*mixSmallUIParam, simpleInterfaceMix);
    plainValueWrites.write (*reductionStage.limitGrSmallUIParam, simpleInterfaceFloorDb);

    const std::pair<juce::AudioParameterFloat*, std::optional<float>> values[] = {
        { ratioSmallUIParam, preset.ratio },
        { attackSmallUIParam, preset.attackMs },
        { releaseSmallUIParam, preset.releaseMs },
        { kneeSmallUIParam, preset.kneeDb },
    };

    for (const auto& [parameter, value] : values)
        if (value.has_value())
            plainValueWrites.write (*parameter, *value);

    writeSwitch (*autoKneeSmallUIParam, preset.autoKnee);
    writeSwitch (*autoReleaseSmallUIParam, preset.autoRelease);
    writeSwitch (*autoAttackSmallUIParam, preset.autoAttack);
    writeSwitch (*syncReleaseToBpmSmallUIParam, preset.syncRelease);
    writeSwitch (*autoThresholdSmallUIParam, false);
    writeSwitch (*holdReleaseSyncSmallUIParam, false);
    writeSwitch (*shiftSyncHoldPositionSmallUIParam, false);
    writeSwitch (*setManualBPMSmallUIParam, false);
}
