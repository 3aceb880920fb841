#pragma once

// A plug-in editor painted as a host's window paints it, without a window: the editor sits in
// an opaque black component, as in the VST3 plug-in wrapper on Linux; every area it asks to
// repaint is noted, and each frame paints only those areas (cleared first) into the window's
// image, as JUCE's Linux window does with the regions its components invalidated.

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints frames of an editor that is on no window. The editor is made visible (an invisible
    one asks for no repaints) and put into the wrapper, which keeps its size. */
class WindowFrames
{
public:
    explicit WindowFrames (juce::Component& editorToShow)
        : editor (editorToShow),
          image (juce::Image::ARGB, juce::jmax (1, editor.getWidth()), juce::jmax (1, editor.getHeight()), true)
    {
        jassert (editor.getParentComponent() == nullptr);
        editor.setVisible (true);
        component.addAndMakeVisible (editor);
        component.setSize (editor.getWidth(), editor.getHeight());
        component.setVisible (true);
        component.setCachedComponentImage (new RepaintRecorder (*this));
    }

    ~WindowFrames()
    {
        component.setCachedComponentImage (nullptr);
        component.removeChildComponent (&editor);
    }

    /** Paints the areas asked for since the last frame, as they are now; returns them. */
    juce::RectangleList<int> paintFrame()
    {
        auto areas = pending;
        pending.clear();
        areas.clipTo (component.getLocalBounds());

        if (areas.isEmpty())
            return areas;

        if (image.getWidth() != component.getWidth() || image.getHeight() != component.getHeight())
            image = juce::Image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);

        for (const auto& area : areas)
            image.clear (area);

        juce::Graphics g (image);
        g.reduceClipRegion (areas);
        component.paintEntireComponent (g, true);
        return areas;
    }

    /** Paints the whole component in a frame of its own. */
    void paintWhole()
    {
        component.repaint();
        paintFrame();
    }

    /** A picture of the whole component as it is now, painted apart (the frames and the areas
        asked for are left as they are). */
    juce::Image paintedWhole()
    {
        juce::Image whole (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        juce::Graphics g (whole);
        component.paintEntireComponent (g, true);
        return whole;
    }

    /** What the window shows: every frame painted so far, each over the last. */
    const juce::Image& picture() const { return image; }

    /** The areas asked for since the last frame. */
    const juce::RectangleList<int>& pendingAreas() const { return pending; }

private:
    /** The plug-in wrapper's component around the editor: opaque, black, the editor's size. */
    struct Wrapper : public juce::Component
    {
        Wrapper() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
        void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight()); }
    };

    /** Hears each repaint of the top-level component (a cached image is told of every area
        invalidated on it or on its children) and passes it on. */
    struct RepaintRecorder : public juce::CachedComponentImage
    {
        explicit RepaintRecorder (WindowFrames& framesToTell) : frames (framesToTell) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return invalidate (frames.component.getLocalBounds()); }

        bool invalidate (const juce::Rectangle<int>& area) override
        {
            frames.pending.add (area);
            return true;
        }

        void releaseResources() override {}

        WindowFrames& frames;
    };

    juce::Component& editor;
    Wrapper component;
    juce::Image image;
    juce::RectangleList<int> pending;
};
