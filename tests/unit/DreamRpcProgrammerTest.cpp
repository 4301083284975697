/*
 * Checks the programmer object that sits on top of a device: how it reads its range table when
 * created, and how its range, record and entry commands are encoded and their replies decoded.
 * Helpers build the card's tables byte by byte, the fixture queues them as replies on fake pipes,
 * and the tests compare the logged frames with expected 16-bit words. The programmer and its
 * ranges share one device, so a failed transfer ends them all. Entry commands work on the list
 * that refreshEntries loaded last, so that call has to come first.
 */
#include "device/DreamRpc/DreamRpcCore.h"
#include "support/FakeUsb.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vexlo::test;
using Programmer = DreamRpc::DreamProgrammer;
using Words = std::vector<std::uint16_t>;

namespace
{
// Stores the low byte first, as the card does: 0x1234 becomes 34 12.
void putWord(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// start and length are in units of 65536. The range objects report them multiplied out, so a start
// of 16 reads back as 1048576.
struct RangeRow
{
    std::uint16_t start, length, attribute;
    const char* name; // up to 12 characters
};

// A range table as the card sends it in the 0x1000 reply's data.
Bytes rangeTable(std::uint16_t blockWords, std::uint16_t format, const std::vector<RangeRow>& rows,
                 int countOverride = -1)
{
    // The header is four words: block size, record count, format and a zero. Records follow
    // without gaps, 24 bytes each in format 1 and 16 in format 0. countOverride makes the header
    // claim a count that differs from the rows; -1 keeps the true one.
    Bytes d;
    putWord(d, blockWords);
    putWord(d, static_cast<std::uint16_t>(countOverride >= 0 ? countOverride : static_cast<int>(rows.size())));
    putWord(d, format);
    putWord(d, 0);
    for (const auto& r : rows)
    {
        putWord(d, r.start);
        putWord(d, r.length);
        if (format == 1)
        {
            // The attribute exists only in format 1, followed by 6 filler bytes. Their value is
            // not zero, so a reader using a wrong offset would pick up visible rubbish in the
            // attribute or the name.
            putWord(d, r.attribute);
            d.insert(d.end(), 6, 0xEE);
        }
        // Shorter names are padded with zeros, but a name of 12 characters fills the field and has
        // no terminator, so the reader has to add one.
        Bytes name(12, 0);
        std::memcpy(name.data(), r.name, std::min<std::size_t>(12, std::strlen(r.name)));
        d.insert(d.end(), name.begin(), name.end());
    }
    return d;
}

// The command number and payload words of a logged request frame.
std::uint16_t commandOf(const Bytes& frame) { return wordsOf(frame, 8)[0]; }
// The payload starts after the 16-byte frame header. A command without arguments gives an empty
// list.
Words payloadOf(const Bytes& frame) { return wordsOf(frame, 16); }

struct DreamRpcProgrammerTest : ::testing::Test
{
    std::shared_ptr<FakeUsbPipes> pipes = std::make_shared<FakeUsbPipes>();
    DreamRpcCore::UsbDevice_Core* device = openFakeDevice(pipes);
    Programmer* programmer = nullptr;

    // Runs even when an ASSERT ends the test early. The programmer is released before the device
    // it was created on.
    ~DreamRpcProgrammerTest() override
    {
        if (programmer != nullptr)
            programmer->release();
        device->release();
    }

    Programmer* create(const Bytes& tableReply)
    {
        // Creation makes two requests, 0x0F01 and then 0x1000, so the table has to be the second
        // reply. Replies left over from an earlier step are discarded.
        pipes->replies = { shortReply(0, {}), tableReply };
        return DreamRpcCore::DreamProgrammer_Core::create(device);
    }

    // A programmer with block size 4 and one range, logs cleared.
    void makeProgrammer()
    {
        // Returns nothing because ASSERT_NE can be used only in a void function. The two creation
        // frames are cleared from the log, so that writes[0] is the test's own first command.
        programmer = create(longReplyBytes(1, rangeTable(4, 1, { { 1, 1, 0, "main" } })));
        ASSERT_NE(programmer, nullptr);
        pipes->writes.clear();
    }

    // An entry list with these (key, name or null, value, value2) rows.
    Bytes entryList(const std::vector<std::tuple<std::uint16_t, const char*, std::uint32_t, std::uint16_t>>& rows)
    {
        // Two header words, the row count and the record length of 8 words, come first, then the
        // records and then all names. A record holds key, name offset, value with its low word
        // first, value2 and three zero words.
        Bytes d;
        putWord(d, static_cast<std::uint16_t>(rows.size()));
        putWord(d, 8);
        Bytes names;
        // Name offsets count words from the start of the data, header included. With two rows the
        // names begin at 2 + 8 * 2 = 18.
        const std::size_t namesStartWords = 2 + 8 * rows.size();
        for (const auto& [key, name, value, value2] : rows)
        {
            putWord(d, key);
            // Offset 0 stands for no name; it cannot clash with a real one, since the header is
            // there. Halving the byte count is exact because names is kept at an even length.
            putWord(d, name == nullptr ? 0 : static_cast<std::uint16_t>(namesStartWords + names.size() / 2));
            putWord(d, static_cast<std::uint16_t>(value & 0xFFFF));
            putWord(d, static_cast<std::uint16_t>(value >> 16));
            putWord(d, value2);
            d.insert(d.end(), 6, 0);
            if (name != nullptr)
            {
                // Copies the terminator as well: "Gain" takes 5 bytes and one more of padding, so
                // the next name starts on a word boundary.
                names.insert(names.end(), name, name + std::strlen(name) + 1);
                if (names.size() % 2 != 0)
                    names.push_back(0);
            }
        }
        d.insert(d.end(), names.begin(), names.end());
        return d;
    }

    void loadEntries()
    {
        // Entry 0 has a name and a value whose two halves differ, which makes swapped words
        // visible. Entry 1 has no name. The log is cleared afterwards for the test's own commands.
        pipes->replies = { longReplyBytes(1, entryList({ { 0x11, "Gain", 0x00020001, 7 }, { 0x22, nullptr, 5, 0 } })) };
        ASSERT_EQ(programmer->refreshEntries(), 2u);
        pipes->writes.clear();
    }
};
} // namespace

TEST_F(DreamRpcProgrammerTest, ReadsTheRangeTableInBothFormats)
{
    programmer = create(longReplyBytes(1, rangeTable(256, 1, { { 16, 4, 3, "ABCDEFGHIJKL" }, { 0, 1, 9, "boot" } })));
    ASSERT_NE(programmer, nullptr);

    ASSERT_EQ(pipes->writes.size(), 2u);
    EXPECT_EQ(commandOf(pipes->writes[0]), 0x0F01);
    // 0x0F01 has to be accepted before the table is requested, and it carries no arguments.
    EXPECT_TRUE(payloadOf(pipes->writes[0]).empty());
    EXPECT_EQ(commandOf(pipes->writes[1]), 0x1000);
    EXPECT_EQ(payloadOf(pipes->writes[1]), Words({ 1 }));

    EXPECT_EQ(programmer->blockSize(), 256u);
    ASSERT_EQ(programmer->rangeCount(), 2u);
    auto* first = programmer->range(0);
    EXPECT_EQ(first->start(), 16u * 65536u);
    EXPECT_EQ(first->length(), 4u * 65536u);
    EXPECT_EQ(first->attribute(), 3u);
    EXPECT_STREQ(first->name(), "ABCDEFGHIJKL"); // 12 characters, terminated here
    EXPECT_EQ(first->blockSize(), 256u);
    EXPECT_STREQ(programmer->range(1)->name(), "boot");
    // An index outside the table, negative ones included, gives null instead of a range.
    EXPECT_EQ(programmer->range(2), nullptr);
    EXPECT_EQ(programmer->range(-1), nullptr);
    // The pointer is about to be replaced and the destructor releases only the last programmer, so
    // the first one is released here.
    programmer->release();

    // Format 0: 16-byte records without an attribute.
    programmer = create(longReplyBytes(1, rangeTable(64, 0, { { 2, 3, 0, "data" } })));
    ASSERT_NE(programmer, nullptr);
    ASSERT_EQ(programmer->rangeCount(), 1u);
    EXPECT_EQ(programmer->range(0)->start(), 2u * 65536u);
    // Format 0 has no attribute field, so 0 is reported in its place.
    EXPECT_EQ(programmer->range(0)->attribute(), 0u);
    EXPECT_STREQ(programmer->range(0)->name(), "data");
}

TEST_F(DreamRpcProgrammerTest, RangeTableSizeMustMatchItsHeader)
{
    const Bytes good = rangeTable(256, 1, { { 1, 1, 0, "a" }, { 2, 1, 0, "b" } });
    // 8 header bytes plus 2 records of 24.
    ASSERT_EQ(good.size(), 56u);
    struct Case
    {
        const char* what;
        Bytes reply;
        bool made;
    };
    // The size has to match the header exactly, so two bytes too many are refused just like two
    // too few. Byte 4 is the low half of the format word. A table with a count of 0 is valid and
    // consists of its 8 header bytes.
    const Case cases[] = {
        { "56 bytes", longReplyBytes(1, good), true },
        { "54 bytes", longReplyBytes(1, Bytes(good.begin(), good.end() - 2)), false },
        { "58 bytes", longReplyBytes(1, [&] { Bytes b = good; b.resize(58); return b; }()), false },
        { "format 0 sizes for a format 1 header", longReplyBytes(1, rangeTable(256, 0, { { 1, 1, 0, "a" } }, 2)), false },
        { "unknown format", longReplyBytes(1, [&] { Bytes b = good; b[4] = 2; return b; }()), false },
        { "no data", longReply(1, {}), false },
        { "header cut short", longReplyBytes(1, Bytes(good.begin(), good.begin() + 6)), false },
        { "no ranges", longReplyBytes(1, rangeTable(256, 1, {})), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Programmer* p = create(c.reply);
        EXPECT_EQ(p != nullptr, c.made);
        if (p != nullptr)
            p->release();
    }

    // The table request itself failing.
    pipes->replies = { shortReply(0, {}) };
    EXPECT_EQ(DreamRpcCore::DreamProgrammer_Core::create(device), nullptr);
    EXPECT_EQ(DreamRpcCore::DreamProgrammer_Core::create(nullptr), nullptr);
}

TEST_F(DreamRpcProgrammerTest, RangeCommandsSendTheirArguments)
{
    makeProgrammer();
    auto* range = programmer->range(0);
    // One reply for each of the four commands. The bulk write needs just one as well, however many
    // chunks it sends.
    pipes->replies = { shortReply(0, {}), shortReply(0, {}), shortReply(0, {}), shortReply(0, {}) };

    EXPECT_TRUE(range->select(0x12345678));
    EXPECT_TRUE(range->command1002());
    EXPECT_TRUE(range->command1004());
    const std::uint16_t blocks[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    EXPECT_TRUE(range->write(blocks, 4, 2));

    // Three plain frames, then the frame of the write and its two chunks.
    ASSERT_EQ(pipes->writes.size(), 6u);
    EXPECT_EQ(commandOf(pipes->writes[0]), 0x1001);
    // select sends the low word first, unlike query1006 and the records, which put the high word
    // first.
    EXPECT_EQ(payloadOf(pipes->writes[0]), Words({ 0x5678, 0x1234 }));
    EXPECT_EQ(commandOf(pipes->writes[1]), 0x1002);
    EXPECT_EQ(commandOf(pipes->writes[2]), 0x1004);
    EXPECT_EQ(commandOf(pipes->writes[3]), 0x1003);
    // The size goes out in bytes: 4 words make 8. Together with the count of 2 this covers all
    // eight words of blocks.
    EXPECT_EQ(wordsOf(pipes->writes[3], 4)[0], 8);  // chunk bytes
    EXPECT_EQ(wordsOf(pipes->writes[3], 4)[1], 2);  // chunks
    EXPECT_EQ(wordsOf(pipes->writes[4]), Words({ 1, 2, 3, 4 }));
    EXPECT_EQ(wordsOf(pipes->writes[5]), Words({ 5, 6, 7, 8 }));

    // A block size other than the card's sends nothing.
    const int touched = pipes->touched();
    // 2 blocks of 4 and 4 blocks of 2 hold the same eight words, so it is the block size alone
    // that is refused, before any pipe is used.
    EXPECT_FALSE(range->write(blocks, 2, 4));
    EXPECT_EQ(pipes->touched(), touched);
}

TEST_F(DreamRpcProgrammerTest, DataQueriesFollowTheStatus)
{
    makeProgrammer();
    auto* range = programmer->range(0);
    struct Case
    {
        const char* what;
        Bytes reply;
        bool result;
        std::uint16_t first, second;
    };
    // Status 0 means success without new data, so the 9, 9 in that reply must be ignored. Status 1
    // has to bring exactly two words. In every failing case the caller's values stay as they were.
    const Case cases[] = {
        { "status 0 leaves the pair", shortReply(0, { 9, 9 }), true, 0xA, 0xB },
        { "status 1 copies the pair", shortReply(1, { 0x31, 0x32 }), true, 0x31, 0x32 },
        { "status 1 with 3 words", shortReply(1, { 1, 2, 3 }), false, 0xA, 0xB },
        { "status 2", shortReply(2, { 1, 2 }), false, 0xA, 0xB },
        { "no reply", Bytes {}, false, 0xA, 0xB },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        pipes->writes.clear();
        pipes->replies.clear();
        if (! c.reply.empty())
            pipes->replies.push_back(c.reply);
        // Set anew for each row, because the pair is input as well as output: its old values are
        // the payload checked below.
        std::uint16_t first = 0xA, second = 0xB;
        EXPECT_EQ(range->query1005(first, second), c.result);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        ASSERT_FALSE(pipes->writes.empty());
        EXPECT_EQ(commandOf(pipes->writes[0]), 0x1005);
        EXPECT_EQ(payloadOf(pipes->writes[0]), Words({ 0xA, 0xB }));
    }
}

TEST_F(DreamRpcProgrammerTest, QueryWithValueAndRecordReadUseHighWordFirst)
{
    makeProgrammer();
    auto* range = programmer->range(0);

    pipes->replies = { shortReply(1, { 4, 5, 0xDEAD, 0xBEEF }) };
    std::uint16_t first = 1, second = 2;
    // Two different halves show the order: 3 is sent before 4. In the same way the reply's 0xDEAD,
    // 0xBEEF has to become 0xDEADBEEF and not 0xBEEFDEAD.
    std::uint32_t value = 0x00030004;
    ASSERT_TRUE(range->query1006(first, second, value));
    EXPECT_EQ(payloadOf(pipes->writes[0]), Words({ 1, 2, 3, 4 }));
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(value, 0xDEADBEEFu);

    Programmer::DataRecord record;
    record.a = 0x0A;
    record.b = 0x0B;
    record.c = 0x11112222;
    for (int i = 0; i < 64; ++i)
        record.data[i] = static_cast<std::uint8_t>(i);
    // Four words for the leading fields, the 32-bit one with its high word first, then 32 words
    // for the 64 data bytes. Both bytes of a data word are equal; the last is 0x0101 * 32 =
    // 0x2020, so byte 63 reads 0x20.
    Words reply = { 0x1A, 0x1B, 0x3333, 0x4444 };
    for (int i = 0; i < 32; ++i)
        reply.push_back(static_cast<std::uint16_t>(0x0101 * (i + 1)));
    pipes->writes.clear();
    pipes->replies = { longReply(1, reply) };
    ASSERT_TRUE(programmer->readRecord1007(7, record));

    const Words sent = payloadOf(pipes->writes[0]);
    // The index takes one word and the record 36, so 37 words or 74 bytes.
    ASSERT_EQ(sent.size(), 37u); // 74 bytes
    EXPECT_EQ(commandOf(pipes->writes[0]), 0x1007);
    // The sixth word holds data bytes 0 and 1: values 00 and 01 with the low byte first read as
    // 0x0100.
    EXPECT_EQ(Words(sent.begin(), sent.begin() + 6), Words({ 7, 0x0A, 0x0B, 0x1111, 0x2222, 0x0100 }));
    EXPECT_EQ(record.a, 0x1A);
    EXPECT_EQ(record.b, 0x1B);
    EXPECT_EQ(record.c, 0x33334444u);
    EXPECT_EQ(record.data[0], 0x01);
    EXPECT_EQ(record.data[63], 0x20);

    // The record travels as 36 words exactly; anything else is refused.
    pipes->replies = { longReply(1, Words(35, 0)) };
    EXPECT_FALSE(programmer->readRecord1007(7, record));
    EXPECT_EQ(record.a, 0x1A);
    // An index of 0x10000 does not fit the single word it is sent in.
    EXPECT_FALSE(programmer->readRecord1007(0x10000, record));
}

TEST_F(DreamRpcProgrammerTest, EntryListIsReadFromTheReply)
{
    makeProgrammer();
    pipes->replies = { longReplyBytes(1, entryList({ { 0x11, "Gain", 0x00020001, 7 }, { 0x22, nullptr, 5, 0 } })) };
    ASSERT_EQ(programmer->refreshEntries(), 2u);
    EXPECT_EQ(commandOf(pipes->writes[0]), 0x1008);
    EXPECT_EQ(payloadOf(pipes->writes[0]), Words({ 0x0100, 0x1000, 0xFFFF }));

    const auto* e = programmer->entry(0);
    EXPECT_EQ(e->key, 0x11u);
    EXPECT_STREQ(e->name, "Gain");
    EXPECT_EQ(e->value, 0x00020001u);
    EXPECT_EQ(e->value2, 7);
    // Its name offset was 0, which is reported as null and not as an empty string.
    EXPECT_EQ(programmer->entry(1)->name, nullptr);
    EXPECT_EQ(programmer->entry(2), nullptr);

    // A refusal keeps the old entries.
    pipes->replies = { shortReply(2, {}) };
    // The return value 0 tells of the refusal, not of an empty list; entryCount still gives the
    // entries from before.
    EXPECT_EQ(programmer->refreshEntries(), 0u);
    EXPECT_EQ(programmer->entryCount(), 2u);
}

TEST_F(DreamRpcProgrammerTest, EntryListChecksSizesAndNames)
{
    makeProgrammer();
    // The name starts at word 2 + 8 = 10 and takes three words, four letters and a terminator with
    // padding.
    const Bytes one = entryList({ { 1, "Name", 2, 3 } }); // 2 + 8 + 3 = 13 words

    auto withWords = [&](std::size_t words) { Bytes b = one; b.resize(words * 2); return b; };
    // Bytes 6 and 7 are the second word of the first record, its name offset.
    auto nameAt = [&](std::uint16_t offset) { Bytes b = one; b[6] = offset & 0xFF; b[7] = offset >> 8; return b; };
    struct Case
    {
        const char* what;
        Bytes data;
        unsigned int count;
        const char* name;
    };
    // The word count must be greater than count x 8, so 8 words fail and 9 pass. An entry with a
    // bad name is kept without it: at 12 words the letters are there but the terminator in word 12
    // is not. Bytes 0 and 2 are the low halves of the count and the record length.
    const Case cases[] = {
        { "whole", one, 1, "Name" },
        { "count x 8 equals the words", withWords(8), 0, nullptr },
        { "one word past the record count", withWords(9), 1, nullptr }, // name cut off
        { "name without terminator", withWords(12), 1, nullptr },
        { "name offset past the data", nameAt(200), 1, nullptr },
        { "record length not 8", [&] { Bytes b = one; b[2] = 7; return b; }(), 0, nullptr },
        { "no records", [&] { Bytes b = one; b[0] = 0; return b; }(), 0, nullptr },
        { "one word only", withWords(1), 0, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        pipes->replies = { longReplyBytes(1, c.data) };
        EXPECT_EQ(programmer->refreshEntries(), c.count);
        // A list that arrives but is malformed empties the old one: the second row goes from 1
        // entry to 0. That differs from a refusal by status, which keeps the entries.
        EXPECT_EQ(programmer->entryCount(), c.count);
        if (c.count > 0)
        {
            EXPECT_EQ(programmer->entry(0)->key, 1u);
            if (c.name == nullptr)
            {
                EXPECT_EQ(programmer->entry(0)->name, nullptr);
            }
            else
            {
                EXPECT_STREQ(programmer->entry(0)->name, c.name);
            }
        }
    }
}

TEST_F(DreamRpcProgrammerTest, EntryRefreshReportsChanges)
{
    makeProgrammer();
    loadEntries();

    // Same name, new values.
    pipes->replies = { longReplyBytes(1, Bytes { 'G', 'a', 'i', 'n', 0, 0 }), shortReply(1, { 9, 0, 4 }) };
    EXPECT_TRUE(programmer->refreshEntry(0, 3));
    ASSERT_EQ(pipes->writes.size(), 2u);
    EXPECT_EQ(payloadOf(pipes->writes[0]), Words({ 0x0100, 0, 3, 1 }));
    // The second request repeats the entry's current values, the low word of 0x00020001 first. The
    // reply 9, 0, 4 has the same layout: value 9 with a high word of 0, then value2.
    EXPECT_EQ(payloadOf(pipes->writes[1]), Words({ 0x0100, 0, 3, 3, 0x0001, 0x0002, 7 }));
    EXPECT_EQ(programmer->entry(0)->value, 9u);
    EXPECT_EQ(programmer->entry(0)->value2, 4);
    EXPECT_STREQ(programmer->entry(0)->name, "Gain");

    // Nothing new: same name, same values.
    pipes->replies = { longReplyBytes(1, Bytes { 'G', 'a', 'i', 'n', 0, 0 }), shortReply(1, { 9, 0, 4 }) };
    // The return value tells whether something changed, so a successful exchange with identical
    // data also gives false.
    EXPECT_FALSE(programmer->refreshEntry(0, 3));

    // A name for an entry that had none; values of the wrong size are ignored.
    pipes->replies = { longReplyBytes(1, Bytes { 'M', 'i', 'x', 0 }), shortReply(1, { 1, 2 }) };
    // Name and values are handled apart: the new name alone makes the result true, although the
    // two-word values reply is dropped.
    EXPECT_TRUE(programmer->refreshEntry(1, 0));
    EXPECT_STREQ(programmer->entry(1)->name, "Mix");
    EXPECT_EQ(programmer->entry(1)->value, 5u);

    // An unterminated name is not taken.
    pipes->replies = { longReplyBytes(1, Bytes { 'X', 'Y' }), shortReply(0, {}) };
    EXPECT_FALSE(programmer->refreshEntry(1, 0));
    EXPECT_STREQ(programmer->entry(1)->name, "Mix");

    // Refusals that send nothing.
    const int touched = pipes->touched();
    // Only entries 0 and 1 are loaded, and 0x10000 does not fit a payload word.
    EXPECT_FALSE(programmer->refreshEntry(2, 0));
    EXPECT_FALSE(programmer->refreshEntry(-1, 0));
    EXPECT_FALSE(programmer->refreshEntry(0, 0x10000));
    EXPECT_EQ(pipes->touched(), touched);
}

TEST_F(DreamRpcProgrammerTest, EntryWriteAndStringQueries)
{
    makeProgrammer();
    loadEntries();

    Programmer::DataRecord record;
    record.a = 1;
    record.c = 0xAAAABBBB;
    Words reply = { 0x21, 0x22, 0x0001, 0x0002 };
    reply.resize(36, 0x5555);
    pipes->replies = { longReply(1, reply) };
    ASSERT_TRUE(programmer->writeEntry(1, 2, record));
    const Words sent = payloadOf(pipes->writes[0]);
    // Four words that address the entry, then the 36 words of the record.
    ASSERT_EQ(sent.size(), 40u); // 80 bytes
    // The fourth word is 0 for a write, where the name, values and string requests have 1, 3, 2
    // and 4. The record's 32-bit field goes out with its high word first.
    EXPECT_EQ(Words(sent.begin(), sent.begin() + 8), Words({ 0x0100, 1, 2, 0, 1, 0, 0xAAAA, 0xBBBB }));
    EXPECT_EQ(record.a, 0x21);
    EXPECT_EQ(record.c, 0x00010002u);
    EXPECT_EQ(record.data[0], 0x55);

    pipes->replies = { shortReply(1, { 1 }) }; // accepted, nothing to copy back
    // Unlike readRecord1007, a reply of another size is still a success here; the record just
    // keeps its contents.
    EXPECT_TRUE(programmer->writeEntry(1, 2, record));
    EXPECT_EQ(record.a, 0x21);
    pipes->replies = { shortReply(0, {}) };
    EXPECT_FALSE(programmer->writeEntry(1, 2, record));
    EXPECT_FALSE(programmer->writeEntry(2, 0, record));

    struct Case
    {
        const char* what;
        Bytes reply;
        const char* text;
    };
    // An empty string, a missing terminator, missing data and a status of 0 all give null, so a
    // caller cannot tell them apart.
    const Case cases[] = {
        { "string", longReplyBytes(1, Bytes { 'v', '1', '.', '2', 0 }), "v1.2" },
        { "empty string", longReplyBytes(1, Bytes { 0, 'x' }), nullptr },
        { "no terminator", longReplyBytes(1, Bytes { 'a', 'b', 'c', 'd' }), nullptr },
        { "no data", longReply(1, {}), nullptr },
        { "status 0", longReplyBytes(0, Bytes { 'a', 0 }), nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        pipes->writes.clear();
        // One reply for each of the two queries, which differ only in the last payload word, 2 or
        // 4.
        pipes->replies = { c.reply, c.reply };
        const char* two = programmer->queryString2(0, 5);
        if (c.text == nullptr)
        {
            EXPECT_EQ(two, nullptr);
        }
        else
        {
            EXPECT_STREQ(two, c.text);
        }
        const char* four = programmer->queryString4(1, 6);
        EXPECT_EQ(four == nullptr, c.text == nullptr);
        EXPECT_EQ(payloadOf(pipes->writes[0]), Words({ 0x0100, 0, 5, 2 }));
        EXPECT_EQ(payloadOf(pipes->writes[1]), Words({ 0x0100, 1, 6, 4 }));
    }
    EXPECT_EQ(programmer->queryString2(2, 0), nullptr);
}

TEST_F(DreamRpcProgrammerTest, TransportFailureEndsEveryOperation)
{
    makeProgrammer();
    loadEntries();
    // Attempts are counted from the start and clearing the log does not reset that count, so the
    // current count is the number of the next write.
    pipes->failWriteAt = pipes->writeAttempts;
    EXPECT_FALSE(programmer->command1004());
    EXPECT_FALSE(device->isOk());

    std::uint16_t a = 0, b = 0;
    Programmer::DataRecord record;
    const int touched = pipes->touched();
    EXPECT_FALSE(programmer->range(0)->query1005(a, b));
    EXPECT_FALSE(programmer->readRecord1007(0, record));
    EXPECT_EQ(programmer->refreshEntries(), 0u);
    // The loaded entries outlive the failure; only operations that need the card stop working.
    EXPECT_EQ(programmer->entryCount(), 2u);
    EXPECT_FALSE(programmer->refreshEntry(0, 0));
    EXPECT_EQ(programmer->queryString2(0, 0), nullptr);
    EXPECT_EQ(pipes->touched(), touched);
}
