#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The event loop step that MessageManager::runDispatchLoopUntil is built on. The plug-in's
// modules are compiled without modal loops, so the tests, which run on the message thread,
// dispatch the pending messages (timers, async updates, window events) themselves.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Dispatches messages on this (the message) thread for about the given time. */
inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Dispatches whatever is pending now, without waiting for more. */
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
