// Opening a user guide with the desktop's default application: the path reaches the opener as
// one argument, no shell reads it, the document is never run, and failures are reported.
#include <gtest/gtest.h>

#include "DocumentOpener.h"
#include "GuiHarness.h"
#include "TestFolders.h"

#if JUCE_LINUX || JUCE_BSD

namespace
{
    juce::File writeScript (const juce::File& file, const juce::String& body)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n"));
        EXPECT_TRUE (file.setExecutePermission (true));
        return file;
    }

    /** A stand-in for xdg-open that writes its arguments, one per line, and exits with code. The
        record appears whole (written aside, then renamed), so a reader that sees it sees it all. */
    juce::File fakeOpener (const juce::File& folder, const juce::File& record, int exitCode)
    {
        const auto path = record.getFullPathName();
        return writeScript (folder.getChildFile ("fake-opener"),
                            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + path + ".part'; done\n"
                                + "mv '" + path + ".part' '" + path + "'\n"
                                + "exit " + juce::String (exitCode));
    }

    struct OpenerProgram
    {
        explicit OpenerProgram (const juce::String& program) { documentopener::setDocumentOpenerProgramOverride (program); }
        ~OpenerProgram() { documentopener::setDocumentOpenerProgramOverride ({}); }
    };
}

TEST (DocumentOpener, AnExecutableGuideWithShellCharactersIsHandedOverWholeAndNeverRun)
{
    guitest::prepareDisplay();
    testfolders::ScopedFolder scoped;
    const auto folder = scoped.get();
    const auto record = folder.getChildFile ("arguments.txt");
    const auto ran = folder.getChildFile ("guide-ran");
    const OpenerProgram program (fakeOpener (folder, record, 0).getFullPathName());

    // A guide that would leave a mark if it were executed, or if a shell read its name (in the
    // working directory, which is the test's folder meanwhile).
    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory();
    const auto guide = writeScript (folder.getChildFile ("User Guide; touch mark-a $(touch mark-b) `touch mark-c` EN.pdf"),
                                    "touch '" + ran.getFullPathName() + "'");

    bool failed = false;
    ASSERT_TRUE (documentopener::openDocument (guide, [&] { failed = true; }));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return record.existsAsFile(); }, 60000));

    juce::StringArray arguments;
    arguments.addLines (record.loadFileAsString());
    arguments.removeEmptyStrings();
    EXPECT_EQ (arguments, juce::StringArray { guide.getFullPathName() });

    // The watcher reaps the opener; an exit code of 0 is no failure.
    guitest::pump();
    EXPECT_FALSE (failed);
    previousDirectory.setAsCurrentWorkingDirectory();
    EXPECT_FALSE (ran.exists());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "mark-*").size(), 0);
}

TEST (DocumentOpener, AnOpenerThatFailsIsReportedAndAMissingOneRefusesAtOnce)
{
    guitest::prepareDisplay();
    testfolders::ScopedFolder scoped;
    const auto folder = scoped.get();
    const auto guide = folder.getChildFile ("Guide-EN.pdf");
    ASSERT_TRUE (guide.replaceWithText ("%PDF-1.4"));

    {
        const OpenerProgram program (fakeOpener (folder, folder.getChildFile ("record"), 4).getFullPathName());
        bool failed = false;
        ASSERT_TRUE (documentopener::openDocument (guide, [&] { failed = true; }));
        EXPECT_TRUE (guitest::pumpUntil ([&] { return failed; }, 60000));
    }

    for (const juce::String& missing : { folder.getChildFile ("no-such-opener").getFullPathName(),
                                         juce::String ("k507-no-such-opener-on-path") })
    {
        const OpenerProgram program (missing);
        bool failed = false;
        EXPECT_FALSE (documentopener::openDocument (guide, [&] { failed = true; })) << missing;
        guitest::pump();
        EXPECT_FALSE (failed) << "a refusal is reported once, by the return value";
    }
}

#endif

TEST (DocumentOpener, OnlyAnExistingFileReachesTheOpener)
{
    testfolders::ScopedFolder scoped;
    const auto folder = scoped.get();
    const auto guide = folder.getChildFile ("Guide-EN.pdf");
    ASSERT_TRUE (guide.replaceWithText ("%PDF-1.4"));

    juce::Array<juce::File> opened;
    documentopener::setDocumentOpenerOverride ([&] (const juce::File& f, documentopener::FailureCallback) {
        opened.add (f);
        return true;
    });

    EXPECT_FALSE (documentopener::openDocument (juce::File()));
    EXPECT_FALSE (documentopener::openDocument (folder));
    EXPECT_FALSE (documentopener::openDocument (folder.getChildFile ("missing.pdf")));
    EXPECT_TRUE (documentopener::openDocument (guide));

    documentopener::setDocumentOpenerOverride ({});
    EXPECT_EQ (opened, juce::Array<juce::File> { guide });
}
