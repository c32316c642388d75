// The processor's state tree through its host calls and state values: shape, round trips, refused
// and hostile blocks, and the "EXTRA" entries.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "ProcessorHelpers.h"
#include "StateBlock.h"
#include "StateTree.h"
#include "TestFolders.h"
#include "TestStateBlocks.h"

namespace
{
    using processortest::extra;
    using processortest::param;
    using processortest::restore;
    using processortest::setParameter;
    using processortest::stateOf;
    using processortest::valueOf;

    /** A block holding the given children under a "K507" root. */
    juce::MemoryBlock blockWith (const juce::String& children, const juce::String& rootTag = "K507")
    {
        // The children go in as they are and in the order given; several tests depend on which
        // entry comes first. Another root tag lets a test try a wrong name or a different case.
        return teststate::stateBlock ("<" + rootTag + ">" + children + "</" + rootTag + ">");
    }
}

TEST (StateTree, ANewInstanceHoldsTheParametersInIdOrderAndItsPresetName)
{
    // Declared before the processor, and so destroyed after it: the folder is in place for the
    // processor's whole life. The other tests keep the same order.
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;

    const auto block = stateOf (p);
    // Guards the arithmetic below: with fewer than nine bytes the subtraction would wrap, and the
    // offsets would point outside the block.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], '\0');
    // The text runs from byte 8, behind magic and length, up to but not including the closing
    // zero.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), juce::CharPointer_UTF8 (bytes + block.getSize() - 1));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K507><PARAM id=\"")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = teststate::blockXml (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "K507");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // 35 parameters and one "EXTRA" entry, the preset name.
    ASSERT_EQ (xml->getNumChildElements(), 36);

    // Sorts a copy, so the processor's own list keeps its order. compare distinguishes upper and
    // lower case, and the saved order must follow the same rule.
    juce::StringArray sortedIds (p.parameterIDs);
    std::sort (sortedIds.begin(), sortedIds.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    for (int i = 0; i < 35; ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        // The position of the attributes is checked, not just their presence, because saved states
        // are compared byte for byte.
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getAttributeValue (0), sortedIds[i]);
        auto* parameter = p.getParameterState().getParameter (sortedIds[i]);
        // The state holds values in the parameter's own units, while getDefaultValue answers in
        // the host's 0 to 1 range and has to be converted first.
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), parameter->convertFrom0to1 (parameter->getDefaultValue()))
            << sortedIds[i];
    }

    const auto* last = xml->getChildElement (35);
    EXPECT_EQ (last->getTagName(), "EXTRA");
    EXPECT_EQ (last->getStringAttribute ("id"), ids::presetName);
    EXPECT_EQ (last->getStringAttribute ("value"), "Default");
}

TEST (StateTree, RoundTripsIntoAFreshInstance)
{
    testfolders::ScopedDocumentsFolder documents;
    // Outlives the first instance, which is gone before the second is built, so nothing but these
    // bytes can carry the settings over.
    juce::MemoryBlock saved;
    {
        PluginProcessor p;
        setParameter (p, ids::input, 6.5f);
        setParameter (p, ids::delaySpeed, 2.0f);
        setParameter (p, ids::tapeMode, 1.0f);
        p.setStateValue (1280, ids::windowWidth, ids::extraSection);
        // The ampersand must be escaped on writing and restored on reading.
        p.setStateValue ("A name & more", ids::presetName, ids::extraSection);
        saved = stateOf (p);
    }

    PluginProcessor fresh;
    restore (fresh, saved);
    EXPECT_FLOAT_EQ (valueOf (fresh, ids::input), 6.5f);
    EXPECT_FLOAT_EQ (valueOf (fresh, ids::delaySpeed), 2.0f);
    EXPECT_FLOAT_EQ (valueOf (fresh, ids::tapeMode), 1.0f);
    EXPECT_EQ ((int) fresh.getStateValue (ids::windowWidth, ids::extraSection), 1280);
    EXPECT_EQ (fresh.getStateValue (ids::presetName, ids::extraSection).toString(), "A name & more");
    // The single checks above cover the changed settings; equal bytes cover every other entry and
    // the order as well.
    EXPECT_EQ (stateOf (fresh), saved);
}

