#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** The host's play head as a later part of the host's block sees it: the position moved on by
    the samples that come before that part. */
class OffsetPlayHead final : public juce::AudioPlayHead
{
public:
    OffsetPlayHead (juce::AudioPlayHead& hostPlayHead, double sampleRate, int offsetSamples) noexcept
        : host (hostPlayHead), offsetSeconds ((double) offsetSamples / sampleRate), offset (offsetSamples)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        auto position = host.getPosition();

        if (! position.hasValue())
            return position;

        if (const auto samples = position->getTimeInSamples())
            position->setTimeInSamples (*samples + offset);

        if (const auto seconds = position->getTimeInSeconds())
            position->setTimeInSeconds (*seconds + offsetSeconds);

        const auto bpm = position->getBpm();
        const auto ppq = position->getPpqPosition();

        if (ppq.hasValue() && bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            position->setPpqPosition (*ppq + offsetSeconds * *bpm / 60.0);

        return position;
    }

private:
    juce::AudioPlayHead& host;
    double offsetSeconds;
    juce::int64 offset;
};
