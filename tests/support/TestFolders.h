#pragma once

#include <juce_core/juce_core.h>

/** Folders the tests may use: all inside the run's private HOME. */
namespace testfolders
{
void setHome (const juce::File& home);
/** The private HOME of this test run. */
juce::File home();
/** A new empty folder inside the private HOME, removed when the object goes. */
class ScopedFolder
{
public:
    ScopedFolder();
    ~ScopedFolder();
    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};

/** Points the shared documents folder (hence every new processor's preset folder) at a new
        empty folder for the object's lifetime; the previous folder comes back afterwards. */
class ScopedDocumentsFolder
{
public:
    ScopedDocumentsFolder();
    ~ScopedDocumentsFolder();
    const juce::File& get() const noexcept { return documents.get(); }
    /** The preset folder a processor builds below it. */
    juce::File presetFolder() const;

private:
    ScopedFolder documents;
    juce::File previous;
};
}
