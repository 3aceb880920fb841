// Saved state: the bytes a host stores, the round trip, and what a restore does
// with bytes it cannot or must not fully trust.

#include "ProcessorHarness.h"
#include "StateCases.h"

#include "engine/SavedState.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace statecases;

namespace
{
// The first four bytes of every state. With the little-endian length in the next four and a zero
// byte at the end, the frame adds 9 bytes to the text, so 1000 bytes of text make a 1009-byte
// state.
const char* const magicBytes = "VC2!";

// Ids without "SmallUI" belong to the main tree and the rest to the simple-interface tree: "ratio"
// goes to the first and "ratioSmallUI" to the second.
bool isMainTreeId (const std::string& id) { return id.find ("SmallUI") == std::string::npos; }

// A linear search of the reference parameter list. An unknown id fails the test and gives 0, so
// the caller can go on reporting.
float defaultOf (const std::string& id)
{
    for (const auto& p : reference::parameters)
        if (id == p.id)
            return p.defaultValue;

    ADD_FAILURE() << "unknown id " << id;
    return 0.0f;
}

// Walks every value the processor reports, checking that it is finite and equal, within gtest's
// four-ULP float tolerance, to what expected gives for its id.
void expectValues (OrvCompressorAudioProcessor& processor,
                   const std::function<float (const std::string& id)>& expected,
                   const std::string& context)
{
    for (const auto& [id, value] : valuesOf (processor))
    {
        EXPECT_TRUE (std::isfinite (value)) << context << ": " << id;
        EXPECT_FLOAT_EQ (value, expected (id)) << context << ": " << id;
    }
}

/** The structure every state this plug-in writes has: root "parameters" holding "parameters"
    then "smallUIParams", each with one PARAM (id, value) per parameter of its tree. */
void expectWellFormedState (const juce::MemoryBlock& state, const std::string& context)
{
    // More than 9 bytes means at least one byte of text between the 8-byte header and the final
    // zero.
    ASSERT_GT (state.getSize(), 9u) << context;
    const auto* bytes = static_cast<const char*> (state.getData());
    EXPECT_EQ (std::string (bytes, 4), magicBytes) << context;
    // The length field counts only the text: the whole size minus the 9 bytes of frame.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) state.getSize() - 9) << context;
    EXPECT_EQ (bytes[state.getSize() - 1], 0) << context;

    const auto xml = juce::parseXML (textOf (state));
    ASSERT_NE (xml, nullptr) << context;
    EXPECT_EQ (xml->getTagName(), "parameters") << context;
    // An ASSERT here returns only from this helper, so the calling test goes on to its next check.
    ASSERT_EQ (xml->getNumChildElements(), 2) << context;

    // The main tree must come first and the simple-interface tree second.
    const char* const treeTypes[] = { "parameters", "smallUIParams" };

    for (int treeIndex = 0; treeIndex < 2; ++treeIndex)
    {
        auto* tree = xml->getChildElement (treeIndex);
        EXPECT_EQ (tree->getTagName(), treeTypes[treeIndex]) << context;

        std::set<std::string> expectedIds, ids;

        // Split by the same rule as isMainTreeId: tree 0 expects every id without "SmallUI", and
        // tree 1 every id with it.
        for (const auto& p : reference::parameters)
            if (isMainTreeId (p.id) == (treeIndex == 0))
                expectedIds.insert (p.id);

        for (auto* element : tree->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = element->getStringAttribute ("id").toStdString();

            if (expectedIds.count (id) == 0)
                continue; // an element with an id of no parameter may ride along

            // insert reports false on a second PARAM with the same id, flagging a duplicate.
            EXPECT_TRUE (ids.insert (id).second) << context << ": two PARAM elements for " << id;
            EXPECT_TRUE (element->hasAttribute ("value")) << context << ": " << id;
        }

        // Every parameter of the tree must appear, so a missing PARAM fails here even though extra
        // ids are skipped above.
        EXPECT_EQ (ids, expectedIds) << context;
    }
}

} // namespace

