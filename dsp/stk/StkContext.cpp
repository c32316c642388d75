/*
 * Keeps the sample rate, passes its changes on to the registered clients, and turns reports into
 * console text or a thrown StkError.
 */
#include "StkContext.h"

#include "DSPClient.h"

#include <cmath>
#include <iostream>

void StkContext::setSampleRate (double rate)
{
    // The negated comparison also refuses NaN, for which rate > 0.0 is false.
    if (! (rate > 0.0) || ! std::isfinite (rate) || rate == sampleRate)
        return;

    const double previous = sampleRate;
    // The new rate is stored before the calls, so a client that reads getSampleRate() in its
    // callback already gets it.
    sampleRate = rate;

    for (auto* client : clients)
        client->sampleRateChanged (rate, previous);
}

void StkContext::addSampleRateAlert (stk::DSPClient* client)
{
    clients.addIfNotAlreadyThere (client);
}

void StkContext::removeSampleRateAlert (stk::DSPClient* client)
{
    const int index = clients.indexOf (client);
    if (index >= 0)
        clients.remove (index);
}

void StkContext::handleError (const std::string& message, stk::StkError::Type type)
{
    if (type == stk::StkError::WARNING || type == stk::StkError::STATUS)
    {
        if (showWarnings)
            std::cerr << '\n'
                      << message << '\n'
                      << std::endl;
        return;
    }

    if (type == stk::StkError::DEBUG_PRINT)
        return;

    if (printErrors)
        std::cerr << '\n'
                  << message << '\n'
                  << std::endl;

    // Reached whether or not printErrors is set; the flag controls only the text.
    throw stk::StkError (message, type);
}

void StkContext::handleError (const char* message, stk::StkError::Type type)
{
    handleError (std::string (message), type);
}