TEST (StateTree, RefusedBlocksLeaveTheStateExactlyAsItWas)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;
    // Settings away from the defaults, so that a refused block that reset the state would show as
    // clearly as one that was applied.
    setParameter (p, ids::output, -4.0f);
    p.setStateValue (900, ids::windowWidth, ids::extraSection);
    const auto before = stateOf (p);

    juce::MemoryBlock nineBytes;
    {
        juce::MemoryOutputStream out (nineBytes, false);
        out.writeInt ((int) teststate::blockMagic);
        out.writeInt (0);
        out.writeByte (0);
    }

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    // The block with root "K508" is well-formed, so here the root's name must cause the refusal.
    // It carries an output of 3.0, which would show in the value check if it were applied after
    // all.
    const Case cases[] = {
        { "nine bytes", nineBytes },
        { "other magic", teststate::rawBlock ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K507/>", 0x12345678) },
        { "no XML", teststate::rawBlock ("<<<>>> not xml") },
        { "other root", blockWith (param (ids::output, "3.0"), "K508") },
        { "too deep", teststate::stateBlock ("<K507>" + juce::String::repeatedString ("<a>", 5000) + "</K507>") },
    };

    for (const auto& c : cases)
    {
        restore (p, c.block);
        // Both views are compared, the saved tree and the running parameter, since a restore that
        // stopped halfway could change one without the other.
        EXPECT_EQ (stateOf (p), before) << c.what;
        EXPECT_FLOAT_EQ (valueOf (p, ids::output), -4.0f) << c.what;
    }

    // Blocks that once threw out of the call, or changed the state with each store.
    for (const auto& c : teststate::hostileBlocks())
    {
        // Both ways in are tried: the host's call, which returns nothing and must not throw, and
        // restoreState, which reports the refusal.
        EXPECT_NO_THROW (p.setStateInformation (c.block.getData(), (int) c.block.getSize())) << c.what;
        EXPECT_EQ (stateOf (p), before) << c.what;
        EXPECT_FALSE (p.restoreState (c.block.getData(), (int) c.block.getSize())) << c.what;
    }

    // Null data with a positive size, then valid data with a size of 0: neither may touch the
    // state.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (before.getData(), 0);
    EXPECT_EQ (stateOf (p), before);

    // The root's case does not matter; the tree keeps the state type's spelling.
    restore (p, blockWith (param (ids::output, "3.0"), "k507"));
    // The output moves from -4 to 3, which also proves that the instance still takes a good block
    // after all the refusals.
    EXPECT_FLOAT_EQ (valueOf (p, ids::output), 3.0f);
    const auto xml = teststate::blockXml (stateOf (p));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "K507");
}

