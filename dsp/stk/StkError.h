#pragma once

#include <string>

namespace stk
{
/**
    The exception a DSP context throws for an error report (see StkContext::handleError).

    The program raises only WARNING (which is printed, never thrown) and FUNCTION_ARGUMENT; the
    other kinds exist so that the numbering stays the toolkit's.
*/
class StkError
{
public:
    enum Type {
        STATUS,
        WARNING,
        DEBUG_PRINT,
        MEMORY_ALLOCATION,
        MEMORY_ACCESS,
        FUNCTION_ARGUMENT,
        FILE_NOT_FOUND,
        FILE_UNKNOWN_FORMAT,
        FILE_ERROR,
        PROCESS_THREAD,
        PROCESS_SOCKET,
        PROCESS_SOCKET_IPADDR,
        AUDIO_SYSTEM,
        MIDI_SYSTEM,
        UNSPECIFIED
    };

    StkError (const std::string& message, Type type = UNSPECIFIED);
    virtual ~StkError() = default;

    /** Writes "\n", the message and "\n\n" to the standard error stream. */
    virtual void printMessage();

    virtual Type getType() { return type; }
    virtual const std::string& getMessage() { return message; }
    virtual const char* getMessageCString() { return message.c_str(); }

private:
    std::string message;
    Type type;
};
}
