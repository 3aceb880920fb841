#pragma once

#include <juce_events/juce_events.h>

#include <functional>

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

/** Dispatches messages until the condition holds, for at most about the given time; returns
    whether it holds (for what arrives through the message loop: a host's run loop, a window). */
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int maxMilliseconds = 5000)
{
    for (int waited = 0; waited < maxMilliseconds && ! condition(); waited += 10)
        runMessageLoopFor (10);

    return condition();
}
