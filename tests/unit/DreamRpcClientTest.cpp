/*
 * Exercises the request and reply handling of the RPC client, and its device discovery, against
 * fake USB pipes and a fake bus. A test queues reply bytes, makes a call, then checks the logged
 * writes, the read sizes asked for, the data words, the status and isOk. Two kinds of failure are
 * kept apart: a refused call or an incomplete reply leaves the device usable, while a failed
 * transfer ends later traffic on it. The discovery tests edit descriptors and count opens and
 * closes to show which interfaces were touched. Only the factory test goes through
 * DreamRpc::create and the machine's own USB.
 */
#include "device/DreamRpc/DreamRpcCore.h"
#include "support/FakeUsb.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vexlo::test;

namespace
{
// Releases a counted object at the end of a test.
template <typename T>
struct Held
{
    // Takes over the caller's reference without an addRef, so a pointer wrapped here must not also
    // be released by hand.
    explicit Held(T* p) : ptr(p) {}
    ~Held()
    {
        // openDevice may return null, and tests wrap its result before checking it, so null has to
        // be accepted.
        if (ptr != nullptr)
            ptr->release();
    }
    // A copy would hold the same pointer without a reference of its own, and the two destructors
    // would release it twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return ptr; }
    T* get() const { return ptr; }
    T* ptr;
};

// The length is passed in so that a literal's terminator is left out: asBytes("ab", 2) gives two
// bytes, not three.
Bytes asBytes(const char* text, std::size_t n) { return Bytes(text, text + n); }

struct DreamRpcDeviceTest : ::testing::Test
{
    // Declared before device because members are initialised in this order and openFakeDevice
    // needs the pipes. On destruction the device is released while this pointer is still held.
    std::shared_ptr<FakeUsbPipes> pipes = std::make_shared<FakeUsbPipes>();
    Held<DreamRpcCore::UsbDevice_Core> device { openFakeDevice(pipes) };

    // A call with neither payload nor bulk data, for tests that look only at the reply. The reply
    // has to be queued in pipes->replies beforehand.
    bool callPlain(unsigned short command = 0x0100) { return device->call(command, nullptr, 0, nullptr, 0, 0); }
    // Does not check the index, so responseWordCount has to be known to exceed it.
    std::uint16_t dataWord(unsigned int i) const { return device->responseData()[i]; }
};
} // namespace

// Works with raw pointers because the counts themselves are tested: create hands out a count of 1,
// addRef makes it 2, and the two releases return 1 and 0.
TEST(DreamRpcFactory, OnlyApiVersion256MakesAClient)
{
    EXPECT_EQ(DreamRpc::create(255), nullptr);
    EXPECT_EQ(DreamRpc::create(257), nullptr);

    DreamRpc* client = DreamRpc::create(256);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->addRef(), 2u);
    EXPECT_EQ(client->release(), 1u);

    // On a machine without the card, discovery finds nothing (or no USB layer).
    const double t0 = client->now();
    // Both the enumerator and the device may be null, depending on the machine, so neither is
    // asserted. What is found is released, device first.
    if (auto* enumerator = client->createEnumerator(0, 0))
    {
        if (auto* device = enumerator->openDevice())
            device->release();
        enumerator->release();
    }
    EXPECT_GE(client->now(), t0);
    EXPECT_EQ(client->release(), 0u);
}

TEST_F(DreamRpcDeviceTest, RequestFrameHasHeaderFieldsAndPayload)
{
    pipes->replies = { shortReply(0, {}) };
    const std::uint8_t payload[] = { 0xAB, 0xCD, 0x01, 0x02 };
    ASSERT_TRUE(device->call(0x1234, payload, sizeof(payload), nullptr, 0, 0));

    // Fields are little-endian 16-bit words. After the four marker bytes come chunk size and chunk
    // count (both 0 without bulk data), the command 0x1234 as 34 12, and the payload length in
    // words, so 4 bytes count as 2. Four zero bytes complete the 16-byte header, and the payload
    // follows.
    const Bytes expected = { 'B', 'U', 'b', 'u', 0, 0, 0, 0, 0x34, 0x12, 2, 0, 0, 0, 0, 0, 0xAB, 0xCD, 0x01, 0x02 };
    ASSERT_EQ(pipes->writes.size(), 1u);
    EXPECT_EQ(pipes->writes[0], expected);
    // The reply's length is unknown before it arrives, so the first read asks for 512 bytes even
    // when just a status comes back. A complete reply causes no second read.
    EXPECT_EQ(pipes->readRequests, std::vector<std::uint32_t>({ 512 }));
}

