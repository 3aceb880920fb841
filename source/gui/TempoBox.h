#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Gui
{
/** The release-sync group's tempo box: a text box for a typed tempo that also takes the mouse,
    for hosts whose plug-in windows get no keystrokes.

    While it is editable, a vertical drag sets the tempo (up raises it, one bpm per two pixels,
    from the tempo the box showed when the button went down) and each step of the mouse wheel
    moves it by one bpm; always whole bpm from 1 to 250. A drag is one change: onChangeStarted
    before its first tempo, onTempoChosen for each new tempo, onChangeEnded when the button is
    released. A wheel step is a change of its own. A click without a vertical drag places the
    caret, as in any text box. Message thread only. */
class TempoBox : public juce::TextEditor
{
public:
    static constexpr int lowestBpm = 1, highestBpm = 250;
    static constexpr int pixelsPerBpm = 2;

    TempoBox();
    ~TempoBox() override;

    /** The tempo a drag or a wheel step starts from. */
    std::function<int()> currentTempo;

    std::function<void()> onChangeStarted;
    std::function<void (int bpm)> onTempoChosen;
    std::function<void()> onChangeEnded;

    /** Ends a drag in progress as a released button would (the box is about to go). */
    void finishDrag();

    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    bool takesMouseTempo() const;
    int startingTempo() const;
    void choose (int bpm);

    bool dragging = false;
    int dragStartBpm = 0;
    int chosenBpm = 0;
    float wheelTravel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoBox)
};
} // namespace Gui