TEST (StateTree, WhateverIsAcceptedIsStoredWithinTheLimitAndReadsBackTheSameInAFreshInstance)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p, fresh;

    // Short parameter texts that the store replaces by the framework's longer text of the
    // value, and raw line breaks that it writes as "&#10;".
    auto block = [] (size_t breaks) {
        // The texts "0.1", "-.3" and "1" are shorter than what the store writes for them, so the
        // block that is saved outgrows the one that was read, even without line breaks.
        return blockWith (param (ids::input, "0.1") + param (ids::output, "-.3") + param (ids::hiss, "1")
                          + extra ("pad", juce::String::repeatedString ("\n", (int) breaks)));
    };
    // Returns what restoreState answers. The call changes p, so each trial sets the three
    // parameters afresh and does not depend on the one before it.
    auto accepts = [&p] (const juce::MemoryBlock& b) {
        setParameter (p, ids::input, 2.0f); // so the restore changes every value it holds
        setParameter (p, ids::output, 2.0f);
        setParameter (p, ids::hiss, 50.0f);
        return p.restoreState (b.getData(), (int) b.getSize());
    };

    // The most line breaks a restore takes: the largest state it can write.
    size_t taken = 0, refused = StateBlock::maxBytes / 4;
    ASSERT_TRUE (accepts (block (taken)));
    // A quarter of maxBytes in line breaks is well within the limit as input, but at five bytes
    // each the write would take five quarters of it.
    ASSERT_FALSE (accepts (block (refused)));
    // Throughout the search taken is a count that was accepted and refused one that was not; it
    // ends when they differ by one.
    while (refused - taken > 1)
    {
        const auto middle = (taken + refused) / 2;
        (accepts (block (middle)) ? taken : refused) = middle;
    }

    // No breaks, a moderate number, and the very last count that still fits.
    for (const auto breaks : { (size_t) 0, (size_t) 1000, taken })
    {
        SCOPED_TRACE (breaks);
        ASSERT_TRUE (accepts (block (breaks)));
        const auto stored = stateOf (p);
        EXPECT_LE (stored.getSize(), StateBlock::maxBytes);
        // The float nearest to 0.1 is about 0.1000000015 once widened to a double, so the stored
        // text differs from the one that came in.
        EXPECT_NE (teststate::entryValue (*teststate::blockXml (stored), "PARAM", ids::input), "0.1") << "the store rewrote the text";

        // Moves the instance off the stored value of 0.1, so the restore has something to change.
        // The same instance serves all three passes and must not keep anything from the previous
        // one.
        setParameter (fresh, ids::input, -1.0f);
        ASSERT_TRUE (fresh.restoreState (stored.getData(), (int) stored.getSize()));
        EXPECT_EQ (stateOf (fresh), stored);
        // Restoring an instance's own output must change nothing: from here on load and save
        // repeat the same bytes.
        restore (p, stored);
        EXPECT_EQ (stateOf (p), stored);
    }
}

TEST (StateTree, TruncatedAndBitFlippedBlocksAreRefusedOrGiveValidParameters)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;
    setParameter (p, ids::input, 3.0f);
    setParameter (p, ids::hiss, 40.0f);
    setParameter (p, ids::delayLowPass, 5000.0f);
    p.setStateValue (1000, ids::windowWidth, ids::extraSection);
    const auto good = stateOf (p);
    const auto size = good.getSize();

    std::vector<juce::MemoryBlock> blocks;
    // The short lengths cut within and just behind the eight bytes of magic and length; size - 1
    // drops only the closing zero.
    for (size_t length : { (size_t) 1, (size_t) 4, (size_t) 8, (size_t) 9, (size_t) 10, size / 4, size / 2, size - 20, size - 2, size - 1 })
        blocks.emplace_back (good.getData(), length);

    // 0 and 3 hit the magic, 4 and 7 the lowest and highest length bytes, 8 the first character of
    // the text. The declaration and its space take 39 characters, so byte 47 is the "<" that opens
    // the root.
    for (size_t position : { (size_t) 0, (size_t) 3, (size_t) 4, (size_t) 7, (size_t) 8, (size_t) 30, (size_t) 47, size / 3, size / 2, size - 12, size - 2, size - 1 })
    {
        // Bit 7 takes an ASCII character out of ASCII, and in byte 7 it is the top bit of the
        // length, which turns a signed reading negative. Bits 0 and 3 mostly give another ASCII
        // character.
        for (int bit : { 0, 3, 7 })
        {
            auto flipped = good;
            static_cast<juce::uint8*> (flipped.getData())[position] ^= (juce::uint8) (1 << bit);
            blocks.push_back (flipped);
        }
    }

    int refused = 0, accepted = 0;
    for (const auto& block : blocks)
    {
        // Starts every round from the same good state, so an accepted block cannot influence the
        // verdict on the next one.
        restore (p, good);
        const auto before = stateOf (p);
        restore (p, block);

        // Whether damage leaves a block readable depends on where it falls, so the test asks
        // StateBlock instead of listing the outcome of each case. The root's name is matched
        // without regard to case, as the processor does.
        const auto xml = StateBlock::toXml (block);
        const bool readable = xml != nullptr && xml->getTagName().equalsIgnoreCase ("K507");
        if (! readable)
        {
            ++refused;
            EXPECT_EQ (stateOf (p), before) << "size " << block.getSize();
            continue;
        }

        ++accepted;
        for (auto* parameter : p.getParameters())
        {
            // getValue answers in the host's range, so finite and within 0 to 1 holds for every
            // parameter, whatever its own units.
            const float v = parameter->getValue();
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << parameter->getName (100).toStdString();
        }
        EXPECT_NE (teststate::blockXml (stateOf (p)), nullptr);
    }

    // Of the 46 blocks (10 cut short, 12 positions with 3 bits each) both kinds must occur, or one
    // branch of the loop would have tested next to nothing.
    EXPECT_GT (refused, 10);
    EXPECT_GT (accepted, 5);
}

