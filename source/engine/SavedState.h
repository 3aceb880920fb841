#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <optional>

/** The reading side of the saved state, split out so that tests and the fuzz
    target can reach its guards directly. OrvCompressorAudioProcessor::setStateInformation is
    built on these.

    The bytes are the framework's binary XML: "VC2!", a 32-bit length L, the XML text, a zero
    byte. They are unwrapped as juce::AudioProcessor::getXmlFromBinary unwraps them, but the
    text reaches the framework's XML parser only when it is of a kind on which that parser, and
    what the state does with its result, are known to behave: see isAcceptableStateXml. */
namespace savedstate
{
/** Limits on the XML text of a state. A state of this plug-in is about 3 kB of text, 53
    elements and 100 attributes, three levels deep. The framework's parser builds attribute
    values by appending to a String that grows by what is appended, in quadratic time: the size
    limit keeps that to milliseconds. */
inline constexpr std::size_t maxTextBytes = std::size_t { 256 } * 1024;
inline constexpr int maxElementDepth = 32;
inline constexpr int maxNames = 4096; // elements plus attributes

/** True when the text (length bytes, the part before any zero byte) is strict UTF-8 and one
    well-formed XML element, with at most the framework's XML declaration, comments and
    processing instructions around it (inside it comments, but no processing instructions),
    within the limits above. Rejected besides: a DOCTYPE
    (entity definitions), entity references other than the five predefined ones and character
    references to Unicode scalar values, an attribute name twice in one tag, and attribute names
    beginning with "base64:" (the framework decodes those into a memory block of whatever size
    their text announces). */
bool isAcceptableStateXml (const char* text, std::size_t length);

/** The top element of a state's bytes, as getXmlFromBinary would find it, when its text passes
    isAcceptableStateXml; null otherwise. Never reads outside [data, data + sizeInBytes). */
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

/** The value a PARAM element's "value" property gives its parameter when it is the text of a
    finite decimal number (surrounding blanks allowed, exponent of at most four digits past its
    leading zeros) whose value, as the framework converts it, is finite in single precision.
    Anything else, "nan", "inf", "1e999", "", other text, a non-text property, gives nothing. */
std::optional<float> readFiniteValue (const juce::var& value);
} // namespace savedstate
