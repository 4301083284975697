// Watches every text that reaches the framework's XML parser. The fuzz
// targets link with the parser's entry points wrapped (-Wl,--wrap, see
// VexloFuzz.cmake); each call is checked here and then passed on. Nesting is
// counted as the parser recurses, without the application's own checks, and
// the element it returns is measured as well.
#include "device/StateFile.h"

#include <juce_core/juce_core.h>

#include <limits>
#include <memory>
#include <string_view>

namespace
{
// Finds the deepest nesting by scanning in a loop, so depth costs no stack here. Tag names are not
// matched: whatever closing tag comes takes one level off. "<a><b/></a>" goes 1, 2, 1, 0 and
// returns 2.
int nestingOf(const juce::String& xmlText)
{
    const std::string_view text(xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    const auto startsAt = [&text](size_t i, std::string_view s) { return text.compare(i, s.size(), s) == 0; };
    int depth = 0, deepest = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (text[i] != '<')
            continue;
        const auto skipPast = [&](size_t from, std::string_view end) {
            const auto at = text.find(end, from);
            // Stops on the terminator's last character, since the outer loop steps once more: for
            // "<!--x-->" at 0, i becomes 7. Without a terminator the scan ends.
            i = at == std::string_view::npos ? n : at + end.size() - 1;
        };
        // Comments and CDATA must be tested before the bare "<!", which would take them for a
        // DOCTYPE.
        if (startsAt(i, "<!--"))
            skipPast(i + 4, "-->");
        else if (startsAt(i, "<![CDATA["))
            skipPast(i + 9, "]]>");
        else if (startsAt(i, "<?"))
            skipPast(i + 2, "?>");
        else if (startsAt(i, "<!"))
            return std::numeric_limits<int>::max(); // a DOCTYPE: its entities may expand to anything
        else if (startsAt(i, "</"))
            depth = juce::jmax(0, depth - 1);
        else
        {
            // Counted before the tag's end is seen, so a self-closing element still adds its level
            // to the maximum.
            deepest = juce::jmax(deepest, ++depth);
            // Tracks the open quote, so that the ">" in <a b="x>y"> does not end the tag.
            char quote = 0;
            for (++i; i < n; ++i)
            {
                const char c = text[i];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    if (text[i - 1] == '/')
                        --depth;
                    break;
                }
            }
        }
    }
    return deepest;
}

// A null element has depth 0 and a childless one 1. The recursion is bounded, because check has
// already trapped on text nested too deep.
int depthOf(const juce::XmlElement* e)
{
    if (e == nullptr)
        return 0;
    int deepest = 0;
    for (auto* child : e->getChildIterator())
        deepest = juce::jmax(deepest, depthOf(child));
    return deepest + 1;
}

// Runs before the real parser, so excessive nesting traps here rather than exhausting the stack
// there. The size comes first, which spares oversized text the scan.
void check(const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > static_cast<size_t>(NsVexlo::kMaxStateFileBytes)
        || nestingOf(text) > NsVexlo::kMaxStateFileDepth)
        __builtin_trap();
}

// Takes ownership and hands the same element back. A failed parse gives null, which passes.
std::unique_ptr<juce::XmlElement> checked(std::unique_ptr<juce::XmlElement> e)
{
    if (depthOf(e.get()) > NsVexlo::kMaxStateFileDepth)
        __builtin_trap();
    return e;
}

using Element = std::unique_ptr<juce::XmlElement>;
} // namespace

// The framework's own names for its entry points, so that --wrap finds them.
Element realParseText(const juce::String&) __asm__("__real__ZN4juce8parseXMLERKNS_6StringE");
Element realParseFile(const juce::File&) __asm__("__real__ZN4juce8parseXMLERKNS_4FileE");
Element realParseTextIf(const juce::String&, juce::StringRef) __asm__(
    "__real__ZN4juce20parseXMLIfTagMatchesERKNS_6StringENS_9StringRefE");
Element realParseFileIf(const juce::File&, juce::StringRef) __asm__(
    "__real__ZN4juce20parseXMLIfTagMatchesERKNS_4FileENS_9StringRefE");

// With --wrap, calls to a symbol X go to __wrap_X, while __real_X means the original X. The labels
// have to be on declarations that come before the definitions below.
Element watchParseText(const juce::String&) __asm__("__wrap__ZN4juce8parseXMLERKNS_6StringE");
Element watchParseFile(const juce::File&) __asm__("__wrap__ZN4juce8parseXMLERKNS_4FileE");
Element watchParseTextIf(const juce::String&, juce::StringRef) __asm__(
    "__wrap__ZN4juce20parseXMLIfTagMatchesERKNS_6StringENS_9StringRefE");
Element watchParseFileIf(const juce::File&, juce::StringRef) __asm__(
    "__wrap__ZN4juce20parseXMLIfTagMatchesERKNS_4FileENS_9StringRefE");

Element watchParseText(const juce::String& text)
{
    check(text);
    return checked(realParseText(text));
}

Element watchParseFile(const juce::File& file)
{
    // The file is read once here for the check and again by the parser.
    check(file.loadFileAsString());
    return checked(realParseFile(file));
}

Element watchParseTextIf(const juce::String& text, juce::StringRef tag)
{
    // Checked whatever the root tag is, so text the parser would turn down for its tag must keep
    // to the limits too.
    check(text);
    return checked(realParseTextIf(text, tag));
}

Element watchParseFileIf(const juce::File& file, juce::StringRef tag)
{
    check(file.loadFileAsString());
    return checked(realParseFileIf(file, tag));
}