//==============================================================================
TEST (SavedState, FreshStateHasTheFrameworksBinaryXmlForm)
{
    OrvCompressorAudioProcessor processor;
    const auto state = stateOf (processor);
    expectWellFormedState (state, "fresh");

    // One line: the framework's default declaration, one space, the root without line breaks.
    const auto text = textOf (state);
    // declaration comes from the state cases, and the first tree's first PARAM must follow the
    // root with nothing in between.
    EXPECT_TRUE (text.startsWith (declaration + "<parameters><parameters><PARAM id=\"")) << text;
    // No carriage return or line feed anywhere: the whole text is one line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.endsWith ("</smallUIParams></parameters>")) << text;
    // The text bytes plus the 9-byte frame make up the whole block.
    EXPECT_EQ (text.getNumBytesAsUTF8() + 9, state.getSize());

    // Each PARAM has "id" then "value", and the value is the default, read as a number.
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // 28 main and 22 simple-interface parameters, 50 in all.
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 28);
    EXPECT_EQ (xml->getChildElement (1)->getNumChildElements(), 22);

    for (auto* tree : xml->getChildIterator())
    {
        for (auto* element : tree->getChildIterator())
        {
            EXPECT_EQ (element->getTagName(), "PARAM");
            // Exactly two attributes, with id first and value second.
            ASSERT_EQ (element->getNumAttributes(), 2);
            EXPECT_EQ (element->getAttributeName (0), "id");
            EXPECT_EQ (element->getAttributeName (1), "value");

            const auto id = element->getStringAttribute ("id").toStdString();
            // An empty optional fails this PARAM; a value that is read must equal the parameter's
            // default.
            const auto value = savedstate::readFiniteValue (element->getStringAttribute ("value"));
            ASSERT_TRUE (value.has_value()) << id;
            EXPECT_FLOAT_EQ (*value, defaultOf (id)) << id;
        }
    }
}

TEST (SavedState, WritingReplacesTheWholeBlock)
{
    OrvCompressorAudioProcessor processor;
    const auto fresh = stateOf (processor);

    // Three times the needed size and filled with 0x5a, so a resize left undone or filler left
    // behind makes the block differ from a fresh state.
    juce::MemoryBlock block (fresh.getSize() * 3, true);
    block.fillWith (0x5a);
    processor.getStateInformation (block);

    EXPECT_EQ (block, fresh);
}

TEST (SavedState, AllFiftyValuesSurviveARoundTripThroughASecondInstance)
{
    // Each variant carries a different set of non-default values through the round trip.
    for (int variant = 0; variant < 3; ++variant)
    {
        OrvCompressorAudioProcessor source;
        setAllAwayFromDefaults (source, variant);
        const auto sourceValues = valuesOf (source);

        // Every source value differs from its default, so a restore that fell back to defaults
        // would fail the comparison below.
        for (const auto& [id, value] : sourceValues)
            EXPECT_NE (value, defaultOf (id)) << id;

        const auto state = stateOf (source);
        expectWellFormedState (state, "changed");

        OrvCompressorAudioProcessor target;
        // target starts from defaults, so any value that matches source came from the state.
        target.setStateInformation (state.getData(), (int) state.getSize());

        expectValues (target, [&] (const std::string& id) { return sourceValues.at (id); },
                      "variant " + std::to_string (variant));

        // And the restored instance writes the same values again.
        OrvCompressorAudioProcessor third;
        // The restored instance is saved and restored into a third instance, showing that what it
        // writes carries the same values.
        const auto again = stateOf (target);
        third.setStateInformation (again.getData(), (int) again.getSize());
        expectValues (third, [&] (const std::string& id) { return sourceValues.at (id); }, "second round");
    }
}

TEST (SavedState, RestoredValuesReachTheCompressorWithTheNextBlock)
{
    OrvCompressorAudioProcessor source;
    setPlainValue (source, "simpleInterface", 0.0f);
    setPlainValue (source, "ratio", 4.0f);
    setPlainValue (source, "knee", 20.0f);
    setPlainValue (source, "threshold", -30.0f);
    const auto state = stateOf (source);

    ProcessorHarness target;
    target.processor.setStateInformation (state.getData(), (int) state.getSize());
    // One silent block is run, since the restored values are expected at the reduction stage only
    // once a block has been processed.
    target.process (512, constant (0.0f));

    const auto& stage = target.processor.compressor.reductionStage;
    EXPECT_FLOAT_EQ (stage.ratio, 4.0f);
    // The expected slope, -0.75, is 1/4 - 1 for the ratio of 4.
    EXPECT_FLOAT_EQ (stage.slope, -0.75f);
    EXPECT_FLOAT_EQ (stage.kneeWidthDb, 20.0f);
    EXPECT_FLOAT_EQ (stage.thresholdDb, -30.0f);
}

