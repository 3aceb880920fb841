#include "gui/TempoBox.h"

#include <cmath>

namespace Gui
{
namespace
{
// A drag must move this far up or down before it sets a tempo; less is a click.
constexpr int dragThresholdPixels = 3;

// The wheel travel of one step: a notch of a mouse wheel on Linux (50 / 256) and Windows (0.15
// and more) counts as at least a step; a smooth trackpad adds its travel up.
constexpr float wheelStep = 0.15f;
} // namespace

TempoBox::TempoBox() : juce::TextEditor (juce::String(), 0) {}

TempoBox::~TempoBox()
{
    finishDrag();
}

bool TempoBox::takesMouseTempo() const
{
    return isEnabled() && ! isReadOnly() && onTempoChosen != nullptr;
}

int TempoBox::startingTempo() const
{
    return juce::jlimit (lowestBpm, highestBpm, currentTempo != nullptr ? currentTempo() : lowestBpm);
}

void TempoBox::choose (int bpm)
{
    bpm = juce::jlimit (lowestBpm, highestBpm, bpm);

    if (bpm == chosenBpm)
        return;

    chosenBpm = bpm;
    onTempoChosen (bpm);
}

void TempoBox::finishDrag()
{
    if (! dragging)
        return;

    dragging = false;

    if (onChangeEnded != nullptr)
        onChangeEnded();
}

void TempoBox::mouseDown (const juce::MouseEvent& e)
{
    finishDrag();
    juce::TextEditor::mouseDown (e);
}

void TempoBox::mouseDrag (const juce::MouseEvent& e)
{
    const auto rise = -e.getDistanceFromDragStartY();

    if (! dragging)
    {
        if (! takesMouseTempo() || std::abs (rise) < dragThresholdPixels)
        {
            juce::TextEditor::mouseDrag (e);
            return;
        }

        dragging = true;
        dragStartBpm = chosenBpm = startingTempo();

        if (onChangeStarted != nullptr)
            onChangeStarted();
    }

    // Whole bpm, rounded toward the start, so that a small move back returns to it.
    choose (dragStartBpm + rise / pixelsPerBpm);
}

void TempoBox::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        finishDrag();
        return;
    }

    juce::TextEditor::mouseUp (e);
}

void TempoBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! takesMouseTempo() || dragging || wheel.deltaY == 0.0f)
    {
        juce::TextEditor::mouseWheelMove (e, wheel);
        return;
    }

    // Up (away from the user) raises the tempo.
    const auto travel = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    int steps = 0;

    if (wheel.isSmooth)
    {
        wheelTravel += travel;
        steps = (int) (wheelTravel / wheelStep);
        wheelTravel -= (float) steps * wheelStep;
    }
    else
    {
        steps = travel > 0.0f ? 1 : -1;
    }

    const auto start = startingTempo();
    const auto target = juce::jlimit (lowestBpm, highestBpm, start + steps);

    // At an end of the range a step changes nothing, and tells the host nothing.
    if (target == start)
        return;

    chosenBpm = start;

    if (onChangeStarted != nullptr)
        onChangeStarted();

    choose (target);

    if (onChangeEnded != nullptr)
        onChangeEnded();
}
} // namespace Gui
