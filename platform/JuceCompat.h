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
     juce::ThreadPoolOptions{}.withThreadName (threadName).withNumberOfThreads (numThreads)
#else
 #define K507_THREAD_POOL_ARGS(threadName, numThreads) (numThreads)
#endif