TEST (SavedState, ARestoreNotifiesTheHostOnlyOfValuesItChanges)
{
    OrvCompressorAudioProcessor source;
    setPlainValue (source, "ratio", 4.0f);
    setPlainValue (source, "kneeSmallUI", 30.0f);
    const auto text = textOf (stateOf (source));

    OrvCompressorAudioProcessor target;
    setPlainValue (target, "knee", 40.0f); // missing from the state below: keeps its value
    // Counting starts after knee was set, so only what the restore changes is counted.
    HostNotifications notifications (target);

    // The state without knee's PARAM, wrapped again for setStateInformation.
    const auto bytes = wrapText (withoutParam (text, "knee"));
    target.setStateInformation (bytes.getData(), (int) bytes.getSize());

    EXPECT_FLOAT_EQ (plainValueOf (target, "ratio"), 4.0f);
    EXPECT_FLOAT_EQ (plainValueOf (target, "kneeSmallUI"), 30.0f);
    EXPECT_FLOAT_EQ (plainValueOf (target, "knee"), 40.0f);

    for (auto* parameter : target.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        // ratio and kneeSmallUI differ between source and target and are notified once each. knee
        // is absent, and every other value already matches, so none of these is notified.
        EXPECT_EQ (notifications.count (*parameter), id == "ratio" || id == "kneeSmallUI" ? 1 : 0) << id;
    }
}

//==============================================================================
// Bad input of every kind, and the faults mended, as one table. Every case starts from a
// target whose values differ both from the defaults and from the source state's, so that
// "keeps its value", "restored" and "default" are told apart.

TEST (SavedState, BadInputTable)
{
    OrvCompressorAudioProcessor source;
    setAllAwayFromDefaults (source, 0);
    const auto sourceValues = valuesOf (source);
    const auto state = stateOf (source);
    const auto text = textOf (state);

    // Each case builds its bytes from the source state and its text, and says which values it
    // expects to be restored.
    for (const auto& c : badInputCases())
    {
        SCOPED_TRACE (c.name);

        OrvCompressorAudioProcessor target;
        setAllAwayFromDefaults (target, 1);
        const auto before = valuesOf (target);

        const auto bytes = c.bytes (state, text);
        target.setStateInformation (bytes.getData(), (int) bytes.getSize());

        expectValues (
            target,
            [&] (const std::string& id)
            {
                // An exception for this id works out its expected value from the source's value
                // and the target's earlier one.
                if (const auto exception = c.exceptions.find (id); exception != c.exceptions.end())
                    return exception->second (sourceValues.at (id), before.at (id));

                const bool isMain = isMainTreeId (id);
                // allRestored takes every source value; mainRestoredOnly takes source values for
                // ids without "SmallUI" and keeps the earlier ones for the rest; smallRestoredOnly
                // does the reverse; any other outcome keeps every earlier value. With
                // mainRestoredOnly, "ratio" expects the source value and "ratioSmallUI" the
                // target's own.
                const bool restoredHere = c.outcome == Outcome::allRestored
                                       || (c.outcome == Outcome::mainRestoredOnly && isMain)
                                       || (c.outcome == Outcome::smallRestoredOnly && ! isMain);
                return restoredHere ? sourceValues.at (id) : before.at (id);
            },
            c.name);

        // Whatever came in, the next saved state holds both trees with every parameter once.
        expectWellFormedState (stateOf (target), c.name);
    }
}

TEST (SavedState, AMissingChildLeavesThatTreesStateInPlace)
{
    OrvCompressorAudioProcessor source;
    setAllAwayFromDefaults (source, 0);
    const auto text = textOf (stateOf (source));

    OrvCompressorAudioProcessor target;
    setAllAwayFromDefaults (target, 2);
    const auto before = valuesOf (target);
    // Kept so the check after the restore can show that the simple-interface tree's state object
    // was left in place, not replaced.
    const auto smallTreeBefore = target.smallUIParameters.state;

    // The root holds only the main tree's child; the simple-interface tree is missing.
    const auto bytes = wrapText (declaration + "<parameters>" + childText (text, "parameters") + "</parameters>");
    target.setStateInformation (bytes.getData(), (int) bytes.getSize());

    EXPECT_TRUE (target.smallUIParameters.state == smallTreeBefore) << "the simple-interface tree's state object was replaced";
    // A simple-interface value keeps what the target had.
    EXPECT_FLOAT_EQ (plainValueOf (target, "ratioSmallUI"), before.at ("ratioSmallUI"));

    // The next save still writes the simple-interface tree second, with all 22 PARAM elements.
    const auto xml = juce::parseXML (textOf (stateOf (target)));
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "smallUIParams");
    EXPECT_EQ (xml->getChildElement (1)->getNumChildElements(), 22);
}

