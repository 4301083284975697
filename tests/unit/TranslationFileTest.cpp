// The Chinese translation file: well formed, an entry for every text the code
// passes to the translation, and a glyph in the product font for every
// character it shows.

#include "device/AssetLocation.h"
#include "device/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace
{
juce::File translationFile() { return NsVexlo::getAssetPath("Vexlo/trans/chinese.txt", false); }

// The build has to define VEXLO_SOURCE_DIR as a string. The sources are read while the test runs,
// so the source tree must be present on that machine.
juce::File sourceFolder() { return juce::File(VEXLO_SOURCE_DIR); }

//==============================================================================
// A small reader of C++ source that finds the string literals passed to the
// translation: TRANS("..."), translate("...") with or without a qualifier, and
// NEEDS_TRANS("...") for texts stored in a table and translated when drawn.
// Comments and other literals are skipped; adjacent literals are joined.
class MarkedTextScanner
{
public:
    explicit MarkedTextScanner(std::string source) : s(std::move(source)) {}

    struct Found
    {
        juce::String text;
        int line;
    };

    std::vector<Found> scan()
    {
        // pos is not set back at the start, so a second call would find nothing; scanText() builds
        // a new scanner for each text.
        std::vector<Found> found;
        while (pos < s.size())
        {
            // The order of the tests matters. Comments come first, so quotes and apostrophes
            // inside them open nothing; literals come before words, so the prefix of u8"..." or
            // R"(...)" is not taken for a word.
            const char c = s[pos];
            if (startsComment())
                skipComment();
            else if (literalStartsHere())
                readLiterals();
            else if (c == '\'' && ! previousIsWordChar())
                skipQuoted('\'');
            else if (isWordStart(c))
            {
                // Read as a whole, so notTRANS does not match. What stands before the word is not
                // looked at, so juce::translate and mappings->translate both count.
                const auto word = readWord();
                // When no literal argument follows, nothing is recorded and the scan goes on from
                // where reading stopped, so a marker nested inside the brackets is still found.
                if (word == "TRANS" || word == "translate" || word == "NEEDS_TRANS")
                    if (auto text = readLiteralArgument())
                        found.push_back({ *text, lineAt(pos) });
            }
            else
                ++pos;
        }
        return found;
    }

private:
    std::string s;
    size_t pos = 0;

    // The cast is needed because isalpha() is undefined for negative values, and the bytes of
    // non-ASCII text are negative where char is signed.
    static bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
    // Keeps the apostrophe in 1'000 from opening a character literal, and the last letter of a
    // longer word from being read as a literal's prefix.
    bool previousIsWordChar() const { return pos > 0 && isWordChar(s[pos - 1]); }
    // Lets callers look ahead past the end: they get a NUL, which matches none of the characters
    // they test for.
    char at(size_t i) const { return i < s.size() ? s[i] : '\0'; }
    int lineAt(size_t p) const { return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<long>(p), '\n')); }

    bool startsComment() const { return s[pos] == '/' && (at(pos + 1) == '/' || at(pos + 1) == '*'); }

    void skipComment()
    {
        if (at(pos + 1) == '/')
            pos = std::min(s.find('\n', pos), s.size());
        else
            pos = std::min(s.find("*/", pos + 2) + 2, s.size());
    }

    void skipSpaceAndComments()
    {
        while (pos < s.size())
        {
            if (std::isspace(static_cast<unsigned char>(s[pos])))
                ++pos;
            else if (startsComment())
                skipComment();
            else
                break;
        }
    }

    std::string readWord()
    {
        const auto start = pos;
        while (pos < s.size() && isWordChar(s[pos]))
            ++pos;
        return s.substr(start, pos - start);
    }

    // A literal, with an optional encoding prefix (u8, u, U, L) and raw form.
    bool literalStartsHere() const
    {
        if (previousIsWordChar())
            return false;
        // Looks ahead on a copy and leaves pos alone; readOneLiteral() walks over the prefix
        // again. For u8R"( the copy moves three characters and then finds the quote.
        size_t p = pos;
        if (s.compare(p, 2, "u8") == 0)
            p += 2;
        else if (at(p) == 'u' || at(p) == 'U' || at(p) == 'L')
            ++p;
        if (at(p) == 'R')
            ++p;
        return at(p) == '"';
    }

    void skipQuoted(char quote)
    {
        // In '\'' the backslash makes the loop step over the middle quote and stop at the last
        // one; the final ++pos then moves behind the literal.
        for (++pos; pos < s.size() && s[pos] != quote; ++pos)
            if (s[pos] == '\\')
                ++pos;
        ++pos;
    }

    std::string readOneLiteral()
    {
        // To be called only where literalStartsHere() is true, as the prefix and quote are taken
        // for granted. The result has its escapes resolved, and pos ends just behind the closing
        // quote.
        if (s.compare(pos, 2, "u8") == 0)
            pos += 2;
        else if (s[pos] == 'u' || s[pos] == 'U' || s[pos] == 'L')
            ++pos;

        if (s[pos] == 'R')
        {
            // In R"src(...)src" the characters between the quote and the bracket are src, so the
            // search is for )src" and a plain )" inside the text does not end it. Raw text is
            // returned as it stands, backslashes included.
            const auto open = s.find('(', pos);
            const auto delimiter = ")" + s.substr(pos + 2, open - pos - 2) + "\"";
            const auto close = s.find(delimiter, open);
            const auto text = s.substr(open + 1, close - open - 1);
            pos = std::min(close + delimiter.size(), s.size());
            return text;
        }

        std::string text;
        for (++pos; pos < s.size() && s[pos] != '"'; ++pos)
        {
            if (s[pos] != '\\')
            {
                text += s[pos];
                continue;
            }
            // pos now stands on the character behind the backslash. Each branch has to leave it on
            // the last character of the escape, because the loop moves it one further.
            const char e = at(++pos);
            switch (e)
            {
                case 'n': text += '\n'; break;
                case 't': text += '\t'; break;
                case 'r': text += '\r'; break;
                case 'a': text += '\a'; break;
                case 'b': text += '\b'; break;
                case 'f': text += '\f'; break;
                case 'v': text += '\v'; break;
                case 'x':
                {
                    size_t used = 0;
                    // For \x41 stoi reads 41, sets used to 2 and gives 65, an "A". A single byte
                    // is appended, so UTF-8 written as several hex escapes comes together byte by
                    // byte.
                    text += static_cast<char>(std::stoi(s.substr(pos + 1, 2), &used, 16));
                    pos += used;
                    break;
                }
                case 'u':
                case 'U':
                {
                    const size_t digits = e == 'u' ? 4 : 8;
                    const auto code = static_cast<juce::juce_wchar>(std::stoul(s.substr(pos + 1, digits), nullptr, 16));
                    text += juce::String::charToString(code).toStdString();
                    pos += digits;
                    break;
                }
                default:
                    if (e >= '0' && e <= '7')
                    {
                        // Up to three octal digits, the first being e itself: \101 gives 1 * 64 +
                        // 0 * 8 + 1 = 65. The loop ends one behind the last digit, so pos goes
                        // back by one.
                        int value = 0, n = 0;
                        for (; n < 3 && at(pos) >= '0' && at(pos) <= '7'; ++n)
                            value = value * 8 + (s[pos++] - '0');
                        --pos;
                        text += static_cast<char>(value);
                    }
                    else
                        text += e; // \" \' \\ \?
            }
        }
        ++pos;
        return text;
    }

    void readLiterals()
    {
        // The text is dropped, but it has to be read with its escapes: otherwise the marker in
        // "translate(\"In a string\")" would be taken for a call.
        while (literalStartsHere())
        {
            readOneLiteral();
            skipSpaceAndComments();
        }
    }

    // "(" literal... ")" or "," after a marker word; anything else (a variable,
    // an expression) is not a literal argument.
    std::optional<juce::String> readLiteralArgument()
    {
        skipSpaceAndComments();
        if (at(pos) != '(')
            return std::nullopt;
        ++pos;
        skipSpaceAndComments();
        if (! literalStartsHere())
            return std::nullopt;
        std::string text;
        // The compiler joins adjacent literals into one string, across line breaks and comments,
        // so the table has to hold the joined text as its key.
        while (literalStartsHere())
        {
            text += readOneLiteral();
            skipSpaceAndComments();
        }
        // The comma lets translate("Member", "fallback") yield "Member". A "+" means that the
        // final text is put together at run time, so its first part alone is no key to look up.
        if (at(pos) != ')' && at(pos) != ',')
            return std::nullopt;
        // The bytes are UTF-8, as toStdString() delivered them in scanText(), and are decoded once
        // the whole text is joined.
        return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
    }
};

