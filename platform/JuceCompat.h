#pragma once

/**
    The few places where JUCE 7.0.5 (what we build against) and JUCE 8 differ in form. Code uses
    these helpers instead of scattered version checks.
*/

#include <juce_core/juce_core.h>

/** Constructor arguments of a juce::ThreadPool with a thread name and a thread count. JUCE 7.0.5
    names its workers "Pool" itself and has no options object. */
#if JUCE_MAJOR_VERSION >= 8
#define K507_THREAD_POOL_ARGS(threadName, numThreads) \
    juce::ThreadPoolOptions {}.withThreadName (threadName).withNumberOfThreads (numThreads)
#else
#define K507_THREAD_POOL_ARGS(threadName, numThreads) (numThreads)
#endif

/** A font of a given typeface and height, and a font of the default typeface with a height and
    juce::Font style flags. JUCE 8 builds fonts from juce::FontOptions; JUCE 7.0.5 has no such type.
    The user includes juce_graphics (these are macros so that this header needs only juce_core). */
#if JUCE_MAJOR_VERSION >= 8
#define K507_FONT_OF_TYPEFACE(typeface, height) juce::Font (juce::FontOptions (typeface).withHeight (height))
#define K507_FONT(height, styleFlags) juce::Font (juce::FontOptions ((float) (height), (styleFlags)))
#else
#define K507_FONT_OF_TYPEFACE(typeface, height) juce::Font (typeface).withHeight (height)
#define K507_FONT(height, styleFlags) juce::Font ((float) (height), (styleFlags))
#endif
