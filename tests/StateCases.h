/*
 * Builds a table of bad and odd saved-state inputs. Each entry is made by editing a real state's
 * bytes or XML text and is paired with the restore result it must give. Every Case holds a name, a
 * function from the state block and its text to the bytes under test, an expected Outcome, and
 * per-parameter exceptions. An exception maps an id to a function of the source value and the
 * value held before the restore. The editing helpers search the text for the exact spelling the
 * state writes, such as `<PARAM id="..." value="..."/>`, and the block's header is treated as four
 * bytes at offset 0 followed by a 32-bit little-endian length at offset 4.
 */
#pragma once

// The saved-state table: bytes made from a real state, each with what a restore of them must do.
// The unit tests check every case; the fuzz corpus writer seeds the fuzzer with them.

#include "StateHelpers.h"

#include "engine/SavedState.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace statecases
{
using namespace statehelpers;

/** Replaces the text of the "value" attribute of the PARAM element with the given id. */
inline juce::String withValueText (const juce::String& xml, const juce::String& id, const juce::String& valueText)
{
    // The value runs from just past the key to the next quote character. Example: with "7",
    // `<PARAM id="ratio" value="5"/>` becomes `<PARAM id="ratio" value="7"/>`. Only the first
    // element whose key matches is changed.
    const auto key = "<PARAM id=\"" + id + "\" value=\"";
    const auto start = xml.indexOf (key);
    jassert (start >= 0);
    const auto valueStart = start + key.length();
    const auto valueEnd = xml.indexOfChar (valueStart, '"');
    return xml.substring (0, valueStart) + valueText + xml.substring (valueEnd);
}

/** The complete PARAM element with the given id, as the state writes it. */
inline juce::String paramElement (const juce::String& xml, const juce::String& id)
{
    // The closing quote in the search key keeps one id from matching a longer id that starts with
    // it. The element ends at the first "/>", and the 2 keeps that mark, so only self-closing
    // elements come out whole.
    const auto start = xml.indexOf ("<PARAM id=\"" + id + "\"");
    jassert (start >= 0);
    const auto end = xml.indexOf (start, "/>") + 2;
    return xml.substring (start, end);
}

inline juce::String withoutParam (const juce::String& xml, const juce::String& id)
{
    // Every copy of that exact element text is removed.
    return xml.replace (paramElement (xml, id), "");
}

/** The text from the root's child element with the given tag up to and including its end tag
    (the root has the tag "parameters" too: the search starts inside it). */
inline juce::String childText (const juce::String& xml, const juce::String& tag)
{
    // The + 1 moves past the '<' of the root's own "<parameters>", so the next search finds the
    // child, which starts 12 characters later.
    const auto insideRoot = xml.indexOf ("<parameters>") + 1;
    const auto start = xml.indexOf (insideRoot, "<" + tag + ">");
    const auto endTag = "</" + tag + ">";
    // The end tag is searched only from the child's start, and its length is added so that the
    // result includes it.
    const auto end = xml.indexOf (start, endTag) + endTag.length();
    return xml.substring (start, end);
}

// The block comes by value, so the caller's state is left unchanged. It needs at least 8 bytes.
// Bytes 4 to 7 are overwritten with the length in little-endian order whatever the machine's byte
// order.
inline juce::MemoryBlock withLengthField (juce::MemoryBlock state, juce::uint32 length)
{
    auto* bytes = static_cast<char*> (state.getData());
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (length);
    std::memcpy (bytes + 4, &littleEndian, 4);
    return state;
}

/** The text's bytes with every occurrence of `from` replaced by the bytes `to` (not UTF-8 perhaps). */
inline std::string replaced (const juce::String& text, const std::string& from, const std::string& to)
{
    // This works on std::string, so `to` may hold byte sequences that are not valid UTF-8.
    auto bytes = text.toStdString();

    // The search resumes after the inserted text, so a `to` that contains `from`, as in "value=\""
    // made into a longer "value=\"...", is never matched again and the loop ends.
    for (auto at = bytes.find (from); at != std::string::npos; at = bytes.find (from, at + to.size()))
        bytes.replace (at, from.size(), to);

    return bytes;
}

// The trailing space matches the "?> " that the no-declaration case cuts at. Cases that build a
// document from scratch put this in front.
inline const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// Which parameters a restore must change: none, all, only those of the main child, or only those
// of the smallUIParams child.
enum class Outcome
{
    nothingChanges,
    allRestored,
    mainRestoredOnly,
    smallRestoredOnly
};

struct Case
{
    const char* name;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& state, const juce::String& text)> bytes;
    Outcome outcome;
    // Empty by default; an id listed here gets its expected value from its function instead of
    // from the Outcome.
    std::map<std::string, std::function<float (float source, float before)>> exceptions = {};
};