std::vector<MarkedTextScanner::Found> scanText(const juce::String& source)
{
    return MarkedTextScanner(source.toStdString()).scan();
}

juce::StringArray texts(const std::vector<MarkedTextScanner::Found>& found)
{
    juce::StringArray out;
    for (const auto& f : found)
        out.add(f.text);
    return out;
}

// The texts the interface translates entry by entry from the product's tables.
juce::StringArray tableTexts()
{
    using namespace NsVexlo;
    juce::StringArray out;
    out.addArray(kSectionNames);
    out.addArray(kModeNames);
    out.addArray(kNoiseReductionNames);
    for (const auto* table : { &kTabNames, &kButtonNames, &kKnobCaptions })
        for (const auto& text : *table)
            out.add(text);
    out.addArray({ kMenuButtonText, kConnectButtonText, kSendButtonText, kSaveButtonText, kLoadButtonText });
    // With false, texts made of spaces stay in the list and need an entry; only the empty ones go.
    out.removeEmptyStrings(false);
    return out;
}

// "M" and "m" (the scale captions) differ only in case, so the table, whose keys
// ignore case, cannot hold both; the scale button shows their Chinese itself.
const juce::StringArray kLocalisedByTheInterface { "M", "m" };

//==============================================================================
// A character has a real glyph when the face maps it to an outline of its own.
// JUCE's FreeType typeface never reports a missing character: it loads the
// face's glyph 0 (.notdef) for it, with that glyph's outline and advance. So a
// character is missing when it gets exactly what a character no face holds gets.
class GlyphCheck
{
public:
    explicit GlyphCheck(juce::Typeface::Ptr typeface) : face(std::move(typeface))
    {
        // Serves as the yardstick for hasGlyph(). The face must not be null, since shapeOf() uses
        // it straight away.
        notdef = shapeOf(0x10FFFD); // a private-use character of the last plane
    }