TEST (StateTree, UnusableParameterValuesFallBackToTheDefault)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;
    // 5.0 is none of the values expected below, so a parameter the restore failed to touch would
    // be noticed.
    for (const auto& id : { ids::input, ids::output, ids::hiss, ids::wow, ids::flutter, ids::delayFeedback, ids::lowShelfGain })
        setParameter (p, id, 5.0f);

    // "1e999" overflows to infinity and counts as unusable like "inf". "12.5xyz" is refused as a
    // whole, not read as 12.5, while the spaces around 50 do no harm. "-20" is a proper number out
    // of range, so it is limited to -10 and does not fall back to the default.
    restore (p, blockWith (param (ids::input, "nan") + param (ids::output, "inf") + param (ids::hiss, "1e999") + param (ids::wow, "abc") + param (ids::flutter, "12.5xyz") + param (ids::delayFeedback, " 50 ") + param (ids::lowShelfGain, "-20")));

    EXPECT_FLOAT_EQ (valueOf (p, ids::input), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (p, ids::output), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (p, ids::hiss), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (p, ids::wow), 10.0f);
    EXPECT_FLOAT_EQ (valueOf (p, ids::flutter), 10.0f);
    EXPECT_FLOAT_EQ (valueOf (p, ids::delayFeedback), 50.0f);
    EXPECT_FLOAT_EQ (valueOf (p, ids::lowShelfGain), -10.0f); // clamped by the parameter

    for (auto* parameter : p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

TEST (StateTree, AParameterTheBlockDoesNotHoldTakesItsDefaultAndIsSaved)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;
    setParameter (p, ids::input, 5.0f);
    setParameter (p, ids::wow, 70.0f);

    // An older or hand-made state that knows only one parameter.
    restore (p, blockWith (param (ids::output, "2.0")));
    EXPECT_FLOAT_EQ (valueOf (p, ids::output), 2.0f);
    // The earlier 5.0 must not survive: a restore replaces the whole state and does not merge into
    // it.
    EXPECT_FLOAT_EQ (valueOf (p, ids::input), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (p, ids::wow), 10.0f);

    // What the instance now runs with is what its state says, for every parameter.
    const auto saved = stateOf (p);
    const auto xml = teststate::blockXml (saved);
    ASSERT_NE (xml, nullptr);
    for (const auto& id : p.parameterIDs)
    {
        EXPECT_EQ (teststate::countEntries (*xml, "PARAM", id), 1) << id;
        // -999 stands in for a missing value attribute; with 0 an absent number could pass for the
        // input's real value.
        EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value", -999.0), valueOf (p, id)) << id;
    }

    // And it reads back unchanged.
    restore (p, saved);
    EXPECT_EQ (stateOf (p), saved);
}

