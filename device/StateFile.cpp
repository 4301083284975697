#include "device/StateFile.h"

#include "device/Constants.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace NsVexlo
{
namespace
{
constexpr auto npos = std::string_view::npos;

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

bool startsAt(std::string_view t, size_t pos, std::string_view s) { return t.substr(pos, s.size()) == s; }

// Counts nesting as the framework's parser does on any markup, or deeper: it
// recurses once per element, and every "</" ends the element it is in,
// whatever its name. A DOCTYPE is refused, as its entities expand into
// elements.
bool withinXmlLimits(std::string_view t, int maxDepth)
{
    if (t.size() > static_cast<size_t>(kMaxStateFileBytes))
        return false;
    int depth = 0;
    size_t pos = 0;
    const auto skipTo = [&t, &pos](size_t from, std::string_view end) {
        const auto at = t.find(end, from);
        pos = at == npos ? t.size() : at + end.size();
    };
    while ((pos = t.find('<', pos)) != npos)
    {
        if (startsAt(t, pos, "<!--"))
            skipTo(pos + 4, "-->");
        else if (startsAt(t, pos, "<![CDATA["))
            skipTo(pos + 9, "]]>");
        else if (startsAt(t, pos, "<!"))
            return false;
        else if (startsAt(t, pos, "<?"))
            skipTo(pos + 2, "?>");
        else if (startsAt(t, pos, "</"))
        {
            depth = juce::jmax(0, depth - 1);
            pos += 2;
        }
        else
        {
            if (++depth > maxDepth)
                return false;
            // To the end of the tag, past its quoted values.
            char quote = 0;
            for (++pos; pos < t.size(); ++pos)
            {
                const char c = t[pos];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    if (t[pos - 1] == '/')
                        --depth;
                    ++pos;
                    break;
                }
            }
        }
    }
    return true;
}

// Reads the plain XML this application and the framework's store write:
// elements with quoted attributes, white space, comments and processing
// instructions. Anything else (text, CDATA, a DOCTYPE and so entities, an
// unknown entity, unbalanced tags) is refused, which keeps the framework's
// parser on input it handles.
class PlainXmlReader
{
public:
    PlainXmlReader(std::string_view t, int maxDepth) : text(t), limit(static_cast<size_t>(juce::jmax(0, maxDepth))) {}

    // Also refuses the text when the value of an attribute of this name,
    // once its references are replaced, is beyond the parser's limits.
    void checkValuesOf(std::string_view attributeName) { checkedName = attributeName; }

    // Reads as read() does and also builds the tree the framework would make
    // of the text (parseXML, then ValueTree::fromXml). Invalid when the text
    // is not plain XML or holds what only the framework's own conversion
    // gives the right meaning to: an attribute named twice or one whose name
    // starts "base64:".
    juce::ValueTree readTree()
    {
        building = true;
        if (! read() || ! built.isValid())
            return {};
        return built;
    }

    bool read()
    {
        std::vector<std::string_view> open;
        int roots = 0;
        for (;;)
        {
            skipSpace();
            if (atEnd())
                return open.empty() && roots == 1;
            if (text[pos] != '<')
                return false;
            if (startsWith("<?") || startsWith("<!--"))
            {
                // The end is looked for after the opening, as the framework does.
                const bool instruction = startsWith("<?");
                pos += instruction ? 2 : 4;
                if (! skipPast(instruction ? "?>" : "-->"))
                    return false;
            }
            else if (startsWith("<!"))
            {
                return false;
            }
            else if (startsWith("</"))
            {
                pos += 2;
                const auto name = readName();
                skipSpace();
                if (open.empty() || name != open.back() || ! skipChar('>'))
                    return false;
                open.pop_back();
                if (building)
                    trees.pop_back();
            }
            else
            {
                if ((open.empty() && roots++ > 0) || open.size() >= limit)
                    return false;
                ++pos;
                const auto name = readName();
                bool empty = false;
                if (name.empty())
                    return false;
                if (building)
                    trees.emplace_back(identifierFor(name));
                if (! readAttributes(empty))
                    return false;
                if (building)
                {
                    // Attached once its properties are set: setting one on a
                    // tree with a parent tells every tree above it.
                    if (trees.size() == 1)
                        built = trees.back();
                    else
                        trees[trees.size() - 2].appendChild(trees.back(), nullptr);
                }
                if (! empty)
                    open.push_back(name);
                else if (building)
                    trees.pop_back();
            }
        }
    }

private:
    bool atEnd() const { return pos >= text.size(); }
    bool startsWith(std::string_view s) const { return text.substr(pos, s.size()) == s; }

    bool skipSpace()
    {
        const auto start = pos;
        while (! atEnd() && isXmlSpace(text[pos]))
            ++pos;
        return pos > start;
    }

    bool skipChar(char c)
    {
        if (atEnd() || text[pos] != c)
            return false;
        ++pos;
        return true;
    }

    bool skipPast(std::string_view end)
    {
        const auto at = text.find(end, pos);
        if (at == npos)
            return false;
        pos = at + end.size();
        return true;
    }

    std::string_view readName()
    {
        const auto start = pos;
        while (! atEnd() && isNameChar(text[pos]))
            ++pos;
        return text.substr(start, pos - start);
    }

    bool readAttributes(bool& empty)
    {
        for (;;)
        {
            const bool spaced = skipSpace();
            if (startsWith("/>"))
            {
                pos += 2;
                empty = true;
                return true;
            }
            if (skipChar('>'))
                return true;
            if (! spaced)
                return false;
            const auto name = readName();
            if (name.empty())
                return false;
            skipSpace();
            if (! skipChar('='))
                return false;
            skipSpace();
            value.clear();
            escaped = false;
            collecting = building || (! checkedName.empty() && name == checkedName);
            if (! readQuoted())
                return false;
            if (! checkedName.empty() && name == checkedName
                && ! withinXmlLimits(escaped ? std::string_view(value) : text.substr(quotedStart, pos - 1 - quotedStart),
                                     kMaxStateFileDepth))
                return false;
            if (building)
            {
                const auto id = identifierFor(name);
                auto& tree = trees.back();
                if (name.substr(0, 7) == "base64:" || tree.hasProperty(id))
                    return false;
                const char* start = escaped ? value.data() : text.data() + quotedStart;
                const auto end = start + (escaped ? value.size() : pos - 1 - quotedStart);
                tree.setProperty(id, juce::String(juce::CharPointer_UTF8(start), juce::CharPointer_UTF8(end)), nullptr);
            }
        }
    }

    bool readQuoted()
    {
        if (atEnd() || (text[pos] != '"' && text[pos] != '\''))
            return false;
        const char quote = text[pos++];
        quotedStart = pos;
        while (! atEnd() && text[pos] != quote)
        {
            if (text[pos] == '<')
                return false;
            if (text[pos] != '&')
            {
                if (collecting && escaped)
                    value.push_back(text[pos]);
                ++pos;
            }
            else
            {
                if (collecting && ! escaped)
                {
                    // The plain text so far, then what each reference stands for.
                    escaped = true;
                    value.assign(text.data() + quotedStart, pos - quotedStart);
                }
                if (! readReference())
                    return false;
            }
        }
        return skipChar(quote);
    }

    // The five named references and character references; moves past it and
    // adds what it stands for to the value.
    bool readReference()
    {
        static constexpr std::pair<std::string_view, char> named[] = {
            { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' }
        };
        for (const auto& [reference, c] : named)
            if (startsWith(reference))
            {
                pos += reference.size();
                value.push_back(c);
                return true;
            }
        if (! startsWith("&#"))
            return false;
        pos += 2;
        const bool hex = skipChar('x');
        juce::int64 code = 0;
        int digits = 0;
        for (; ! atEnd() && digits < 8; ++pos, ++digits)
        {
            const int d = juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(text[pos]));
            if (d < 0 || (! hex && d > 9))
                break;
            code = code * (hex ? 16 : 10) + d;
        }
        if (digits == 0 || code < 1 || code > 0x10FFFF || ! skipChar(';'))
            return false;
        if (collecting)
        {
            char utf8[8] = {};
            juce::CharPointer_UTF8 out(utf8);
            out.write(static_cast<juce::juce_wchar>(code));
            value.append(utf8, static_cast<size_t>(out.getAddress() - utf8));
        }
        return true;
    }

    // The framework looks every name up in its pool; a state tree uses a few
    // dozen names thousands of times.
    juce::Identifier identifierFor(std::string_view name)
    {
        const auto found = identifiers.find(name);
        if (found != identifiers.end())
            return found->second;
        juce::Identifier id(juce::String::fromUTF8(name.data(), static_cast<int>(name.size())));
        identifiers.emplace(name, id);
        return id;
    }

    std::string_view text;
    size_t limit;
    size_t pos = 0;

    bool building = false;
    bool collecting = false; // the value of the attribute being read is kept
    std::string_view checkedName;
    juce::ValueTree built;
    std::vector<juce::ValueTree> trees;
    std::string value; // an attribute's text once it holds a reference
    bool escaped = false;
    size_t quotedStart = 0;
    std::unordered_map<std::string_view, juce::Identifier> identifiers;
};
} // namespace