    bool hasGlyph(juce::juce_wchar c) const { return shapeOf(c) != notdef; }

    juce::String missingIn(const juce::String& text) const
    {
        juce::String missing;
        // Steps by whole characters, so one above FFFF counts once, and a character missing
        // several times is listed once.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (! hasGlyph(*p) && ! missing.containsChar(*p))
                missing << juce::String::charToString(*p);
        return missing;
    }

private:
    juce::Typeface::Ptr face;
    juce::String notdef;

    juce::String shapeOf(juce::juce_wchar c) const
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face->getGlyphPositions(juce::String::charToString(c), glyphs, offsets);
        // If the missing character itself gives no single glyph, notdef holds this same text and
        // the comparison still works.
        if (glyphs.size() != 1)
            return "no glyph";
        juce::Path outline;
        face->getOutlineForGlyph(glyphs[0], outline);
        // The offsets give the glyph's start and then its end, so offsets[1] is the advance. It is
        // needed beside the outline: a space has an empty outline, and its width is what can tell
        // it from another empty shape.
        return outline.toString() + "|" + juce::String(offsets[1], 6);
    }
};

juce::Typeface::Ptr productFace()
{
    juce::MemoryBlock data;
    // Loaded from the product's own file and not by name, so a font installed on the machine
    // cannot fill in for it. An unreadable file gives null, which the caller has to check.
    if (! NsVexlo::getAssetPath("font/chinese.ttf", false).loadFileAsData(data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

int occurrences(const juce::String& text, const juce::String& part)
{
    int n = 0;
    // The search goes on behind each hit, so hits do not overlap: in "%s of %s" it finds 0,
    // continues from 2, finds 6 and ends with a count of 2.
    for (int i = text.indexOf(part); i >= 0; i = text.indexOf(i + part.length(), part))
        ++n;
    return n;
}

struct Entry
{
    juce::String key, value;
    // Counted from 1; 0 marks a text that does not come from the file.
    int line;
};

// The file's entries as written, one per quoted line, with the table's escapes.
std::vector<Entry> readEntries(juce::StringArray* malformed)
{
    const auto unescape = [](const juce::String& t) {
        return t.replace("\\\"", "\"").replace("\\'", "'").replace("\\t", "\t").replace("\\r", "\r").replace("\\n", "\n");
    };
    // A quoted text ends at the first quote that no backslash escapes.
    const auto closingQuote = [](const juce::String& line, int from) {
        // from must be at least 1, because line[i - 1] is read. The callers pass 1 and 3, each
        // just behind an opening quote.
        for (int i = from; i < line.length(); ++i)
            if (line[i] == '"' && line[i - 1] != '\\')
                return i;
        return -1;
    };

    std::vector<Entry> entries;
    juce::StringArray lines;
    lines.addLines(translationFile().loadFileAsString());
    for (int n = 0; n < lines.size(); ++n)
    {
        const auto line = lines[n].trim();
        // Other lines, such as the language and country headers, are passed over and do not count
        // as malformed.
        if (! line.startsWithChar('"'))
            continue;
        const int keyEnd = closingQuote(line, 1);
        const auto rest = keyEnd < 0 ? juce::String() : line.substring(keyEnd + 1).trimStart();
        // For "On" = "Yes" keyEnd is 3, the search in the rest starts at 3, behind the opening
        // quote, and valueEnd is 6. Exactly one space must follow the equals sign. A key without a
        // closing quote leaves the rest empty and ends in the same -1.
        const int valueEnd = rest.startsWith("= \"") ? closingQuote(rest, 3) : -1;
        if (valueEnd < 0 || rest.substring(valueEnd + 1).trim().isNotEmpty())
        {
            // Reading goes on afterwards, so one run lists every bad line. The pointer must not be
            // null.
            malformed->add(juce::String(n + 1) + ": " + line);
            continue;
        }
        entries.push_back({ unescape(line.substring(1, keyEnd)), unescape(rest.substring(3, valueEnd)), n + 1 });
    }
    return entries;
}
} // namespace

TEST(TranslationFile, SourceScannerFindsMarkedLiteralsOnly)
{
    const auto found = texts(scanText(R"src(
        auto a = TRANS("Plain");
        auto b = juce::translate ( "Two"
                                   " parts" );      // joined
        auto c = translate(/* note */ "Say \"hi\"\n");
        auto d = mappings->translate("Member", "fallback");
        auto e = NEEDS_TRANS("In a table");
        auto f = translate(variable);               // not a literal
        auto g = translate("Start" + suffix);       // an expression
        auto h = notTRANS("Other");                 // another function
        // TRANS("In a comment")
        /* translate("In a block comment") */
        auto i = "translate(\"In a string\")";
        auto j = u8"Prefixed TRANS(\"no\")";
        auto k = TRANS(R"(Raw "quoted")");
        auto l = TRANS("\u4E2D\x41");
    )src"));
    // In the order of the source. "fallback" is absent because only the first argument counts as
    // the text to translate.
    const juce::StringArray expected { juce::String("Plain"), "Two parts", "Say \"hi\"\n", "Member", "In a table",
                                       "Raw \"quoted\"", juce::String::fromUTF8("中A") };
    EXPECT_EQ(found, expected);
}

TEST(TranslationFile, IsWellFormedChinese)
{
    juce::StringArray malformed;
    const auto entries = readEntries(&malformed);
    EXPECT_TRUE(malformed.isEmpty()) << malformed.joinIntoString("\n");
    // With no entries the loop below would pass without having checked anything.
    ASSERT_FALSE(entries.empty());

    const juce::LocalisedStrings table(translationFile(), true);
    EXPECT_EQ(table.getLanguageName(), "Chinese");
    EXPECT_TRUE(table.getCountryCodes().contains("cn"));
    // The table keeps one entry per key ignoring case: two such keys would
    // silently keep only the last.
    EXPECT_EQ(table.getMappings().size(), static_cast<int>(entries.size()));

    for (const auto& e : entries)
    {
        SCOPED_TRACE(juce::String(e.line) + ": " + e.key);
        // translate() returns the key itself when there is no entry, so this shows that the table
        // took the line in and that both readers resolve the escapes alike.
        EXPECT_EQ(table.translate(e.key), e.value);
        EXPECT_NE(e.value.trim(), "");
        // Texts the code extends or formats keep their ends and placeholders.
        EXPECT_EQ(e.key.endsWith(".."), e.value.endsWith(".."));
        // Comparing two yes-or-no answers catches both an ending that the translation lost and one
        // that it added.
        EXPECT_EQ(e.key.endsWith("%"), e.value.endsWith("%"));
        for (const char* placeholder : { "%s", "%d", "\n" })
            EXPECT_EQ(occurrences(e.key, placeholder), occurrences(e.value, placeholder)) << placeholder;
        // Tells whether a text has outer spaces, not how many or at which end.
        EXPECT_EQ(e.key != e.key.trim(), e.value != e.value.trim());
    }
}

TEST(TranslationFile, EveryTextTheCodePassesHasAnEntry)
{
    const juce::LocalisedStrings table(translationFile(), true);
    juce::StringArray missing;
    // The table lookup ignores case, while the list of exceptions is compared exactly. The place
    // is part of the message, so a text lacking an entry in two files is listed for both.
    const auto check = [&](const juce::String& text, const juce::String& where) {
        if (! table.getMappings().containsKey(text) && ! kLocalisedByTheInterface.contains(text))
            missing.addIfNotAlreadyThere("\"" + text + "\" (" + where + ")");
    };

    int scannedFiles = 0;
    // The tests' own folder is not among these, so the sample calls in the scanner test are not
    // looked up.
    for (const char* folder : { "device", "interface", "shell" })
        for (const auto& file : sourceFolder().getChildFile(folder).findChildFiles(juce::File::findFiles, true, "*.cpp;*.h"))
        {
            ++scannedFiles;
            for (const auto& found : scanText(file.loadFileAsString()))
                check(found.text, file.getRelativePathFrom(sourceFolder()) + ":" + juce::String(found.line));
        }
    for (const auto& text : tableTexts())
        check(text, "product tables");

    // A wrong source path yields no files and so no missing texts; this keeps such a run from
    // passing.
    EXPECT_GT(scannedFiles, 10);
    EXPECT_TRUE(missing.isEmpty()) << "no translation for:\n" << missing.joinIntoString("\n");
}

TEST(TranslationFile, ProductFontHasAGlyphForEveryCharacter)
{
    const auto face = productFace();
    // Fatal, because GlyphCheck uses the face in its constructor.
    ASSERT_NE(face, nullptr);
    const GlyphCheck glyphs(face);
    // The check itself: present characters pass, characters the face lacks fail.
    for (juce::juce_wchar present : { juce::juce_wchar('A'), juce::juce_wchar(' '), juce::juce_wchar(0x4E2D),
                                      juce::juce_wchar(0xFF01) })
        EXPECT_TRUE(glyphs.hasGlyph(present)) << static_cast<int>(present);
    // The second one lies above FFFF, so a character outside the basic plane is tried as well.
    for (juce::juce_wchar absent : { juce::juce_wchar(0x0905), juce::juce_wchar(0x1F600) })
        EXPECT_FALSE(glyphs.hasGlyph(absent)) << static_cast<int>(absent);

    // Filled but not judged here; IsWellFormedChinese is the test that reports malformed lines.
    juce::StringArray malformed;
    juce::StringArray missing;
    auto shown = readEntries(&malformed);
    // Texts the interface shows in the product font without the table.
    for (const char* text : { "中文", "大", "小" })
        shown.push_back({ juce::String::fromUTF8(text), juce::String::fromUTF8(text), 0 });
    // Keys are checked along with values, so the font has to cover the original texts as well as
    // their translations.
    for (const auto& e : shown)
        for (const auto& text : { e.key, e.value })
            if (const auto lacking = glyphs.missingIn(text); lacking.isNotEmpty())
                missing.add(text + ": " + lacking);
    EXPECT_TRUE(missing.isEmpty()) << missing.joinIntoString("\n");
}
