// The main of every test executable: a private HOME (so nothing touches a real user's folders),
// JUCE initialised once for the whole run, then GoogleTest.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "SharedDocumentsFolder.h"
#include "TestFolders.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    char pattern[] = "/tmp/k507-test-home-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 2;

    setenv ("HOME", home, 1);
    unsetenv ("XDG_DOCUMENTS_DIR");
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto documents = juce::File (home).getChildFile ("Documents");
        documents.createDirectory();
        setSharedDocumentsFolderOverride (documents);
        testfolders::setHome (juce::File (home));

        result = RUN_ALL_TESTS();

        setSharedDocumentsFolderOverride ({});
    }

    if (std::getenv ("K507_KEEP_TEST_HOME") == nullptr)
        juce::File (home).deleteRecursively();
    return result;
}
