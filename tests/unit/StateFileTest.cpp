/*
 * Tests what a stored settings file has to pass before its XML is parsed, and what a start makes
 * of one that does not pass. The plain tests hand strings to the checks and readers, without any
 * store. The tests on the fixture write Vexlo.conf into a temporary settings folder, open it
 * through AppSettings or Host and then look at the state, the files set aside and the messages
 * shown. Messages are posted and come through global view hooks, so a test lets the message loop
 * run before it counts them.
 */
#include "device/AssetLocation.h"
#include "device/Host.h"
#include "device/StateFile.h"
#include "device/ViewHooks.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

namespace
{
// One root with no text in it: deep(2) is two opening tags followed by two closing ones. An
// element put around it adds a level of its own, which the callers have to count.
juce::String deep(int depth)
{
    return juce::String::repeatedString("<a>", depth) + juce::String::repeatedString("</a>", depth);
}

// The same nesting as the value of an attribute.
juce::String escapedDeep(int depth)
{
    // In the file this is the text of one attribute, so the file itself stays flat. The levels
    // appear only when the value is unescaped and parsed as XML in its own right.
    return juce::String::repeatedString("&lt;a&gt;", depth) + juce::String::repeatedString("&lt;/a&gt;", depth);
}

class StoreFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        viewHooks() = {};
        viewHooks().showMessage = [this](const juce::String&, const juce::String& m) { messages.add(m); };
    }
    // The hook holds a pointer to this fixture. Left in place, a message after the test would
    // write to a destroyed list.
    void TearDown() override { viewHooks() = {}; }

    juce::File store() const { return settings.folder().getChildFile("Vexlo.conf"); }

    juce::Array<juce::File> kept() const
    {
        return settings.folder().findChildFiles(juce::File::findFiles, false, "Vexlo.conf.unreadable-*");
    }

    // Lets the message posted at the opening of the store arrive.
    void settle() const { vexlo::test::runLoopUntil([] { return false; }, 50); }

    // With nothing stored the merge answers with the preset, so tests compare a start with the
    // merged form of the preset and not with the raw asset.
    static juce::ValueTree presetState()
    {
        return mergeStoredState(juce::ValueTree::fromXml(readAssetAsString("Vexlo/preset/preset.xml", false)), nullptr);
    }

    vexlo::test::TemporarySettingsFolder settings;
    juce::StringArray messages;
};
} // namespace

TEST(StateFiles, OnlyPlainXmlReachesTheParser)
{
    struct Case
    {
        const char* text;
        bool plain; // within three levels
    };
    // The first text gathers what has to pass: a declaration, blank lines, both kinds of quotes,
    // named and numbered references, an empty value, attributes over several lines, a comment with
    // markup in it and a space before the end of a closing tag.
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\n<a v=\"1\">\n  <b x='&gt; &amp;&#10;&#x41;' y=\"\"\n     z=\"2\"/>"
          "<!-- <not> an element --><c></c ></a>\n",
          true },
        { "<a><b><c/></b></a>", true },
        { "<a><b><c><d/></c></b></a>", false }, // four deep
        { "<a/><b/>", false },                  // two roots
        { "<a><b></a></b>", false },
        { "<a><b>", false },
        { "<a>text<b><c/></b></a>", false },
        { "<a><![CDATA[x]]></a>", false },
        { "<!DOCTYPE a [<!ENTITY e \"<b><b><b><b>\">]><a x=\"&e;\"/>", false },
        { "<a x=\"&e;\"/>", false },
        { "<a x=\"&#0;\"/>", false },
        { "<a x=\"<\"/>", false },
        { "<a x=1/>", false },
        { "<a x=\"1\"y=\"2\"/>", false },
        { "< a/>", false },
        { "<a><!-- unterminated </a>", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainXml(c.text, 3), c.plain) << c.text;

    // The r around it counts too: 31 + 1 = 32 levels pass and 32 + 1 = 33 do not, so these two
    // lines pin kMaxStateFileDepth to 32.
    EXPECT_TRUE(isPlainXml("<r>" + deep(31) + "</r>", kMaxStateFileDepth));
    EXPECT_FALSE(isPlainXml("<r>" + deep(32) + "</r>", kMaxStateFileDepth));
    EXPECT_FALSE(isPlainXml(deep(50000), kMaxStateFileDepth));
}