bool isPlainXml(const juce::String& xmlText, int maxDepth)
{
    return PlainXmlReader({ xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8() }, maxDepth).read();
}

juce::ValueTree readPlainXmlTree(const juce::String& xmlText, int maxDepth)
{
    return PlainXmlReader({ xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8() }, maxDepth).readTree();
}

bool isWithinXmlLimits(const juce::String& xmlText, int maxDepth)
{
    return withinXmlLimits({ xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8() }, maxDepth);
}

juce::ValueTree readTreeFromXml(const juce::String& xmlText)
{
    auto tree = readPlainXmlTree(xmlText, kMaxStateFileDepth);
    if (tree.isValid() || ! isWithinXmlLimits(xmlText, kMaxStateFileDepth))
        return tree;
    return juce::ValueTree::fromXml(xmlText);
}

bool isStoreSafeToOpen(const juce::File& file)
{
    // The framework parses the file's own bytes: they must be the text checked here.
    juce::MemoryBlock bytes;
    if (file.getSize() > kMaxStateFileBytes || ! file.loadFileAsData(bytes))
        return false;
    const auto* data = static_cast<const char*>(bytes.getData());
    const auto size = static_cast<int>(bytes.getSize());
    if (std::memchr(data, 0, bytes.getSize()) != nullptr || ! juce::CharPointer_UTF8::isValidString(data, size))
        return false;
    // The framework parses every value again when it saves the store.
    PlainXmlReader reader({ data, bytes.getSize() }, kMaxStateFileDepth);
    reader.checkValuesOf("val");
    return reader.read();
}