TEST_F(DreamRpcDeviceTest, BulkPhaseSendsChunksAfterTheFrame)
{
    pipes->replies = { shortReply(0, {}) };
    const char data[] = "abcdef";
    // 3 chunks of 2 bytes cover the six letters; the array's terminator is not part of the
    // transfer.
    ASSERT_TRUE(device->call(0x1003, nullptr, 0, data, 2, 3));

    ASSERT_EQ(pipes->writes.size(), 4u);
    // Chunk size 2 and count 3 now fill bytes 4 to 7. The frame announces the bulk data, so it has
    // to go out before the chunks.
    const Bytes header = { 'B', 'U', 'b', 'u', 2, 0, 3, 0, 0x03, 0x10, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(pipes->writes[0], header);
    EXPECT_EQ(pipes->writes[1], asBytes("ab", 2));
    EXPECT_EQ(pipes->writes[2], asBytes("cd", 2));
    EXPECT_EQ(pipes->writes[3], asBytes("ef", 2));

    // Without data, or with a zero size or count, there is no bulk phase.
    pipes->writes.clear();
    pipes->replies = { shortReply(0, {}), shortReply(0, {}) };
    ASSERT_TRUE(device->call(0x1003, nullptr, 0, nullptr, 2, 3));
    ASSERT_TRUE(device->call(0x1003, nullptr, 0, data, 2, 0));
    ASSERT_EQ(pipes->writes.size(), 2u);
    // The OR is 0 only if chunk size and chunk count are both 0. The second call passes a size of
    // 2 with a count of 0, so the header must clear the size instead of copying the argument.
    for (const auto& w : pipes->writes)
        EXPECT_EQ(wordsOf(w, 4)[0] | wordsOf(w, 4)[1], 0);
}

TEST_F(DreamRpcDeviceTest, ReplyFormsGiveStatusAndDataWords)
{
    struct Case
    {
        const char* what;
        Bytes reply;
        bool ok;
        unsigned int words;
        std::uint16_t status;
        std::uint16_t firstWord;
    };
    // Only the marker changes. The status 7 is still read from its usual place, but the two data
    // words are not handed out.
    Bytes unknownMarker = shortReply(7, { 1, 2 });
    unknownMarker[2] = 'x';
    // A long reply has a 10-byte header. Cutting it to 9 leaves the status whole and splits the
    // length field, so the reply counts as a status without data.
    Bytes longWithoutCount = longReply(3, {});
    longWithoutCount.resize(9);
    // The short form has an 8-byte header and its data runs to the end of the reply: 20 bytes give
    // (20 - 8) / 2 = 6 words. The long form states its own word count. The status ends the first 8
    // bytes, so a 7-byte reply has none and the call fails.
    const Case cases[] = {
        { "long form", longReply(1, { 0x1111, 0x2222, 0x3333 }), true, 3, 1, 0x1111 },
        { "short form of 20 bytes", shortReply(1, { 9, 8, 7, 6, 5, 4 }), true, 6, 1, 9 },
        { "other marker", unknownMarker, true, 0, 7, 0 },
        { "status-only short form", shortReply(0, {}), true, 0, 0, 0 },
        { "long marker in 9 bytes", longWithoutCount, true, 0, 3, 0 },
        { "no status word", Bytes { 0, 0, 0x73, 0x74, 0, 0, 1 }, false, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        pipes->replies = { shortReply(0, {}), c.reply };
        ASSERT_TRUE(callPlain()); // resets the status to 0
        EXPECT_EQ(callPlain(), c.ok);
        EXPECT_EQ(device->responseWordCount(), c.words);
        EXPECT_EQ(device->lastStatus(), c.status);
        if (c.words > 0)
        {
            EXPECT_EQ(dataWord(0), c.firstWord);
        }
        // Holds for the 7-byte reply too: its transfer succeeded and only the content was too
        // short, which does not disable the device.
        EXPECT_TRUE(device->isOk());
    }
}

TEST_F(DreamRpcDeviceTest, LongReplyGrowsTheBufferAcrossTwoReads)
{
    std::vector<std::uint16_t> words(300);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint16_t>(i + 1);
    pipes->replies = { longReply(1, words) };
    // 10 header bytes plus 300 words of 2 bytes, which is more than the first read can bring.
    ASSERT_EQ(pipes->replies.front().size(), 610u);

    ASSERT_TRUE(callPlain());
    // The first 512 bytes already contain the length field, so the second read asks for exactly
    // the rest, 610 - 512 = 98.
    EXPECT_EQ(pipes->readRequests, std::vector<std::uint32_t>({ 512, 98 }));
    // Growing must keep what the first read delivered; the check of word 0 below depends on it.
    EXPECT_EQ(device->replyCapacity(), 1024u);
    ASSERT_EQ(device->responseWordCount(), 300u);
    EXPECT_EQ(dataWord(0), 1);
    EXPECT_EQ(dataWord(250), 251); // straddles the two reads
    EXPECT_EQ(dataWord(299), 300);

    // The buffer is kept and never shrinks.
    pipes->replies = { shortReply(1, { 5 }) };
    ASSERT_TRUE(callPlain());
    EXPECT_EQ(device->replyCapacity(), 1024u);
    EXPECT_EQ(device->responseWordCount(), 1u);
}

TEST_F(DreamRpcDeviceTest, ReplyShorterThanItsLengthFieldIsNotHandedOut)
{
    // The length field claims 300 words; 512 bytes come, then only 50.
    Bytes full = longReply(1, std::vector<std::uint16_t>(300, 0x4242));
    // 512 + 50 = 562 bytes arrive of the 610 that the length field calls for.
    pipes->replies = { Bytes(full.begin(), full.begin() + 512), Bytes(full.begin() + 512, full.begin() + 562) };
    EXPECT_FALSE(callPlain());
    EXPECT_EQ(device->responseWordCount(), 0u);
    // An incomplete reply is not a failed transfer, so the same device can be used for the next
    // call.
    EXPECT_TRUE(device->isOk());

    // Only whole replies count: a short first read with a long claim also
    // needs the rest, and gets it here.
    pipes->replies = { Bytes(full.begin(), full.begin() + 100), Bytes(full.begin() + 100, full.end()) };
    ASSERT_TRUE(callPlain());
    // 610 - 100 = 510 bytes are still missing after the short first read. The last entry is taken
    // because readRequests also holds the reads of the earlier call.
    EXPECT_EQ(pipes->readRequests.back(), 510u);
    EXPECT_EQ(device->responseWordCount(), 300u);
    EXPECT_EQ(dataWord(299), 0x4242);
}

TEST_F(DreamRpcDeviceTest, RefusedCallsTouchNoPipe)
{
    // Leaves three data words in the device, so that the zero count checked below shows the old
    // response being dropped.
    pipes->replies = { shortReply(1, { 1, 2, 3 }) };
    ASSERT_TRUE(callPlain());
    const int touchedBefore = pipes->touched();

    const std::uint8_t big[130] = {};
    const char data[4] = {};
    struct Case
    {
        const char* what;
        const void* payload;
        unsigned int bytes;
        const void* bulk;
        unsigned int chunkBytes;
        unsigned int chunkCount;
    };
    // Payload pointer and size must be given together, the payload must be whole words and 130
    // bytes is too long. Chunk size and count must fit their 16-bit header fields, where 0x10000
    // would be cut to 0. The refusal also has to come before any chunk is read, as data holds just
    // 4 bytes.
    const Case cases[] = {
        { "null payload with a size", nullptr, 2, nullptr, 0, 0 },
        { "payload with size 0", big, 0, nullptr, 0, 0 },
        { "130-byte payload", big, 130, nullptr, 0, 0 },
        { "3-byte payload", big, 3, nullptr, 0, 0 },
        { "chunk wider than 16 bits", nullptr, 0, data, 0x10000, 1 },
        { "chunk count wider than 16 bits", nullptr, 0, data, 2, 0x10000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(device->call(0x0100, c.payload, c.bytes, c.bulk, c.chunkBytes, c.chunkCount));
        EXPECT_EQ(pipes->touched(), touchedBefore);
        EXPECT_EQ(device->responseWordCount(), 0u);
        EXPECT_TRUE(device->isOk());
    }
}

// A failed transfer disables the device for good, so each row gets its own pipes and device
// instead of sharing a fixture.
TEST(DreamRpcDevice, AnyFailedTransferIsSticky)
{
    struct Case
    {
        const char* what;
        // Zero-based number of the attempt that fails, -1 for none. Write 0 is the frame and
        // writes 1 and 2 are the chunks, so the bulk row fails at its second chunk.
        int failWriteAt;
        int failReadAt;
        bool bulk;
        bool longReplyNeeded;
    };
    const Case cases[] = {
        { "frame write", 0, -1, false, false },
        { "bulk chunk write", 2, -1, true, false },
        { "first read", -1, 0, false, false },
        { "second read", -1, 1, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto pipes = std::make_shared<FakeUsbPipes>();
        Held<DreamRpcCore::UsbDevice_Core> device(openFakeDevice(pipes));
        pipes->failWriteAt = c.failWriteAt;
        pipes->failReadAt = c.failReadAt;
        const Bytes reply = c.longReplyNeeded ? longReply(1, std::vector<std::uint16_t>(300)) : shortReply(0, {});
        // The 610-byte reply is cut to what one read can take, so the client has to ask again and
        // meets the failure at read 1. An 8-byte short reply passes unchanged.
        pipes->replies = { Bytes(reply.begin(), reply.begin() + std::min<std::size_t>(reply.size(), 512)),
                           shortReply(0, {}) };
        const char data[4] = {};
        EXPECT_FALSE(device->call(0x0100, nullptr, 0, c.bulk ? data : nullptr, 2, 2));
        EXPECT_FALSE(device->isOk());
        EXPECT_EQ(device->responseWordCount(), 0u);

        const int touched = pipes->touched();
        // The arguments are valid, so it is the remembered failure that stops this call, and it
        // must do so before a pipe is touched.
        EXPECT_FALSE(device->call(0x0100, nullptr, 0, nullptr, 0, 0));
        EXPECT_EQ(pipes->touched(), touched);
    }
}

// ---------------------------------------------------------------------------
TEST(DreamRpcDiscovery, RpcSuffixMustEndTheInterfaceName)
{
    // The suffix is compared with its exact case and only at the end: an earlier bracket pair as
    // in "Card (Mk2) (RPC)" does no harm, but any text after the suffix does.
    const std::pair<const char*, bool> cases[] = {
        { "Card Link (RPC)", true },
        { "(RPC)", true },
        { "Card (Mk2) (RPC)", true },
        { "Card Link (RPC) 2", false },
        { "Card Link (RPC)(x)", false },
        { "Card Link (RPC", false },
        { "Card Link (rpc)", false },
        { "Card Link RPC", false },
        { "", false },
    };
    for (const auto& [name, qualifies] : cases)
        EXPECT_EQ(DreamRpcCore::isRpcInterfaceName(name), qualifies) << name;
}

TEST(DreamRpcDiscovery, DescriptorTestsBeforeOpening)
{
    using Info = DreamRpcCore::InterfaceInfo;
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. Every row edits a fresh
        // device that qualifies as made, so the row's own change decides the result.
        void (*change)(Info&);
        bool qualifies;
    };
    // Bit 7 of an endpoint address marks IN; attributes 0x02 mean bulk and 0x03 interrupt. Exactly
    // two endpoints are wanted, one bulk IN and one bulk OUT. String index 0 means there is no
    // string, hence no name to compare.
    const Case cases[] = {
        { "as made", [](Info&) {}, true },
        { "subclass 0x44, protocol 0", [](Info& i) { i.interfaceSubClass = 0x44; i.interfaceProtocol = 0; }, true },
        { "three endpoints", [](Info& i) { i.endpoints.push_back({ 0x83, 0x02 }); }, false },
        { "one endpoint", [](Info& i) { i.endpoints.pop_back(); }, false },
        { "class 0xFE", [](Info& i) { i.interfaceClass = 0xFE; }, false },
        { "subclass 1", [](Info& i) { i.interfaceSubClass = 1; }, false },
        { "protocol 1", [](Info& i) { i.interfaceProtocol = 1; }, false },
        { "no string", [](Info& i) { i.stringIndex = 0; }, false },
        { "two IN endpoints", [](Info& i) { i.endpoints[1].address = 0x82; }, false },
        { "interrupt OUT", [](Info& i) { i.endpoints[1].attributes = 0x03; }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto bus = std::make_shared<FakeUsbBus>();
        bus->devices.push_back(makeRpcDevice());
        c.change(bus->devices[0].info.interfaces[0]);
        auto pipes = bus->devices[0].pipes;

        // Client, enumerator and device are declared in this order so that they are released in
        // reverse, each before the object it came from.
        Held<DreamRpc> client(new FakeUsbRpc(bus));
        Held<DreamRpc::Enumerator> enumerator(client->createEnumerator(0, 0));
        ASSERT_NE(enumerator.get(), nullptr);
        Held<DreamRpc::UsbDevice> device(enumerator->openDevice());
        EXPECT_EQ(device.get() != nullptr, c.qualifies);
        // Interfaces that cannot qualify are never opened.
        EXPECT_EQ(pipes->opens, c.qualifies ? 1 : 0);
    }

    // Each bulk endpoint goes to its own direction, whatever the descriptor order.
    Info swapped = rpcInterfaceInfo(0, 1);
    // 0x03 is the OUT endpoint and 0x84 the IN endpoint, with OUT listed first to show that
    // position does not matter.
    swapped.endpoints = { { 0x03, 0x02 }, { 0x84, 0x02 } };
    std::uint8_t in = 0, out = 0;
    ASSERT_TRUE(DreamRpcCore::interfaceCanQualify(swapped, in, out));
    EXPECT_EQ(in, 0x84);
    EXPECT_EQ(out, 0x03);
}

// Three devices that fail at different stages stand ahead of the card: one cannot be described,
// one refuses its interface, one opens but has the wrong name.
TEST(DreamRpcDiscovery, FindsTheFirstQualifyingDeviceAndReadsItsStrings)
{
    auto bus = std::make_shared<FakeUsbBus>();
    FakeUsbDevice unreadable = makeRpcDevice();
    unreadable.describable = false;
    FakeUsbDevice busy = makeRpcDevice();
    busy.refusedInterfaces.insert(4);
    FakeUsbDevice wrongName = makeRpcDevice("Card Link (DFU)");
    FakeUsbDevice card = makeRpcDevice();
    // Placed in front so that it is tried before the good interface of the same device.
    card.info.interfaces.insert(card.info.interfaces.begin(), rpcInterfaceInfo(0, 6));
    card.setString(6, "Other (RPC) x"); // opened, rejected, closed
    // Differs from the other devices, so the vendorId check proves that the fourth one was found.
    card.info.vendorId = 0xABCD;
    card.info.serialNumberIndex = 0;
    card.setString(2, ""); // an empty string counts as none
    // The list receives copies, so all changes to the local devices have to come before this line.
    bus->devices = { unreadable, busy, wrongName, card };

    Held<DreamRpc> client(new FakeUsbRpc(bus));
    Held<DreamRpc::Enumerator> enumerator(client->createEnumerator(0, 0));
    ASSERT_NE(enumerator.get(), nullptr);
    {
        Held<DreamRpc::UsbDevice> device(enumerator->openDevice());
        ASSERT_NE(device.get(), nullptr);
        EXPECT_EQ(device->vendorId(), 0xABCD);
        EXPECT_EQ(device->productId(), 0x5678);
        EXPECT_EQ(device->releaseNumber(), 0x0102);
        EXPECT_STREQ(device->manufacturer(), "Maker");
        EXPECT_EQ(device->product(), nullptr);
        EXPECT_EQ(device->serialNumber(), nullptr);
        EXPECT_TRUE(device->isOk());
        EXPECT_TRUE(enumerator->hasCurrent()); // stays on the card

        // A refused interface does not count as opened. A name can be read only after opening, so
        // the wrong name costs one open and one close. The card shows two opens, for the rejected
        // and the good interface, and one close while the device is in use.
        EXPECT_EQ(bus->devices[1].pipes->opens, 0);
        EXPECT_EQ(bus->devices[2].pipes->opens, 1);
        EXPECT_EQ(bus->devices[2].pipes->closes, 1);
        EXPECT_EQ(bus->devices[3].pipes->opens, 2);
        EXPECT_EQ(bus->devices[3].pipes->closes, 1);
    }
    EXPECT_EQ(bus->devices[3].pipes->closes, 2); // the release closes it

    // The card is the last device, so moving on leaves no current one and openDevice has nothing
    // to open.
    EXPECT_FALSE(enumerator->next());
    EXPECT_FALSE(enumerator->hasCurrent());
    EXPECT_EQ(enumerator->openDevice(), nullptr);
}

// An empty bus still yields an enumerator, just without a current device, while a failed listing
// yields no enumerator at all. Callers have to check both steps.
TEST(DreamRpcDiscovery, NothingToFindGivesNull)
{
    auto bus = std::make_shared<FakeUsbBus>();
    Held<DreamRpc> client(new FakeUsbRpc(bus));
    {
        Held<DreamRpc::Enumerator> enumerator(client->createEnumerator(0, 0));
        ASSERT_NE(enumerator.get(), nullptr);
        EXPECT_FALSE(enumerator->hasCurrent());
        EXPECT_FALSE(enumerator->next());
        EXPECT_EQ(enumerator->openDevice(), nullptr);
    }
    bus->listFails = true;
    EXPECT_EQ(client->createEnumerator(0, 0), nullptr);
}

TEST(DreamRpcDiscovery, StringDescriptorsReadOnlyWhatArrived)
{
    // Length byte 12, type 3 for a string, then five 16-bit code units with the low byte first.
    const Bytes d = { 12, 3, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0 };
    struct Case
    {
        int transferred;
        int maxChars;
        const char* text;
    };
    // The text has (transferred - 2) / 2 characters, capped by maxChars: 5 bytes give 1 and 12
    // give 5. The count of bytes that arrived decides, not the length byte, which says 12 in every
    // row. A negative count gives an empty text.
    const Case cases[] = {
        { 12, 128, "ABCDE" }, { 0, 128, "" }, { 1, 128, "" }, { 2, 128, "" },
        { 5, 128, "A" },  // half a code unit is dropped
        { 12, 3, "ABC" }, // the maximum wins
        { -1, 128, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DreamRpcCore::stringFromDescriptor(d.data(), c.transferred, c.maxChars), c.text)
            << c.transferred << " " << c.maxChars;

    // Low bytes of the code units, up to an embedded zero.
    const Bytes wide = { 8, 3, 'x', 0x04, 0, 0, 'y', 0 };
    // The unit 'x', 0x04 is reduced to its low byte, and the zero unit ends the text before 'y'.
    EXPECT_EQ(DreamRpcCore::stringFromDescriptor(wide.data(), 8, 128), "x");

    // A one-byte descriptor on the interface name rejects the interface.
    auto bus = std::make_shared<FakeUsbBus>();
    bus->devices.push_back(makeRpcDevice());
    // Index 5 is the interface name of the device as made. One byte is less than the two-byte
    // descriptor header, so the name comes out empty and lacks the suffix.
    bus->devices[0].strings[5] = { 1 };
    Held<DreamRpc> client(new FakeUsbRpc(bus));
    Held<DreamRpc::Enumerator> enumerator(client->createEnumerator(0, 0));
    EXPECT_EQ(enumerator->openDevice(), nullptr);
}