TEST(StateFiles, NothingNestedTooDeepReachesTheParserWhateverTheMarkup)
{
    struct Case
    {
        juce::String text;
        bool within; // three levels
    };
    // Only depth counts here, so loose text, two roots and wrong end names pass, unlike in
    // isPlainXml. The texts with hidden ends show why a counter must skip values, comments, CDATA
    // and processing instructions: in the comment case d is on level 4, but taking the two ends in
    // the comment as real would put it on level 3 or less.
    const Case cases[] = {
        { "<a>text<b x='&gt;'><c/></b> more</a>", true },
        { "not xml at all < > &", true },
        { "<a><b><c></c></b></a><a><b><c/></b></a>", true },
        { "<a><b><c><d/></c></b></a>", false },
        { "<a><b><c><d>", false },                               // never closed
        { "<a><b c='/>'><c><d/></c></b></a>", false },           // "/>" inside a value ends nothing
        { "<a><!-- </a></a> --><b><c><d/></c></b></a>", false }, // nor inside a comment
        { "<a><![CDATA[</a></a>]]><b><c><d/></c></b></a>", false },
        { "<a><?pi </a></a> ?><b><c><d/></c></b></a>", false },
        { "<a></b></c><b><c/></b></a>", true }, // every "</" ends one element, whatever its name
        { "<!DOCTYPE a [<!ENTITY e \"<b><b><b><b>\">]><a>&e;</a>", false },
        { "&lt;a&gt;&lt;a&gt;&lt;a&gt;&lt;a&gt;", true }, // text, not markup
    };
    for (const auto& c : cases)
        EXPECT_EQ(isWithinXmlLimits(c.text, 3), c.within) << c.text;
    EXPECT_FALSE(isWithinXmlLimits(juce::String::repeatedString("<a>", 50000), kMaxStateFileDepth));

    // The tree reader falls back to the framework only within the limits.
    EXPECT_FALSE(readTreeFromXml(deep(50000)).isValid());
    // Text beside elements rules out the quick reader, so here it is the limit and not the syntax
    // that stops the framework's parser.
    EXPECT_FALSE(readTreeFromXml("<r>text" + deep(50000) + "</r>").isValid());
    EXPECT_TRUE(readTreeFromXml("<r>text" + deep(30) + "</r>").isValid());
}

// Same type, properties in the same order with the same text, same children.
bool sameTree(const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Two invalid trees count as the same: both have an empty type, no properties and no children.
    // That covers the texts neither reader can use.
    if (a.isValid() != b.isValid() || a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties()
        || a.getNumChildren() != b.getNumChildren())
        return false;
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName(i);
        // Names are compared by position, so another order fails. Both values must be strings, or
        // a value turned into a number by one reader would pass on its text.
        if (name != b.getPropertyName(i) || ! a[name].isString() || ! b[name].isString()
            || a[name].toString() != b[name].toString())
            return false;
    }
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (! sameTree(a.getChild(i), b.getChild(i)))
            return false;
    return true;
}

