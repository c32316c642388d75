#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/**
    Opens a document (a user guide) with the desktop's default application.

    Linux: "xdg-open" is started as a child process from an argument list, the document's absolute
    path being its one argument. No shell ever reads the path, and the document itself is never
    executed, whatever its permissions (JUCE's Process::openDocument builds a shell command there
    and runs an executable file directly). Windows and macOS: the platform's document opener
    (juce::File::startAsProcess hands the file to the shell or to Launch Services).

    An opener that starts but cannot open the document (xdg-open exits with an error, or cannot
    be executed at all) is noticed later: the caller's failure callback then runs on the message
    thread. The child is watched by a message-thread timer for a while and reaped, so no zombie
    process is left behind; the watch ends with JUCE's shutdown.

    Tests replace the whole opener (setDocumentOpenerOverride) or, on Linux, the program that
    stands in for xdg-open (setDocumentOpenerProgramOverride).

    Message thread only.
*/
namespace documentopener
{
    /** Runs on the message thread when the opener started but reported that it failed. */
    using FailureCallback = std::function<void()>;

    /** An opener: starts opening the document; false when nothing could be started. It may call
        the failure callback later, on the message thread. */
    using Opener = std::function<bool (const juce::File& document, FailureCallback onFailure)>;

    /** Starts opening document with the desktop's default application. False, and onFailure is
        never called, when document is no existing file (a folder, an empty path) or no opener
        could be started. */
    bool openDocument (const juce::File& document, FailureCallback onFailure = {});

    /** Replaces the system's opener (tests); an empty function restores it. */
    void setDocumentOpenerOverride (Opener opener);

    /** Linux: the program started in place of "xdg-open", a name looked up on PATH or a full path
        (tests); an empty text restores it. */
    void setDocumentOpenerProgramOverride (const juce::String& program);

    /** The Linux opener's argument list for a document: the program, then the document's
        absolute path. */
    juce::StringArray openerArguments (const juce::File& document);

    /** True when program names an executable file: a path, or a name found on PATH. */
    bool isProgramAvailable (const juce::String& program);
}
