#pragma once

#include "device/DreamRpc/DreamRpcCore.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A scripted stand-in for the USB layer under the remote-procedure client.
// Free of the test framework and of JUCE, so the fuzz targets can use it.
namespace vexlo::test
{
using Bytes = std::vector<std::uint8_t>;

// The two bulk pipes of a scripted device, with counters of what was touched.
struct FakeUsbPipes
{
    // OUT: every successful write, in order; the write with this 0-based
    // number (counting attempts) fails instead.
    std::vector<Bytes> writes;
    int failWriteAt = -1;
    int writeAttempts = 0;

    // IN: scripted transfers, handed out in reads of at most the requested
    // size (the rest stays for the next read). A read with nothing scripted,
    // or the read with number failReadAt, fails.
    std::deque<Bytes> replies;
    int failReadAt = -1;
    int readAttempts = 0;
    std::vector<std::uint32_t> readRequests;
    // Bytes handed out since the last write: the reply of the latest call.
    Bytes readSinceWrite;

    int stringReads = 0;
    int opens = 0;
    int closes = 0;

    int touched() const { return writeAttempts + readAttempts; }
};

struct FakeUsbDevice
{
    DreamRpcCore::DeviceInfo info;
    bool describable = true;
    std::map<std::uint8_t, Bytes> strings; // raw string descriptors by index
    std::set<std::uint8_t> refusedInterfaces; // interface numbers that do not open
    std::shared_ptr<FakeUsbPipes> pipes = std::make_shared<FakeUsbPipes>();

    // Stores text as a UTF-16LE string descriptor.
    void setString(std::uint8_t index, const std::string& text);
};

struct FakeUsbBus
{
    std::vector<FakeUsbDevice> devices;
    bool listFails = false;
};

// A client over the scripted bus; its clock is whatever the test sets.
class FakeUsbRpc : public DreamRpcCore
{
public:
    explicit FakeUsbRpc(std::shared_ptr<FakeUsbBus> bus);

    Enumerator* createEnumerator(unsigned short vendorId, unsigned short productId) override;
    double now() override { return clock; }

    double clock = 0.0;

protected:
    ~FakeUsbRpc() override = default;

private:
    std::shared_ptr<FakeUsbBus> bus;
};

// An interface that passes every descriptor test: vendor class, two bulk
// endpoints (IN 0x81, OUT 0x02) and a name string at stringIndex.
DreamRpcCore::InterfaceInfo rpcInterfaceInfo(std::uint8_t number, std::uint8_t stringIndex);

// A device with one such interface named "<name> (RPC)" and the three
// device strings set.
FakeUsbDevice makeRpcDevice(const std::string& name = "Card Link (RPC)");

// A device over scripted pipes without going through discovery.
DreamRpcCore::UsbDevice_Core* openFakeDevice(std::shared_ptr<FakeUsbPipes> pipes);

// Reply frames: long form (marker "St", word count at offset 8, data from
// offset 10) and short form (marker "st", data from offset 8).
Bytes longReply(std::uint16_t status, const std::vector<std::uint16_t>& words);
Bytes shortReply(std::uint16_t status, const std::vector<std::uint16_t>& words);
// The same with data given as bytes (padded to an even length).
Bytes longReplyBytes(std::uint16_t status, const Bytes& data);

// Little-endian words of a logged write, from byte offset `from`.
std::vector<std::uint16_t> wordsOf(const Bytes& bytes, std::size_t from = 0);

} // namespace vexlo::test