TEST (StateTree, AnExtraEntryNeverBindsToAHostParameter)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;

    // After the parameter's own entry, before it, and with no entry of its own.
    restore (p, blockWith (param (ids::input, "3.0") + extra (ids::input, "7.0") + extra (ids::output, "9.0") + param (ids::output, "-2.0") + extra (ids::hiss, "60") + extra (ids::windowWidth, "800")));
    // Input keeps 3 although an "EXTRA" entry with its id follows, output takes -2 although one
    // comes first, and hiss, which has only such an entry, falls to its default of 0 instead of
    // 60.
    EXPECT_FLOAT_EQ (valueOf (p, ids::input), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (p, ids::output), -2.0f);
    EXPECT_FLOAT_EQ (valueOf (p, ids::hiss), 0.0f);
    EXPECT_EQ ((int) p.getStateValue (ids::windowWidth, ids::extraSection), 800);

    // The parameters stay bound to their own entries: later changes land there.
    setParameter (p, ids::input, -5.0f);
    setParameter (p, ids::hiss, 25.0f);
    const auto xml = teststate::blockXml (stateOf (p));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (teststate::entryValue (*xml, "PARAM", ids::input), "-5.0");
    // The block held no "PARAM" entry for hiss, so the processor must have made one for this value
    // to land in.
    EXPECT_EQ (teststate::entryValue (*xml, "PARAM", ids::hiss), "25.0");
    // An "EXTRA" entry that carries a parameter's id is dropped from the tree, not just ignored.
    EXPECT_EQ (teststate::countEntries (*xml, "EXTRA", ids::input), 0);
    EXPECT_EQ (teststate::countEntries (*xml, "PARAM", ids::input), 1);

    // Of two entries for one parameter the first counts.
    restore (p, blockWith (param (ids::wow, "20.0") + param (ids::wow, "80.0")));
    EXPECT_FLOAT_EQ (valueOf (p, ids::wow), 20.0f);
}

TEST (StateTree, StoredNumbersAreLimitedToTheirRangeBeforeAnyConversion)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        // A var, since stored values arrive as numbers, booleans, text or nothing at all, and each
        // form has to pass through the same limits.
        juce::var stored;
        // The switch reading is a whole number from -1 to 2, the screw reading a double from -5 to
        // 5.
        int asSwitch;
        double asScrew;
    };
    // Values that are not finite give 0 and not the nearest limit, unlike 1e300, which is finite
    // and stops at 2 and 5. The text "3.0" gives 2 as a switch but 3.0 as a screw, and 1.5 loses
    // its fraction as a switch only. Converting a double beyond the range of int is undefined in
    // C++, so the limits must apply first.
    const Case cases[] = {
        { "NaN", nan, 0, 0.0 },
        { "inf", inf, 0, 0.0 },
        { "-inf", -inf, 0, 0.0 },
        { "1e300", 1e300, 2, 5.0 },
        { "-1e300", -1e300, -1, -5.0 },
        { "huge int64", std::numeric_limits<juce::int64>::min(), -1, -5.0 },
        { "1e300 as text", "1e300", 2, 5.0 },
        { "nan as text", "nan", 0, 0.0 },
        { "1e999 as text", "1e999", 0, 0.0 },
        { "the missing text", StateTree::missingValueText, 0, 0.0 },
        { "a stamped index", "3.0", 2, 3.0 },
        { "in range", 1.5, 1, 1.5 },
        { "true", true, 1, 1.0 },
        { "void", juce::var(), 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (StateTree::readSwitch (c.stored), c.asSwitch) << c.what;
        EXPECT_EQ (StateTree::readScrew (c.stored), c.asScrew) << c.what;
    }
    // The fallback 7 lies outside the range -3 to 3 on purpose: it is returned as given, not
    // limited.
    EXPECT_EQ (StateTree::readInt (nan, -3, 3, 7), 7) << "no number gives the fallback";
    EXPECT_EQ (StateTree::readInt (-1e300, std::numeric_limits<int>::min(), 0, 0), std::numeric_limits<int>::min());
}