TEST(StateFiles, QuickReaderMakesTheFrameworksTree)
{
    const auto preset = readAssetAsString("Vexlo/preset/preset.xml", false);
    // Without the asset the next statement would call toString on a null element, since an invalid
    // tree has no XML.
    ASSERT_GT(preset.length(), 10000);
    const auto stored = juce::ValueTree::fromXml(preset).createXml()->toString(
        juce::XmlElement::TextFormat().singleLine().withoutHeader());

    struct Case
    {
        juce::String text;
        bool quick; // read without the framework's parser
    };
    const Case cases[] = {
        { preset, true },
        { stored, true },
        { juce::CharPointer_UTF8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><r a = 'x&amp;&lt;&gt;&quot;&apos;y'"
                                 " b=\"&#233;&#x1F600;\xc3\xa9\" c=''><s/><!-- --><t u=\"1\"></t><?pi x?></r>\n"),
          true },
        { "<r a=\"1\" a=\"2\"/>", false },               // the framework keeps both
        { "<r base64:a=\"AAAA\"/>", false },              // the framework decodes it
        { "<!-- <?xml ?> --><r/>", true },
        { "<!--><r/><!-- -->", false },                    // one comment to the end
        { "<r a=\"&AMP;\"/>", false },
        { "<r>text</r>", false },
        { "", false },
        { "not xml", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text.substring(0, 80).toStdString());
        const auto framework = juce::ValueTree::fromXml(c.text);
        EXPECT_EQ(readPlainXmlTree(c.text, kMaxStateFileDepth).isValid(), c.quick);
        EXPECT_TRUE(sameTree(readTreeFromXml(c.text), framework));
    }
    EXPECT_TRUE(readTreeFromXml(preset).isEquivalentTo(juce::ValueTree::fromXml(preset)));
}

TEST_F(StoreFiles, UnreadableStoreIsKeptAsideAndTheUserToldOnce)
{
    // A store as the application writes it, to spoil in several ways.
    {
        AppSettings written;
        auto xml = presetState().createXml();
        written.store()->setValue("state", xml.get());
        ASSERT_TRUE(written.store()->saveIfNeeded());
    }
    const auto good = store().loadFileAsString();
    ASSERT_GT(good.length(), 10000);

    struct Case
    {
        const char* what;
        juce::String content;
    };
    // In the last case r around kMaxStateFileDepth levels is one level too many, the least that
    // must be refused, and the empty state has no levels of its own.
    const Case cases[] = {
        { "truncated", good.substring(0, good.length() / 2) },
        { "garbled", "\x01\x02 not a store" },
        { "nested 50,000 deep", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"state\">" + deep(50000)
                                    + "</VALUE></PROPERTIES>" },
        // The framework's store reader crashes on text followed by an element with children.
        { "text among the elements", "<PROPERTIES><VALUE name=\"state\"><a>x<b><c/></b></a></VALUE></PROPERTIES>" },
        // A flat store whose state is an escaped value 50,000 deep, read on the start-up thread.
        { "escaped state nested 50,000 deep",
          "<PROPERTIES><VALUE name=\"state\" val=\"" + escapedDeep(50000) + "\"/></PROPERTIES>" },
        // Any other value is parsed again by the framework's save at quit.
        { "escaped other value nested deep",
          "<PROPERTIES><VALUE name=\"state\" val=\"\"/><VALUE name=\"other\" val=\"&lt;r&gt;"
              + escapedDeep(kMaxStateFileDepth) + "&lt;/r&gt;\"/></PROPERTIES>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& f : kept())
            f.deleteFile();
        messages.clear();
        ASSERT_TRUE(store().replaceWithText(c.content));

        {
            Host host;
            EXPECT_TRUE(host.getState().isEquivalentTo(presetState()));
            settle();
            const auto keptFiles = kept();
            ASSERT_EQ(keptFiles.size(), 1);
            EXPECT_EQ(keptFiles[0].loadFileAsString(), c.content);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].startsWith("WARNING: ")) << messages[0];
            EXPECT_TRUE(messages[0].contains(keptFiles[0].getFullPathName())) << messages[0];
            host.saveState();
        }

        // The next start reads what the last one stored and says nothing.
        Host again;
        // The list is not cleared between the two starts: a second message, even a late one, would
        // make the count 2.
        settle();
        EXPECT_TRUE(again.getState().isEquivalentTo(presetState()));
        EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(kept().size(), 1);
        EXPECT_EQ(kept()[0].loadFileAsString(), c.content);
    }
}