std::unique_ptr<juce::XmlElement> parseStateFile(const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > kMaxStateFileBytes)
        return nullptr;
    const auto text = file.loadFileAsString();
    if (! isPlainXml(text, kMaxStateFileDepth))
        return nullptr;
    return juce::parseXML(text);
}

bool isControlNumber(const juce::var& value)
{
    const auto d = static_cast<double>(value);
    return std::isfinite(d) && std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool hasStateTreeShape(const juce::ValueTree& tree)
{
    for (int slot = 1; slot <= 3; ++slot)
        if (! tree.getChildWithProperty(idId, slot).getChildWithProperty(idId, 0).isValid())
            return false;
    return true;
}

juce::File keepUnreadableStore(const juce::File& store)
{
    const auto stamp = juce::Time::getCurrentTime().formatted("%Y-%m-%d-%H%M%S");
    auto kept = store.getSiblingFile(store.getFileName() + ".unreadable-" + stamp);
    if (kept.exists())
        kept = kept.getNonexistentSibling(false);
    return store.moveFileTo(kept) ? kept : juce::File();
}

void removeStaleStoreTemporaries(const juce::File& store)
{
    const auto prefix = store.getFileNameWithoutExtension() + "_temp";
    const auto suffix = store.getFileExtension();
    const auto oldest = juce::Time::getCurrentTime() - juce::RelativeTime::minutes(1);
    for (const auto& f : store.getParentDirectory().findChildFiles(juce::File::findFiles, false, prefix + "*" + suffix))
    {
        const auto name = f.getFileName();
        const auto middle = name.substring(prefix.length(), name.length() - suffix.length());
        if (middle.isNotEmpty() && middle.containsOnly("0123456789abcdef") && f.getLastModificationTime() < oldest)
            f.deleteFile();
    }
}

} // namespace NsVexlo