TEST (StateTree, StateValuesMatchIdAndSectionIgnoringCase)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;

    EXPECT_EQ (p.getStateValue (ids::windowWidth, ids::extraSection).toString(), "Invalid Tree!!");
    // The missing text converts to 0 as an integer, so 0 - 1 = -1; a caller that counts from a
    // missing entry gets a harmless number.
    EXPECT_EQ ((int) p.getStateValue (ids::windowWidth, ids::extraSection) - 1, -1);

    p.setStateValue (800, ids::windowWidth, ids::extraSection);
    // Id and section both differ in case from the first call, yet this must reach the same entry.
    p.setStateValue (900, "KX_K507_WWIDTH", "extra");
    EXPECT_EQ ((int) p.getStateValue ("Kx_K507_wWidth", ids::extraSection), 900);

    auto xml = teststate::blockXml (stateOf (p));
    ASSERT_NE (xml, nullptr);
    // One entry, so the second call changed the first one's value and did not append another.
    EXPECT_EQ (teststate::countEntries (*xml, "EXTRA", ids::windowWidth), 1);
    const auto* appended = xml->getChildElement (xml->getNumChildElements() - 1);
    // The entry keeps the spelling of the call that created it, not that of the later one.
    EXPECT_EQ (appended->getStringAttribute ("id"), ids::windowWidth);
    EXPECT_EQ (appended->getAttributeName (0), "id");
    EXPECT_EQ (appended->getAttributeName (1), "value");
    EXPECT_EQ (appended->getStringAttribute ("value"), "900");

    // A double keeps its decimal text.
    p.setStateValue (2.0, ids::expandFx, ids::extraSection);
    xml = teststate::blockXml (stateOf (p));
    EXPECT_EQ (teststate::entryValue (*xml, "EXTRA", ids::expandFx), "2.0");

    // Two entries with one id: both take a new value, the first is read.
    restore (p, blockWith (extra (ids::link, "1") + extra ("KX_K507_LINK_BTN", "2")));
    EXPECT_EQ ((int) p.getStateValue (ids::link, ids::extraSection), 1);
    p.setStateValue (3, ids::link, ids::extraSection);
    xml = teststate::blockXml (stateOf (p));
    int linkEntries = 0;
    // Goes through the children directly, ignoring case, because the two ids differ only in their
    // spelling.
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id").equalsIgnoreCase (ids::link))
        {
            ++linkEntries;
            EXPECT_EQ (child->getStringAttribute ("value"), "3");
        }
    // Writing updates both entries in place; neither is removed or merged.
    EXPECT_EQ (linkEntries, 2);

    // A tree without any "EXTRA" entry answers the missing text for every id.
    restore (p, blockWith (param (ids::input, "1.0")));
    // The link was 3 a moment ago. A restore replaces the "EXTRA" entries too, so even the preset
    // name is gone when the block does not hold it.
    EXPECT_EQ (p.getStateValue (ids::link, ids::extraSection).toString(), "Invalid Tree!!");
    EXPECT_EQ (p.getStateValue (ids::presetName, ids::extraSection).toString(), "Invalid Tree!!");
}

TEST (StateTree, HostStateCallsOnAnotherThreadMeetEditorWritesSafely)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;
    const auto good = stateOf (p);

    // Atomic because two threads use them. The host thread only counts bad blocks; the check comes
    // after the join.
    std::atomic<bool> hostDone { false };
    std::atomic<int> badBlocks { 0 };
    std::thread host ([&] {
        for (int i = 0; i < 300; ++i)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            // A block written while the other thread was halfway through a change would show here
            // as one that does not read.
            if (StateBlock::toXml (block) == nullptr)
                ++badBlocks;
            // Every third round restores as well, 100 times in all, so the tree is replaced and
            // not just read while the editor side writes.
            if (i % 3 == 0)
                p.setStateInformation (good.getData(), (int) good.getSize());
        }
        hostDone = true;
    });

    // Keeps writing for as long as the host thread runs, so the two overlap however fast either
    // one is.
    for (int i = 0; ! hostDone; ++i)
    {
        // Seven ids in turn: some calls change an entry that exists, and after a restore has
        // removed them others must append a new one, so both ways of writing meet the host's
        // calls.
        p.setStateValue (i, "kx_test_counter_" + juce::String (i % 7), ids::extraSection);
        (void) p.getStateValue (ids::presetName, ids::extraSection);
    }
    // The thread holds references to locals of this test, so it has to end before they go.
    host.join();

    EXPECT_EQ (badBlocks.load(), 0);
}