TEST_F(StoreFiles, ValuesWithinTheLimitsKeepTheStore)
{
    {
        AppSettings written;
        auto xml = presetState().createXml();
        written.store()->setValue("state", xml.get());
        written.store()->setValue("text", "a < b & c");
        // The framework writes a value that parses as XML as elements inside PROPERTIES and VALUE.
        // That makes 2 + 1 for r + 29 = 32 levels in the file, exactly the limit.
        written.store()->setValue("markup", "<r x=\"1\">" + deep(kMaxStateFileDepth - 3) + "</r>");
        ASSERT_TRUE(written.store()->saveIfNeeded());
    }
    {
        Host host;
        EXPECT_TRUE(host.getState().isEquivalentTo(presetState()));
        EXPECT_EQ(host.getSettings().store()->getValue("text"), "a < b & c");
        host.saveState();
    }
    settle();
    EXPECT_TRUE(kept().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(StoreFiles, StaleTemporariesOfAnInterruptedSaveAreRemoved)
{
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours(1);
    const auto make = [this](const char* name, juce::Time modified) {
        const auto f = settings.folder().getChildFile(name);
        EXPECT_TRUE(f.replaceWithText("partial store"));
        EXPECT_TRUE(f.setLastModificationTime(modified));
        return f;
    };
    // A temporary goes only if its name is the store's with hexadecimal digits after _temp and it
    // is old. Each of the other three misses one of these: the first is new, notes is not
    // hexadecimal, and the last belongs to another name.
    const auto stale = make("Vexlo_temp1a2b3c4d.conf", hourAgo);
    const auto fresh = make("Vexlo_temp5e6f.conf", juce::Time::getCurrentTime()); // a save under way
    const auto other = make("Vexlo_tempnotes.conf", hourAgo);
    const auto foreign = make("Other_temp1234.conf", hourAgo);

    AppSettings settingsStore;
    // The store is opened by store() and not by the constructor, so the clearing happens here.
    ASSERT_NE(settingsStore.store(), nullptr);
    EXPECT_FALSE(stale.exists());
    EXPECT_TRUE(fresh.exists());
    EXPECT_TRUE(other.exists());
    EXPECT_TRUE(foreign.exists());
    settle();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(StoreFiles, OpeningTheStoreWritesItWhereTheFrameworkWould)
{
    // Nothing stored yet: the framework's empty store is written.
    {
        AppSettings first;
        EXPECT_EQ(first.store(), first.getCommonSettings(false));
        ASSERT_TRUE(store().existsAsFile());
        EXPECT_NE(juce::parseXMLIfTagMatches(store(), "PROPERTIES"), nullptr);
        auto xml = presetState().createXml();
        first.store()->setValue("state", xml.get());
        ASSERT_TRUE(first.store()->saveIfNeeded());
    }

    // A store as the framework wrote it is written again unchanged, through a new file.
    const auto bytes = store().loadFileAsString();
    // Equal bytes cannot tell whether the file was written again. A new file put in its place has
    // another identifier.
    const auto identifier = store().getFileIdentifier();
    {
        AppSettings again;
        EXPECT_EQ(again.store(), again.getCommonSettings(false));
        EXPECT_EQ(store().loadFileAsString(), bytes);
        EXPECT_NE(store().getFileIdentifier(), identifier);
        EXPECT_TRUE(juce::ValueTree::fromXml(*again.store()->getXmlValue("state")).isEquivalentTo(presetState()));
    }

    // Where the common store cannot be written, the user's takes its place.
    const auto blocker = settings.folder().getChildFile("a file");
    // A folder cannot be made below a file, so the store at this path cannot be written, whoever
    // runs the test.
    ASSERT_TRUE(blocker.replaceWithText("not a folder"));
    AppSettings::setFolderOverride(blocker.getChildFile("store"));
    {
        AppSettings blocked;
        EXPECT_EQ(blocked.store(), blocked.getUserSettings());
        EXPECT_NE(blocked.store(), blocked.getCommonSettings(false));
    }
    AppSettings::setFolderOverride(settings.folder());
    settle();
    EXPECT_TRUE(messages.isEmpty());
}
