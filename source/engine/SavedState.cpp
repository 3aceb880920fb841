#include "engine/SavedState.h"

#include "engine/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The state is both parameter trees under one root, in JUCE's binary XML form:
// "VC2!", the XML text's length, the text on one line, a terminating zero byte.
//
// Writing is the framework's own. Reading differs from a plain getXmlFromBinary + replaceState
// where the framework would misbehave or would not keep what a state leaves out:
// - the text is checked before the framework's parser sees it (isAcceptableStateXml): JUCE
//   7.0.5's XmlDocument steps past the end of its text on a truncated UTF-8 sequence or on
//   "&#x" at the end, loops for ever on a processing instruction followed by text inside an
//   element, recurses once per nesting level, expands DTD entities without bound, and
//   ValueTree::fromXml allocates whatever a "base64:" attribute announces;
// - a PARAM whose "value" is not a finite number keeps its parameter's value;
// - a parameter without a PARAM element keeps its value (replaceState would reset it to its
//   default), and only the first PARAM element with a parameter's id counts.

namespace savedstate
{
namespace
{
constexpr juce::uint32 magicXmlNumber = 0x21324356; // "VC2!", as juce::AudioProcessor writes it

bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

bool isNameStart (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

// Every one of these is also a character the framework's tokeniser takes into a name, and none
// of the characters allowed to follow a name is: both read the same names.
bool isNameChar (char c) noexcept { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

/** Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF, no
    truncated sequence, no zero byte. */
bool isStrictUtf8 (const char* text, std::size_t length) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    std::size_t i = 0;

    while (i < length)
    {
        const auto lead = s[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra = 0;
        unsigned char low = 0x80, high = 0xbf; // allowed range of the first continuation byte

        if (lead >= 0xc2 && lead <= 0xdf)       extra = 1;
        else if (lead == 0xe0)                  { extra = 2; low = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec)  extra = 2;
        else if (lead == 0xed)                  { extra = 2; high = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef)  extra = 2;
        else if (lead == 0xf0)                  { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  extra = 3;
        else if (lead == 0xf4)                  { extra = 3; high = 0x8f; }
        else                                    return false;

        if (length - i <= extra)
            return false;

        if (s[i + 1] < low || s[i + 1] > high)
            return false;

        for (std::size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;

        i += extra + 1;
    }

    return true;
}

/** One pass over the text, without recursion: the structure check of isAcceptableStateXml. */
class StructureCheck
{
public:
    StructureCheck (const char* text, std::size_t length) noexcept : p (text), end (text + length) {}

    bool run()
    {
        if (! skipMisc() || startsWith ("<!") || ! startsWith ("<"))
            return false;

        if (! readElements())
            return false;

        return skipMisc() && p == end;
    }

private:
    struct Name
    {
        const char* start;
        std::size_t length;
    };

    bool startsWith (const char* s) const noexcept
    {
        const auto n = std::strlen (s);
        return (std::size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    /** Moves past the first occurrence of the terminator; false when there is none. */
    bool skipPast (const char* terminator) noexcept
    {
        const auto n = std::strlen (terminator);

        for (auto* q = p; (std::size_t) (end - q) >= n; ++q)
        {
            if (std::memcmp (q, terminator, n) == 0)
            {
                p = q + n;
                return true;
            }
        }

        return false;
    }

    void skipBlanks() noexcept
    {
        while (p != end && isBlank (*p))
            ++p;
    }

    /** Blanks, comments and processing instructions (the XML declaration is one). */
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipBlanks();

            if (startsWith ("<!--"))
            {
                p += 4;

                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                p += 2;

                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    bool readName (Name& name) noexcept
    {
        if (p == end || ! isNameStart (*p))
            return false;

        name.start = p;

        while (p != end && isNameChar (*p))
            ++p;

        name.length = (std::size_t) (p - name.start);
        return ++names <= maxNames;
    }

    /** At '&': one of the five predefined entities or a character reference to a Unicode scalar
        value other than 0. */
    bool readReference() noexcept
    {
        ++p;

        for (auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (entity))
            {
                p += std::strlen (entity);
                return true;
            }
        }

        if (p == end || *p != '#')
            return false;

        ++p;
        const bool hex = p != end && *p == 'x';

        if (hex)
            ++p;

        juce::uint32 code = 0;
        int digits = 0;

        while (p != end && *p != ';')
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)
                                   : (isDigit (*p) ? *p - '0' : -1);

            if (digit < 0 || ++digits > (hex ? 6 : 7))
                return false;

            code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
            ++p;
        }

        if (p == end || digits == 0)
            return false;

        ++p;
        return code >= 1 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    }

    /** At the opening quote of an attribute value. */
    bool readAttributeValue() noexcept
    {
        const auto quote = *p++;

        while (p != end && *p != quote)
        {
            if (*p == '<')
                return false;

            if (*p == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        if (p == end)
            return false;

        ++p;
        return true;
    }

    /** At '<' of a start tag: the tag up to and including its '>' or "/>". */
    bool readStartTag (bool& isEmpty)
    {
        ++p;
        Name name {};

        if (! readName (name))
            return false;

        for (;;)
        {
            skipBlanks();

            if (p == end)
                return false;

            if (*p == '/')
            {
                if (end - p < 2 || p[1] != '>')
                    return false;

                p += 2;
                isEmpty = true;
                break;
            }

            if (*p == '>')
            {
                ++p;
                isEmpty = false;
                break;
            }

            Name attribute {};

            if (! readName (attribute))
                return false;

            if (attribute.length >= 7 && std::memcmp (attribute.start, "base64:", 7) == 0)
                return false;

            skipBlanks();

            if (p == end || *p != '=')
                return false;

            ++p;
            skipBlanks();

            if (p == end || (*p != '"' && *p != '\''))
                return false;

            if (! readAttributeValue())
                return false;

            attributes.push_back (attribute);
        }

        if (! hasUniqueNames (attributes))
            return false;

        attributes.clear();

        if (! isEmpty)
            open.push_back (name);

        return true;
    }

    /** XML forbids an attribute name twice in one tag; the framework would keep both, and a
        ValueTree made from them reads the first while the XML written from it keeps the last. */
    static bool hasUniqueNames (std::vector<Name>& names)
    {
        const auto less = [] (const Name& a, const Name& b)
        {
            if (a.length != b.length)
                return a.length < b.length;

            return std::memcmp (a.start, b.start, a.length) < 0;
        };

        std::sort (names.begin(), names.end(), less);

        for (size_t i = 1; i < names.size(); ++i)
            if (! less (names[i - 1], names[i]))
                return false;

        return true;
    }

    /** At '<' of the root's start tag: the root element and everything in it. */
    bool readElements()
    {
        bool isEmpty = false;

        if (! readStartTag (isEmpty))
            return false;

        while (! open.empty())
        {
            if ((int) open.size() > maxElementDepth)
                return false;

            if (p == end)
                return false;

            if (*p == '&')
            {
                if (! readReference())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (startsWith ("</"))
            {
                p += 2;
                Name name {};
                const auto start = p;

                if (p == end || ! isNameStart (*p))
                    return false;

                while (p != end && isNameChar (*p))
                    ++p;

                name = { start, (std::size_t) (p - start) };
                const auto& expected = open.back();

                if (name.length != expected.length || std::memcmp (name.start, expected.start, name.length) != 0)
                    return false;

                skipBlanks();

                if (p == end || *p != '>')
                    return false;

                ++p;
                open.pop_back();
            }
            else if (startsWith ("<!--"))
            {
                p += 4;

                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                p += 9;

                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<!") || startsWith ("<?"))
            {
                // Also processing instructions: inside an element, one followed by text sends the
                // framework's parser round in a loop for ever (it skips the instruction, finds
                // text, steps back to the instruction to read the text, and so on).
                return false;
            }
            else if (! readStartTag (isEmpty))
            {
                return false;
            }
        }

        return true;
    }

    const char* p;
    const char* const end;
    std::vector<Name> open;       // names of the elements whose end tag is still to come
    std::vector<Name> attributes; // names of the attributes of the start tag being read
    int names = 0;
};

bool isDecimalNumber (const juce::String& text)
{
    auto p = text.toRawUTF8();

    if (*p == '+' || *p == '-')
        ++p;

    int mantissaDigits = 0;

    while (isDigit (*p))
    {
        ++p;
        ++mantissaDigits;
    }

    if (*p == '.')
    {
        ++p;

        while (isDigit (*p))
        {
            ++p;
            ++mantissaDigits;
        }
    }

    if (mantissaDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        if (! isDigit (*p))
            return false;

        while (*p == '0')
            ++p;

        // The framework's reader gathers the exponent in an int without an overflow check.
        int significantDigits = 0;

        while (isDigit (*p))
        {
            ++p;

            if (++significantDigits > 4)
                return false;
        }
    }

    return *p == 0;
}

} // namespace

bool isAcceptableStateXml (const char* text, std::size_t length)
{
    if (text == nullptr || length == 0 || length > maxTextBytes || ! isStrictUtf8 (text, length))
        return false;

    return StructureCheck (text, length).run();
}

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    // Unwrapped as AudioProcessor::getXmlFromBinary does: more than 8 bytes, the magic, a
    // positive length, cut to the bytes present. The framework then makes a String of these
    // bytes, which ends at the first zero byte.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magicXmlNumber)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength <= 0)
        return {};

    const auto* text = bytes + 8;
    const auto available = (std::size_t) juce::jmin (sizeInBytes - 8, declaredLength);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto length = zero != nullptr ? (std::size_t) (zero - text) : available;

    if (! isAcceptableStateXml (text, length))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}

std::optional<float> readFiniteValue (const juce::var& value)
{
    if (! value.isString())
        return {};

    if (! isDecimalNumber (value.toString().trim()))
        return {};

    // The conversion the parameter tree applies to the property (var to float).
    const auto converted = value.toString().getDoubleValue();
    const auto result = (float) converted;

    if (! std::isfinite (converted) || ! std::isfinite (result))
        return {};

    return result;
}
} // namespace savedstate

namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

/** XML text content has no place in a ValueTree: ValueTree::fromXml skips it (asserting). */
void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}

/** Makes a tree's new state keep the current value of every parameter it does not set: the
    framework's replaceState reads every child that has an "id" of one of the tree's parameters
    (whatever its type; the last one wins) and resets a parameter without one to its default.
    Afterwards every parameter of the tree has exactly one element, a PARAM: the first PARAM
    with its id in the state, its "value" replaced by the current value when it is not a finite
    number, or a new PARAM carrying the current value. Other children stay as they are. */
void carryCurrentValues (juce::ValueTree& newState,
                         juce::AudioProcessorValueTreeState& tree,
                         const juce::Array<juce::AudioProcessorParameter*>& allParameters)
{
    const auto currentValue = [&tree] (const juce::RangedAudioParameter& parameter)
    {
        // The parameter tree's own copy of the plain value: installing exactly this value is a
        // no-op for the framework (no change, no notification).
        return tree.getRawParameterValue (parameter.paramID)->load();
    };

    std::vector<const juce::RangedAudioParameter*> mentioned;
    juce::Array<juce::ValueTree> misleading;

    for (auto child : newState)
    {
        if (! child.hasProperty (idProperty))
            continue;

        const auto* parameter = tree.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr)
            continue;

        if (! child.hasType (paramType)
            || std::find (mentioned.begin(), mentioned.end(), parameter) != mentioned.end())
        {
            misleading.add (child);
            continue;
        }

        mentioned.push_back (parameter);

        if (child.hasProperty (valueProperty) && ! savedstate::readFiniteValue (child.getProperty (valueProperty)))
            child.setProperty (valueProperty, currentValue (*parameter), nullptr);
    }

    for (auto& child : misleading)
        newState.removeChild (child, nullptr);

    for (auto* p : allParameters)
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (p);

        if (parameter == nullptr || tree.getParameter (parameter->paramID) != parameter)
            continue;

        if (std::find (mentioned.begin(), mentioned.end(), parameter) != mentioned.end())
            continue;

        juce::ValueTree element (paramType);
        element.setProperty (idProperty, parameter->paramID, nullptr);
        element.setProperty (valueProperty, currentValue (*parameter), nullptr);
        newState.appendChild (element, nullptr);
    }
}
} // namespace

void OrvCompressorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state ("parameters");
    state.appendChild (mainParameters.copyState(), nullptr);
    state.appendChild (smallUIParameters.copyState(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvCompressorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = savedstate::readStateXml (data, sizeInBytes);

    // The framework's hasTagName ignores case (and asserts in debug builds when it has to).
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("parameters"))
        return;

    removeTextElements (*xml);
    auto state = juce::ValueTree::fromXml (*xml);

    for (auto* tree : { &mainParameters, &smallUIParameters })
    {
        auto treeState = state.getChildWithName (tree->state.getType());

        if (! treeState.isValid())
            continue;

        state.removeChild (treeState, nullptr);
        carryCurrentValues (treeState, *tree, getParameters());
        tree->replaceState (treeState);
    }
}