TEST (SavedState, ANonFiniteValueNeverReachesAParameterOrTheCompressor)
{
    OrvCompressorAudioProcessor source;
    const auto text = textOf (stateOf (source));

    ProcessorHarness harness;
    harness.set ("simpleInterface", 0.0f);
    harness.set ("ratio", 4.0f);
    harness.set ("threshold", -20.0f);

    auto poisoned = text;

    for (const auto& p : reference::parameters)
        poisoned = withValueText (poisoned, p.id, (p.hint % 2) != 0 ? "nan" : "-inf");

    const auto bytes = wrapText (poisoned);
    harness.processor.setStateInformation (bytes.getData(), (int) bytes.getSize());

    // Each parameter keeps the value it was set to before the restore.
    EXPECT_FLOAT_EQ (harness.get ("ratio"), 4.0f);
    EXPECT_FLOAT_EQ (harness.get ("threshold"), -20.0f);
    EXPECT_FLOAT_EQ (harness.get ("simpleInterface"), 0.0f);

    // A loud 1 kHz sine: the stage's ratio must still be 4 and every output sample finite.
    const auto block = harness.process (512, sine (harness.sampleRate, 0.9f, 1000.0));
    EXPECT_FLOAT_EQ (harness.processor.compressor.reductionStage.ratio, 4.0f);

    for (int channel = 0; channel < harness.numMainChannels(); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (channel, i)));
}

TEST (SavedState, NoBytesHurtTheInstance)
{
    OrvCompressorAudioProcessor processor;
    setAllAwayFromDefaults (processor, 1);
    const auto before = valuesOf (processor);

    // A null pointer with sizes 100 and 0, a negative size and a zero size. Any change these made
    // would survive into the state taken below and fail the last check.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation ("VC2!", -5);
    processor.setStateInformation ("VC2!", 0);

    // Random bytes behind a valid header, and every prefix of a real state.
    juce::Random random (1234);
    const auto state = stateOf (processor);

    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock bytes (state);

        for (int k = 0; k < 4; ++k)
            static_cast<char*> (bytes.getData())[8 + random.nextInt ((int) state.getSize() - 9)] = (char) random.nextInt (256);

        processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    }

    // Prefixes of 0, 7, 14 bytes and so on, all shorter than the full state, so each is a
    // truncated state.
    for (size_t n = 0; n < state.getSize(); n += 7)
    {
        juce::MemoryBlock prefix (state.getData(), n);
        processor.setStateInformation (prefix.getData(), (int) n);
    }

    // Only finiteness is checked here, since a changed byte may still parse as valid values.
    for (const auto& [id, value] : valuesOf (processor))
        EXPECT_TRUE (std::isfinite (value)) << id;

    // This state was taken before the noise, so restoring it must bring back every earlier value.
    processor.setStateInformation (state.getData(), (int) state.getSize());
    expectValues (processor, [&] (const std::string& id) { return before.at (id); }, "after the noise");
}

TEST (SavedState, TheTextGateAcceptsWhatTheFrameworkWrites)
{
    OrvCompressorAudioProcessor processor;
    setAllAwayFromDefaults (processor, 2);
    const auto text = textOf (stateOf (processor)).toStdString();
    // The gate must accept a real state text.
    EXPECT_TRUE (savedstate::isAcceptableStateXml (text.data(), text.size()));

    // An XmlElement with every kind of character the framework escapes, written the framework's way.
    juce::XmlElement element ("x");
    // Markup characters, quotes, tab, line breaks, a control character and non-ASCII UTF-8, all in
    // one attribute.
    element.setAttribute ("a", juce::String::fromUTF8 ("<>&\"'\t\n\r\x01 \xc3\xa9\xf0\x9f\x98\x80"));
    element.addTextElement ("text <>&\"'");
    // Written on one line, as the states are.
    const auto written = element.toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    EXPECT_TRUE (savedstate::isAcceptableStateXml (written.data(), written.size())) << written;
}