// An exception that expects the parameter to keep the value it held before the restore.
inline float keeps (float, float before) { return before; }

// Copies the first n bytes into a new block; n must not exceed the state's size. With n = 8 only
// the header remains, and with n = 9 one byte of text.
inline juce::MemoryBlock firstBytes (const juce::MemoryBlock& state, size_t n)
{
    return { state.getData(), n };
}

// Example: 2 levels give "<a><a></a></a>".
inline std::string deepNesting (int levels)
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += "<a>";

    for (int i = 0; i < levels; ++i)
        text += "</a>";

    return text;
}

// Built anew on each call, so every caller gets its own copy of the table.
inline std::vector<Case> badInputCases()
{
    using juce::String;
    std::vector<Case> cases;

    const auto add = [&cases] (Case c) { cases.push_back (std::move (c)); };

    // Unwrapping.
    add ({ "the state as written", [] (auto& s, auto&) { return s; }, Outcome::allRestored });
    add ({ "8 bytes", [] (auto& s, auto&) { return firstBytes (s, 8); }, Outcome::nothingChanges });
    add ({ "9 bytes", [] (auto& s, auto&) { return firstBytes (s, 9); }, Outcome::nothingChanges });
    add ({ "magic reversed",
           [] (auto& s, auto&)
           {
               auto b = s;
               // Only the first four bytes change; the length and the text stay as written.
               std::memcpy (b.getData(), "!2CV", 4);
               return b;
           },
           Outcome::nothingChanges });
    add ({ "length 0", [] (auto& s, auto&) { return withLengthField (s, 0); }, Outcome::nothingChanges });
    // This value and the next read as negative numbers if taken as a signed 32-bit length.
    add ({ "length with the top bit set", [] (auto& s, auto&) { return withLengthField (s, 0x80000000u); }, Outcome::nothingChanges });
    add ({ "length -1", [] (auto& s, auto&) { return withLengthField (s, 0xffffffffu); }, Outcome::nothingChanges });
    add ({ "length beyond the bytes, text whole (cut to the bytes, ends at the zero byte)",
           [] (auto& s, auto&) { return withLengthField (s, (juce::uint32) s.getSize() + 1000); },
           Outcome::allRestored });
    // Keeping half the block leaves the header's length larger than the bytes that remain, and the
    // XML is cut partway through.
    add ({ "length beyond the bytes, text cut",
           [] (auto& s, auto&) { return firstBytes (s, s.getSize() / 2); },
           Outcome::nothingChanges });
    // The field claims 20 bytes fewer than the block holds.
    add ({ "length short of the text",
           [] (auto& s, auto&) { return withLengthField (s, (juce::uint32) s.getSize() - 20); },
           Outcome::nothingChanges });
    add ({ "bytes after the zero byte (a wrapper's trailer)",
           [] (auto& s, auto&)
           {
               auto b = s;
               // The count 24 is given explicitly because the data starts with four zero bytes and
               // then 20 characters of text.
               b.append ("\0\0\0\0JUCEPrivateData<junk", 24);
               return b;
           },
           Outcome::allRestored });
    add ({ "zero byte early in the text",
           [] (auto& s, auto&)
           {
               auto b = s;
               // Offset 100 lies past the 8-byte header, so the zero byte cuts the XML text short.
               static_cast<char*> (b.getData())[100] = 0;
               return b;
           },
           Outcome::nothingChanges });
    add ({ "not XML", [] (auto&, auto&) { return wrapText ("hello, state"); }, Outcome::nothingChanges });
    add ({ "empty text", [] (auto&, auto&) { return wrapText (" "); }, Outcome::nothingChanges });

    // Root and children.
    add ({ "root with another tag",
           [] (auto&, const String& t) { return wrapText (t.replace ("<parameters><parameters>", "<state><parameters>").replace ("</smallUIParams></parameters>", "</smallUIParams></state>")); },
           Outcome::nothingChanges });
    add ({ "root tag in capitals",
           [] (auto&, const String& t) { return wrapText (t.replace ("<parameters><parameters>", "<PARAMETERS><parameters>").replace ("</smallUIParams></parameters>", "</smallUIParams></PARAMETERS>")); },
           Outcome::allRestored });
    add ({ "root tag in mixed case",
           [] (auto&, const String& t) { return wrapText (t.replace ("<parameters><parameters>", "<Parameters><parameters>").replace ("</smallUIParams></parameters>", "</smallUIParams></Parameters>")); },
           Outcome::allRestored });
    add ({ "only the main child",
           [] (auto&, const String& t) { return wrapText (declaration + "<parameters>" + childText (t, "parameters") + "</parameters>"); },
           Outcome::mainRestoredOnly });
    add ({ "only the simple-interface child",
           [] (auto&, const String& t) { return wrapText (declaration + "<parameters>" + childText (t, "smallUIParams") + "</parameters>"); },
           Outcome::smallRestoredOnly });
    add ({ "children in the other order",
           [] (auto&, const String& t) { return wrapText (declaration + "<parameters>" + childText (t, "smallUIParams") + childText (t, "parameters") + "</parameters>"); },
           Outcome::allRestored });
    // The root is accepted in any case, but a child tag in another case counts as unknown, leaving
    // only the main child.
    add ({ "a child type in capitals is no child of ours",
           [] (auto&, const String& t) { return wrapText (t.replace ("<smallUIParams>", "<SMALLUIPARAMS>").replace ("</smallUIParams>", "</SMALLUIPARAMS>")); },
           Outcome::mainRestoredOnly });
    add ({ "an empty root", [] (auto&, auto&) { return wrapText (declaration + "<parameters/>"); }, Outcome::nothingChanges });
    add ({ "no declaration", [] (auto&, const String& t) { return wrapText (t.fromFirstOccurrenceOf ("?> ", false, false)); }, Outcome::allRestored });
    // A line break and blanks go between every pair of adjacent tags.
    add ({ "blanks and line breaks between elements",
           [] (auto&, const String& t) { return wrapText (t.replace ("><", ">\r\n  <")); },
           Outcome::allRestored });

    // PARAM elements.
    add ({ "only PARAM elements with ids of no parameter",
           [] (auto&, auto&) { return wrapText (declaration + "<parameters><parameters><PARAM id=\"nothing\" value=\"3\"/></parameters>"
                                                "<smallUIParams><PARAM id=\"ratio\" value=\"3\"/></smallUIParams></parameters>"); },
           Outcome::nothingChanges });
    add ({ "a parameter without its PARAM element keeps its value",
           [] (auto&, const String& t) { return wrapText (withoutParam (withoutParam (t, "ratio"), "os8XSmallUI")); },
           Outcome::allRestored,
           { { "ratio", keeps }, { "os8XSmallUI", keeps } } });
    add ({ "a PARAM element without \"value\" gives the default",
           [] (auto&, const String& t) { return wrapText (t.replace (paramElement (t, "ratio"), "<PARAM id=\"ratio\"/>")); },
           Outcome::allRestored,
           { { "ratio", [] (float, float) { return 5.0f; } } } });
    add ({ "an element of another type with a parameter's id is no PARAM",
           [] (auto&, const String& t) { return wrapText (t.replace ("<PARAM id=\"ratio\"", "<VALUE id=\"ratio\"")); },
           Outcome::allRestored,
           { { "ratio", keeps } } });
    // Appended at the end of the main child, the extra element loses to the written one, so ratio
    // keeps its source value.
    add ({ "the first of two PARAM elements with one id counts (later one)",
           [] (auto&, const String& t) { return wrapText (t.replace ("</parameters><smallUIParams>", "<PARAM id=\"ratio\" value=\"3\"/></parameters><smallUIParams>")); },
           Outcome::allRestored });
    add ({ "the first of two PARAM elements with one id counts (earlier one)",
           [] (auto&, const String& t) { return wrapText (t.replace ("<parameters><parameters>", "<parameters><parameters><PARAM id=\"ratio\" value=\"3\"/>")); },
           Outcome::allRestored,
           { { "ratio", [] (float, float) { return 3.0f; } } } });
    // The knee element gains an attribute full of entity and character references and a child
    // element, and its value must still be read.
    add ({ "extra attributes and children of a PARAM are carried along",
           [] (auto&, const String& t) { return wrapText (t.replace (paramElement (t, "knee"), paramElement (t, "knee").replace ("/>", " note=\"&lt;&#233;&#x1F600;&amp;\"><x y='1'/></PARAM>"))); },
           Outcome::allRestored });
    // The CDATA hides a PARAM with ratio 3, which must not be read, so ratio keeps its source
    // value.
    add ({ "text and CDATA between elements are ignored",
           [] (auto&, const String& t) { return wrapText (t.replace ("<parameters><parameters>", "<parameters>some text &amp; more<parameters><![CDATA[<PARAM id=\"ratio\" value=\"3\"/>]]>")); },
           Outcome::allRestored });
    add ({ "comments, and processing instructions outside the root, are ignored",
           [] (auto&, const String& t) { return wrapText ("<!-- a --><?pi x?>" + t.replace ("<parameters><parameters>", "<parameters><!-- b --><parameters><!-- c -->text") + "<!-- d --><?pi y?>"); },
           Outcome::allRestored });
    add ({ "a processing instruction followed by text inside an element (the framework's parser would loop for ever)",
           [] (auto&, const String& t) { return wrapText (t.replace ("<parameters><parameters>", "<parameters><parameters><?pi x?>5")); },
           Outcome::nothingChanges });
    // The unknown nested elements sit at the end of the main child.
    add ({ "an unknown subtree, 20 levels deep, rides along",
           [] (auto&, const String& t) { return wrapText (t.replace ("</parameters><smallUIParams>", String (deepNesting (20)) + "</parameters><smallUIParams>")); },
           Outcome::allRestored });

    // Values: numbers in forms the framework reads, and values that are no finite number.
    for (const auto* text : { "7", " 7 ", "+7", "7.", "7.0", ".7e1", "7e0", "0.7E+1", "70e-1", "700e-0002", "7e0000000000000" })
    {
        add ({ text,
               [text] (auto&, const String& t) { return wrapText (withValueText (t, "ratio", text)); },
               Outcome::allRestored,
               { { "ratio", [] (float, float) { return 7.0f; } } } });
    }

    // The two exceptions give ratio's range as 1 to 20.
    add ({ "1e30 is a number beyond the range: the range's end",
           [] (auto&, const String& t) { return wrapText (withValueText (t, "ratio", "1e30")); },
           Outcome::allRestored,
           { { "ratio", [] (float, float) { return 20.0f; } } } });
    add ({ "-1e30 likewise: the range's start",
           [] (auto&, const String& t) { return wrapText (withValueText (t, "ratio", "-1e30")); },
           Outcome::allRestored,
           { { "ratio", [] (float, float) { return 1.0f; } } } });

    // The list mixes text that is no number, infinities, and exponents beyond the float range both
    // ways. 1e39 exceeds the largest float, about 3.4e38, while 1e30 above fits. Both ids must
    // keep their values from before.
    for (const auto* text : { "nan", "NaN", "-nan", "inf", "-inf", "INF", "Infinity", "1e999", "-1e999", "1e39", "1e99999",
                              "1e-99999", "abc", "", "   ", "5abc", "0x10", "1e", "1e+", "1,5", "--5", "+", ".", "e5" })
    {
        add ({ text,
               [text] (auto&, const String& t) { return wrapText (withValueText (withValueText (t, "ratio", text), "thresholdSmallUI", text)); },
               Outcome::allRestored,
               { { "ratio", keeps }, { "thresholdSmallUI", keeps } } });
    }

    add ({ "a number written with a character reference is a number once read",
           [] (auto&, const String& t) { return wrapText (withValueText (t, "ratio", "&#55;")); },
           Outcome::allRestored,
           { { "ratio", [] (float, float) { return 7.0f; } } } });

    // Text the framework's reader must not see, and limits.
    add ({ "truncated UTF-8 sequence at the end of an attribute value",
           [] (auto&, const String& t) { return wrapBytes (t.toStdString().substr (0, (size_t) t.indexOf ("/>")) + " x=\"\xe3\x83"); },
           Outcome::nothingChanges });
    // replaced and wrapBytes carry these raw bytes, which a juce::String would not keep unchanged.
    add ({ "truncated UTF-8 sequence inside the text",
           [] (auto&, const String& t) { return wrapBytes (replaced (t, "<PARAM id=\"ratio\"", "<PARAM x=\"\xe3\x83\" id=\"ratio\"")); },
           Outcome::nothingChanges });
    add ({ "invalid UTF-8 bytes", [] (auto&, const String& t) { return wrapBytes (t.toStdString() + "\xff\xfe"); }, Outcome::nothingChanges });
    add ({ "overlong UTF-8", [] (auto&, const String& t) { return wrapBytes (replaced (t, "value=\"", "value=\"\xc0\xb7")); }, Outcome::nothingChanges });
    add ({ "UTF-8 of a surrogate", [] (auto&, const String& t) { return wrapBytes (replaced (t, "value=\"", "value=\"\xed\xa0\x80")); }, Outcome::nothingChanges });
    add ({ "valid UTF-8 in an attribute",
           [] (auto&, const String& t) { return wrapBytes (replaced (t, "<PARAM id=\"ratio\"", "<PARAM x=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\" id=\"ratio\"")); },
           Outcome::allRestored });
    add ({ "a hex character reference cut by the end of the text",
           [] (auto&, const String& t) { return wrapText (t.substring (0, t.indexOf ("/>")) + " x=\"&#x4"); },
           Outcome::nothingChanges });
    add ({ "a character reference to 0", [] (auto&, const String& t) { return wrapText (t.replace ("value=\"", "value=\"&#0;")); }, Outcome::nothingChanges });
    // U+10FFFF is the last Unicode code point, so 0x110000 is one past it.
    add ({ "a character reference beyond Unicode", [] (auto&, const String& t) { return wrapText (t.replace ("value=\"", "value=\"&#x110000;")); }, Outcome::nothingChanges });
    add ({ "a character reference to a surrogate", [] (auto&, const String& t) { return wrapText (t.replace ("value=\"", "value=\"&#xD800;")); }, Outcome::nothingChanges });
    add ({ "an entity the framework does not define", [] (auto&, const String& t) { return wrapText (t.replace ("value=\"", "value=\"&nbsp;")); }, Outcome::nothingChanges });
    add ({ "a DOCTYPE with entities",
           [] (auto&, const String& t) { return wrapText ("<!DOCTYPE parameters [<!ENTITY a \"&a;&a;\">]>" + t.fromFirstOccurrenceOf ("?> ", false, false)); },
           Outcome::nothingChanges });
    add ({ "a base64 attribute announcing a huge block",
           [] (auto&, const String& t) { return wrapText (t.replace ("<PARAM id=\"ratio\"", "<PARAM base64:value=\"2000000000.AAAA\" id=\"ratio\"")); },
           Outcome::nothingChanges });
    add ({ "a base64 attribute announcing a negative size",
           [] (auto&, const String& t) { return wrapText (t.replace ("<PARAM id=\"ratio\"", "<PARAM base64:x=\"-5.AAAA\" id=\"ratio\"")); },
           Outcome::nothingChanges });
    add ({ "100000 levels of nesting",
           [] (auto&, const String& t) { return wrapText (t.replace ("</parameters><smallUIParams>", String (deepNesting (100000)) + "</parameters><smallUIParams>")); },
           Outcome::nothingChanges });
    // The nested elements sit inside the root and its main child, so 30 levels make 32 in all, and
    // the 31 of the next case make 33.
    add ({ "32 levels of nesting are the most",
           [] (auto&, const String& t) { return wrapText (t.replace ("</parameters><smallUIParams>", String (deepNesting (30)) + "</parameters><smallUIParams>")); },
           Outcome::allRestored });
    add ({ "33 levels of nesting",
           [] (auto&, const String& t) { return wrapText (t.replace ("</parameters><smallUIParams>", String (deepNesting (31)) + "</parameters><smallUIParams>")); },
           Outcome::nothingChanges });
    // Comment padding of maxTextBytes characters, added to the state's own text, puts the total
    // over the limit.
    add ({ "more than 256 KiB of text",
           [] (auto&, const String& t) { return wrapText (t + "<!--" + String::repeatedString ("x", (int) savedstate::maxTextBytes) + "-->"); },
           Outcome::nothingChanges });
    add ({ "an attribute of 40000 entities, read in reasonable time",
           [] (auto&, const String& t) { return wrapText (t.replace ("<PARAM id=\"ratio\"", "<PARAM x=\"" + String::repeatedString ("&amp;", 40000) + "\" id=\"ratio\"")); },
           Outcome::allRestored });
    // 4100 added elements exceed 4096 before the state's own elements and attributes are even
    // counted.
    add ({ "more than 4096 elements and attributes",
           [] (auto&, const String& t) { return wrapText (t.replace ("</parameters><smallUIParams>", String::repeatedString ("<x/>", 4100) + "</parameters><smallUIParams>")); },
           Outcome::nothingChanges });
    // The elements are well formed up to `</a>`, which closes `<a>` while `<b>` is still open.
    add ({ "end tags that do not match",
           [] (auto&, const String& t) { return wrapText (t.replace ("</parameters><smallUIParams>", "<a><b></a></b></parameters><smallUIParams>")); },
           Outcome::nothingChanges });
    add ({ "an element left open", [] (auto&, const String& t) { return wrapText (t.upToLastOccurrenceOf ("</parameters>", false, false)); }, Outcome::nothingChanges });
    add ({ "text after the root", [] (auto&, const String& t) { return wrapText (t + "<more/>"); }, Outcome::nothingChanges });
    add ({ "an unquoted attribute", [] (auto&, const String& t) { return wrapText (t.replace ("<PARAM id=\"ratio\"", "<PARAM x=1 id=\"ratio\"")); }, Outcome::nothingChanges });
    add ({ "'<' inside an attribute", [] (auto&, const String& t) { return wrapText (t.replace ("<PARAM id=\"ratio\"", "<PARAM x=\"<\" id=\"ratio\"")); }, Outcome::nothingChanges });
    add ({ "an attribute twice in one tag (found by the fuzzer)",
           [] (auto&, const String& t) { return wrapText (t.replace ("<PARAM id=\"thresholdSmallUI\" value=\"", "<PARAM id=\"thresholdSmallUI\" value=\"\" value=\"")); },
           Outcome::nothingChanges });
    add ({ "an unterminated comment", [] (auto&, const String& t) { return wrapText (t + "<!--"); }, Outcome::nothingChanges });

    // Returned by value: every std::function in it owns its captures, and the loop cases copy
    // their text pointers.
    return cases;
}
} // namespace statecases
