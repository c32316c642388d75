#pragma once

#include <juce_core/juce_core.h>

#include <string>

#include "StkError.h"

namespace stk
{
class DSPClient;
}

/**
    The DSP context of one engine: the sample rate its objects work at, its error reporting and
    the objects to tell when the rate changes. The processor owns one and the tape engine another,
    so two plug-in instances never share a sample rate.

    Thread rules: the rate is set during preparation only (never while its clients process);
    registration happens on the message thread while objects are built and destroyed.
    Not copyable; must outlive every client bound to it.
*/
class StkContext
{
public:
    StkContext() = default;

    /** Does nothing for a rate <= 0 (or not finite) or equal to the current one; otherwise
        stores it and calls sampleRateChanged (newRate, oldRate) on every registered client in
        the order they registered. */
    void setSampleRate (double rate);

    /** The rate every client of this context works at, in Hz (44100 until set). */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Appends a client to the rate-change list unless it is already listed. May allocate. */
    void addSampleRateAlert (stk::DSPClient* client);
    /** Removes the first occurrence of a client, keeping the order of the rest. */
    void removeSampleRateAlert (stk::DSPClient* client);
    int getNumSampleRateAlerts() const noexcept { return clients.size(); }

    /**
        Reports a problem. STATUS and WARNING are written to the standard error stream while
        showWarnings is set, and processing goes on with the corrected value; DEBUG_PRINT writes
        nothing; any other type is written while printErrors is set and then thrown as
        stk::StkError.
    */
    void handleError (const std::string& message, stk::StkError::Type type);
    void handleError (const char* message, stk::StkError::Type type);

    /** The one-pole filters compute their poles from sampleRate / rateDivisor. */
    int rateDivisor = 1;
    /** STATUS and WARNING reports are written only while set. */
    bool showWarnings = true;
    /** Error reports are written before the throw only while set. */
    bool printErrors = true;

private:
    double sampleRate = 44100.0;
    juce::Array<stk::DSPClient*> clients;

    JUCE_DECLARE_NON_COPYABLE (StkContext)
};
