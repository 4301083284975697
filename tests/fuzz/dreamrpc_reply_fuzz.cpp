// Feeds arbitrary IN-pipe transfers and string descriptors to the USB
// remote-procedure client and checks that nothing reads past what arrived.
#include "device/DreamRpc/DreamRpcCore.h"
#include "support/FakeUsb.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

using namespace vexlo::test;

namespace
{
// Shared so that checkReply() can compare against the raw bytes; set only in the call branch and
// dropped at its end.
std::shared_ptr<FakeUsbPipes> gPipes;
// Volatile, so the strlen() calls feeding it cannot be optimised away along with the reads they
// make.
volatile unsigned int gSink = 0;

// The data handed out lies inside the bytes this call received, from offset
// 10 in the long form and 8 otherwise, and is exactly those bytes.
void checkReply(const DreamRpc::UsbDevice& device)
{
    const unsigned int words = device.responseWordCount();
    if (words == 0)
        return;
    const Bytes& got = gPipes->readSinceWrite;
    const bool longForm = got.size() >= 10 && got[2] == 0x53 && got[3] == 0x74;
    const std::size_t start = longForm ? 10 : 8;
    // Three words in the short form need 8 + 6 = 14 received bytes. The ull factor keeps a huge
    // word count from wrapping the product.
    if (start + 2ull * words > got.size())
        __builtin_trap();
    const unsigned short* data = device.responseData();
    // Words are little-endian on the wire: bytes 0x34 0x12 must come out as 0x1234.
    for (unsigned int i = 0; i < words; ++i)
        if (data[i] != (got[start + 2 * i] | (got[start + 2 * i + 1] << 8)))
            __builtin_trap();
}

// The text and its terminator must fit in the current reply: three words are six bytes, so at most
// five characters. Null is accepted as no string.
void checkString(const DreamRpc::UsbDevice& device, const char* text)
{
    if (text == nullptr)
        return;
    if (std::strlen(text) + 1 > 2ull * device.responseWordCount())
        __builtin_trap();
}

// Walks each name to its terminator; an unterminated one would make strlen() run beyond its
// storage, which a memory sanitizer can report.
void checkEntries(const DreamRpc::DreamProgrammer& programmer)
{
    for (unsigned int i = 0; i < programmer.entryCount(); ++i)
        if (const char* name = programmer.entry(static_cast<int>(i))->name)
            gSink = gSink + static_cast<unsigned int>(std::strlen(name));
}

} // namespace

// The first bool drawn picks one of two scenarios: opening a device with arbitrary string
// descriptors, or running programmer calls against arbitrary replies. Failed checks trap; a run
// that completes returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool discovery = in.ConsumeBool();

    if (discovery)
    {
        // String descriptors of arbitrary length and content.
        auto bus = std::make_shared<FakeUsbBus>();
        FakeUsbDevice card = makeRpcDevice();
        // Lengths up to 300 go beyond the 255 that a descriptor's one-byte length field can
        // express. Once the input runs out, the strings come out shorter or empty.
        for (std::uint8_t index = 1; index <= 5; ++index)
            card.strings[index] = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 300));
        bus->devices.push_back(card);
        auto* client = new FakeUsbRpc(bus);
        if (auto* enumerator = client->createEnumerator(0, 0))
        {
            if (auto* device = enumerator->openDevice())
            {
                for (const char* s : { device->manufacturer(), device->product(), device->serialNumber() })
                    if (s != nullptr)
                        gSink = gSink + static_cast<unsigned int>(std::strlen(s));
                // Released from the inside out: device, enumerator, client.
                device->release();
            }
            enumerator->release();
        }
        client->release();
        return 0;
    }

    gPipes = std::make_shared<FakeUsbPipes>();
    // At least one reply is queued even when the input is exhausted, though it may be empty.
    const int reads = in.ConsumeIntegralInRange(1, 12);
    for (int i = 0; i < reads; ++i)
        gPipes->replies.push_back(in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 1200)));

    auto* device = openFakeDevice(gPipes);
    // One plain call tests the reply handling by itself, before a programmer sends anything.
    device->call(0x0100, nullptr, 0, nullptr, 0, 0);
    checkReply(*device);

    if (auto* programmer = DreamRpcCore::DreamProgrammer_Core::create(device))
    {
        for (unsigned int i = 0; i < programmer->rangeCount(); ++i)
            gSink = gSink + static_cast<unsigned int>(std::strlen(programmer->range(static_cast<int>(i))->name()));

        // Each turn draws from the input, so the loop ends even if a call leaves the replies
        // untouched.
        while (in.remaining_bytes() > 0 && ! gPipes->replies.empty())
        {
            // Includes -1, so that a negative index is tried as well.
            const int index = in.ConsumeIntegralInRange(-1, 4);
            const int sub = in.ConsumeIntegralInRange(0, 3);
            // A fresh record each turn: case 5 writes a newly constructed one, never what case 4
            // read earlier.
            DreamRpc::DreamProgrammer::DataRecord record;
            std::uint16_t a = 1, b = 2;
            std::uint32_t value = 3;
            // May be null; cases 6 and 7 then do nothing, but the checks after the switch still
            // run.
            auto* range = programmer->range(0);
            switch (in.ConsumeIntegralInRange(0, 7))
            {
                case 0: programmer->refreshEntries(); break;
                case 1: programmer->refreshEntry(index, sub); break;
                case 2: checkString(*device, programmer->queryString2(index, sub)); break;
                case 3: checkString(*device, programmer->queryString4(index, sub)); break;
                case 4: programmer->readRecord1007(index, record); break;
                case 5: programmer->writeEntry(index, sub, record); break;
                case 6: if (range != nullptr) range->query1005(a, b); break;
                case 7: if (range != nullptr) range->query1006(a, b, value); break;
            }
            // Checked after every operation, so a bad reply or entry name is caught on the turn
            // that produced it.
            checkReply(*device);
            checkEntries(*programmer);
        }
        programmer->release();
    }
    device->release();
    // Drops the global reference so that no replies carry over into the next input.
    gPipes.reset();
    return 0;
}
