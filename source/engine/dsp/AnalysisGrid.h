#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

/** The compressor's own clock: the samples the host has passed since prepare, in cells of
    about 10.7 ms (512 samples at 48 kHz, in proportion at other rates) and steps of an eighth
    of a cell.

    What the compressor works out once per stretch of audio rather than once per sample (the
    crest factor behind the automatic attack and release, the level behind the automatic
    threshold, the decisions of the release holds) is worked out at the start of a cell or a
    step, from the cells and steps before it. The host's blocks are cut at these points, so each
    cell and each step sees the same audio whatever blocks the host sends.

    While the host plays and tells where it is on its timeline, the clock follows the
    timeline (SimpleCompressor::clockPositionOnTimeline): its cells begin at multiples of the
    cell length of the host's sample time, so that a render, a freeze and playback from the
    same place cut the music into the same cells, however long the host ran the plug-in before.
    A move of the clock (the transport started, a locate, a loop) ends the cell under way there
    and starts a shorter one.
*/
class AnalysisGrid
{
public:
    static constexpr int stepsPerCell = 8;

    /** Step and cell lengths for a sample rate; starts the clock again. */
    void prepare (double sampleRate) noexcept
    {
        const auto samplesPerStep = std::round (sampleRate * (64.0 / 48000.0));
        step = std::isfinite (samplesPerStep) ? (int) std::clamp (samplesPerStep, 1.0, 1.0e6) : 64;
        reset();
    }

    /** Back to the start of a cell. */
    void reset() noexcept { moveTo (0); }

    /** The clock jumps to a position in the cell; the cell under way starts there, and so does
        a step. */
    void moveTo (int newPosition) noexcept
    {
        position = std::clamp (newPosition, 0, cellLength() - 1);
        cellStart = position;
        stepBegun = true;
    }

    int stepLength() const noexcept { return step; }
    int cellLength() const noexcept { return step * stepsPerCell; }

    /** Where the next sample falls in its cell (0 .. cellLength - 1). */
    int positionInCell() const noexcept { return position; }

    /** Where the cell under way began: 0, or where the clock was moved to. */
    int cellStartPosition() const noexcept { return cellStart; }

    int samplesToNextCell() const noexcept { return cellLength() - position; }
    int samplesToNextStep() const noexcept { return step - position % step; }

    /** The clock moves on by the samples of a piece; returns whether the piece ended a cell
        (the work of the cell's end is then done). A piece that reaches the end of a step
        begins the next one. */
    bool advance (int numSamples) noexcept
    {
        if (numSamples <= 0)
            return false;

        const int cell = cellLength();
        const int stepIndex = position / step;
        const long long next = (long long) position + numSamples;

        stepBegun = stepBegun || next / step != stepIndex;
        position = (int) (next % cell);

        if (next < cell)
            return false;

        cellStart = 0;
        return true;
    }

    /** True once after a new step has begun: the step's decisions are then made. */
    bool takeStepStart() noexcept { return std::exchange (stepBegun, false); }

private:
    int step = 64;
    int position = 0, cellStart = 0;
    bool stepBegun = true;
};