//==============================================================================
TEST (SavedState, ASessionSavedAtAFactorRunsAtThatFactorWithoutTheEditor)
{
    // Each case names the interface, the 4x and 8x switches, and the factor and latency expected;
    // with neither switch on, the factor is 2.
    const struct
    {
        const char* name;
        bool simpleInterface, fourTimes, eightTimes;
        int expectedFactor, expectedLatency;
    } cases[] = {
        { "advanced, 8x", false, false, true, 8, 5 },
        { "advanced, 4x", false, true, false, 4, 4 },
        { "simple, 8x", true, false, true, 8, 5 },
        { "advanced, neither 4x nor 8x: 2x", false, false, false, 2, 3 },
    };

    for (const auto& c : cases)
    {
        OrvCompressorAudioProcessor source;
        setPlainValue (source, "simpleInterface", c.simpleInterface ? 1.0f : 0.0f);
        // Each case sets the switches under its own interface's ids: the SmallUI ids when
        // simpleInterface is 1.
        setPlainValue (source, c.simpleInterface ? "oversampleSmallUI" : "oversampling", 1.0f);
        setPlainValue (source, c.simpleInterface ? "os4XSmallUI" : "os4X", c.fourTimes ? 1.0f : 0.0f);
        setPlainValue (source, c.simpleInterface ? "os8XSmallUI" : "os8X", c.eightTimes ? 1.0f : 0.0f);
        const auto state = stateOf (source);

        // A host loading a session restores the state, then prepares.
        {
            SCOPED_TRACE (std::string (c.name) + ", restored before prepare");
            OrvCompressorAudioProcessor target;
            target.setStateInformation (state.getData(), (int) state.getSize());
            // As a host does it: restore, set rate and block size, then prepare. The factor and
            // latency must already match before any block.
            target.setRateAndBufferSizeDetails (48000.0, 512);
            target.prepareToPlay (48000.0, 512);

            EXPECT_EQ (target.compressor.chosenOversamplerFactor(), c.expectedFactor);
            EXPECT_EQ (target.getLatencySamples(), c.expectedLatency);

            // One cleared four-channel block. After it, the compressor's factor and the reduction
            // stage's float oversamplingFactor must both match.
            juce::AudioBuffer<float> block (4, 512);
            juce::MidiBuffer midi;
            block.clear();
            target.processBlock (block, midi);
            EXPECT_EQ (target.compressor.getOversamplerFactor(), c.expectedFactor);
            EXPECT_EQ (target.compressor.reductionStage.oversamplingFactor, (float) c.expectedFactor);
        }

        // A state restored into a running instance takes effect with the next block, and the
        // host learns its latency at the timer's next tick.
        {
            SCOPED_TRACE (std::string (c.name) + ", restored while running");
            ProcessorHarness harness;
            // One block is run first, so the instance is already running when the state arrives.
            harness.process (512, sine (harness.sampleRate, 0.5f, 1000.0));
            harness.processor.setStateInformation (state.getData(), (int) state.getSize());
            harness.process (512, sine (harness.sampleRate, 0.5f, 1000.0));
            // The latency is checked only after the timer callback.
            harness.processor.timerCallback();

            EXPECT_EQ (harness.processor.compressor.getOversamplerFactor(), c.expectedFactor);
            EXPECT_EQ (harness.processor.compressor.reductionStage.oversamplingFactor, (float) c.expectedFactor);
            EXPECT_EQ (harness.processor.getLatencySamples(), c.expectedLatency);
        }
    }
}

TEST (SavedState, RestoringBpmDoesNotChangeTheTempoInUse)
{
    OrvCompressorAudioProcessor source;
    setPlainValue (source, "bpm", 90.0f);
    const auto state = stateOf (source);

    ProcessorHarness harness;
    harness.processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_FLOAT_EQ (harness.get ("bpm"), 90.0f);
    // The restored bpm parameter reads 90, while the compressor's currentBpm stays at 120 right
    // after the restore and after a block.
    EXPECT_FLOAT_EQ (harness.processor.compressor.currentBpm, 120.0f);

    harness.process (512, sine (harness.sampleRate, 0.5f, 1000.0));
    EXPECT_FLOAT_EQ (harness.processor.compressor.currentBpm, 120.0f);
}
