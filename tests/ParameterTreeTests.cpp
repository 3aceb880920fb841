// The 50 host parameters: order, ids, names, ranges, steps, skews, defaults and items.

#include "ExpectedParameters.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using reference::Expected;
using reference::Kind;

// Tries the toggle and choice types first. Anything else must be a float parameter; if it is not,
// the EXPECT records a failure, but the function still returns number so that the caller's own
// kind comparison also runs.
Kind kindOf (juce::AudioProcessorParameter* parameter)
{
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        return Kind::toggle;

    if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
        return Kind::choice;

    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
    return Kind::number;
}
} // namespace

TEST (ParameterTrees, HostSeesFiftyParametersInLayoutOrder)
{
    OrvCompressorAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // The ASSERT ends the test when the count differs, because the loop below indexes the list by
    // each reference entry's hint.
    ASSERT_EQ (parameters.size(), 50);

    for (const auto& expected : reference::parameters)
    {
        SCOPED_TRACE (expected.id);
        // A reference entry's version hint is also its 1-based position in the host's list: hint 1
        // is index 0 and hint 50 is index 49. Comparing ids at these positions is what checks the
        // layout order.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[expected.hint - 1]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), expected.hint);
        EXPECT_EQ (parameter->getName (1024), expected.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (kindOf (parameter), expected.kind);

        // The range is compared field by field. Interval is the step, and skew must match to 1e-6
        // because skews are not round numbers.
        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.start);
        EXPECT_FLOAT_EQ (range.end, expected.end);
        EXPECT_FLOAT_EQ (range.interval, expected.step);
        EXPECT_NEAR (range.skew, expected.skew, 1.0e-6f);
        EXPECT_FALSE (range.symmetricSkew);
        // Both the default and the current value are normalised to 0..1, and convertFrom0to1 turns
        // them back into plain units for the reference. The second check shows that a new
        // processor starts at its defaults.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), expected.defaultValue);
    }
}

TEST (ParameterTrees, EachTreeHoldsItsOwnParameters)
{
    OrvCompressorAudioProcessor processor;

    EXPECT_EQ (processor.mainParameters.state.getType().toString(), "parameters");
    EXPECT_EQ (processor.smallUIParameters.state.getType().toString(), "smallUIParams");

    for (const auto& expected : reference::parameters)
    {
        // Hints 1 to 28 belong to mainParameters and the rest to smallUIParameters. Each id must
        // be found in its own tree and be absent from the other, so no id is registered in both.
        auto& tree = expected.hint <= 28 ? processor.mainParameters : processor.smallUIParameters;
        auto& other = expected.hint <= 28 ? processor.smallUIParameters : processor.mainParameters;
        EXPECT_NE (tree.getParameter (expected.id), nullptr) << expected.id;
        EXPECT_EQ (other.getParameter (expected.id), nullptr) << expected.id;
    }
}

TEST (ParameterTrees, ChoiceItemsReadAsTheHostShowsThem)
{
    OrvCompressorAudioProcessor processor;
    const juce::StringArray syncItems { "0.5", "1", "2", "4", "8", "16" };
    const juce::StringArray presets { "Vocal",     "Drum Bus", "Kick Drum", "Snare Drum", "Automatic",
                                      "Mastering", "Sync",     "Bass",      "Guitar" };

    // The id must name a choice parameter in the tree it is given. The items are compared as a
    // whole array, so both their order and their text matter.
    auto choices = [&] (juce::AudioProcessorValueTreeState& tree, const char* id)
    { return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id))->choices; };

    EXPECT_EQ (choices (processor.mainParameters, "syncChoices"), syncItems);
    EXPECT_EQ (choices (processor.smallUIParameters, "syncChoicesSmallUI"), syncItems);
    EXPECT_EQ (choices (processor.smallUIParameters, "presetChoicesSmallUI"), presets);
}

TEST (ParameterTrees, SkewedRangesCentreOnTheirMidValue)
{
    struct Case
    {
        const char* id;
        float low, centre, high;
    };

    // Each case gives the plain value at normalised 0, 0.5 and 1. The ends must match exactly, and
    // the middle must land within 0.002 of the centre. For example, releaseSmallUI starts at 1
    // where release starts at 10, but both centre on 250.
    const Case cases[] = { { "attack", 0.1f, 5.0f, 100.0f },
                           { "attackSmallUI", 0.1f, 5.0f, 100.0f },
                           { "release", 10.0f, 250.0f, 1500.0f },
                           { "releaseSmallUI", 1.0f, 250.0f, 1500.0f } };

    ProcessorHarness harness;

    for (const auto& c : cases)
    {
        auto& parameter = harness.parameter (c.id);
        EXPECT_NEAR (parameter.convertFrom0to1 (0.5f), c.centre, 0.002f) << c.id;
        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (0.0f), c.low) << c.id;
        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (1.0f), c.high) << c.id;
    }
}

TEST (ParameterTrees, BpmIsLinearInWholeBeats)
{
    ProcessorHarness harness;
    auto& bpm = harness.parameter ("bpm");

    // The range runs from 1 to 250, so it is 249 wide, and 95 sits at (95 - 1) / 249 = 94 / 249.
    // This shows the range is linear.
    EXPECT_FLOAT_EQ (bpm.convertTo0to1 (95.0f), 94.0f / 249.0f);
    // 94.4 / 249 maps to 95.4 before snapping. A whole-beat step snaps that to 95, while the ends
    // stay exactly at 1 and 250.
    EXPECT_FLOAT_EQ (bpm.convertFrom0to1 (94.4f / 249.0f), 95.0f);
    EXPECT_FLOAT_EQ (bpm.convertFrom0to1 (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (bpm.convertFrom0to1 (1.0f), 250.0f);
}

TEST (ParameterTrees, NewInstanceShowsTheSimpleInterfaceUnbypassed)
{
    ProcessorHarness harness;
    // Choice parameters are read by item text. "8" is index 4 of the sync items, "4" is index 3,
    // and "Vocal" is index 0 of the presets.
    EXPECT_EQ (harness.get ("simpleInterface"), 1.0f);
    EXPECT_EQ (harness.get ("bypass"), 0.0f);
    EXPECT_EQ (harness.parameter ("syncChoices").getCurrentValueAsText(), "8");
    EXPECT_EQ (harness.parameter ("syncChoicesSmallUI").getCurrentValueAsText(), "4");
    EXPECT_EQ (harness.parameter ("presetChoicesSmallUI").getCurrentValueAsText(), "Vocal");
}
