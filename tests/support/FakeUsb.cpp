/*
 * Plays a USB bus from scripted data, so the remote-procedure client can run without hardware.
 * FakeUsbRpc hands out an enumerator over the shared bus, the enumerator walks the device list by
 * index, and opening an interface gives a port over that device's pipes. Ports share those pipes
 * with the test, which can therefore script replies beforehand and read the write log and counters
 * after a port is gone. The frame builders at the end make the bytes to put into the reply queue,
 * and wordsOf reads logged writes back.
 */
#include "support/FakeUsb.h"

#include <algorithm>

namespace vexlo::test
{
namespace
{
// Low byte first, so the marker 0x7453 goes out as 0x53 0x74, the characters "St".
void putWord(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Eight bytes, with the marker at offset 2 and the status at offset 6. What a builder appends next
// therefore starts at offset 8.
Bytes replyHeader(std::uint16_t marker, std::uint16_t status)
{
    Bytes out;
    putWord(out, 0);
    putWord(out, marker);
    putWord(out, 0);
    putWord(out, status);
    return out;
}

class FakePort : public DreamRpcCore::InterfacePort
{
public:
    FakePort(std::shared_ptr<FakeUsbPipes> p, std::map<std::uint8_t, Bytes> s)
        : pipes(std::move(p)), strings(std::move(s))
    {
        ++pipes->opens;
    }

    ~FakePort() override { ++pipes->closes; }

    int readStringDescriptor(std::uint8_t index, std::uint8_t* buffer, int maxBytes) override
    {
        // Counted before the lookup, so a request for a missing string shows up too.
        ++pipes->stringReads;
        const auto found = strings.find(index);
        if (found == strings.end())
            return -1;
        // A longer descriptor is cut to maxBytes, while its first byte still gives the full
        // length.
        const int n = std::min(maxBytes, static_cast<int>(found->second.size()));
        std::copy_n(found->second.begin(), n, buffer);
        return n;
    }

    bool bulkWrite(const std::uint8_t* data, std::uint32_t bytes) override
    {
        // A failed attempt uses up its number as well: with failWriteAt = 1 the second write fails
        // and the third succeeds. The default -1 matches no attempt.
        const int attempt = pipes->writeAttempts++;
        // Cleared even when this write fails, so the bytes kept here belong to the latest attempt.
        pipes->readSinceWrite.clear();
        if (attempt == pipes->failWriteAt)
            return false;
        pipes->writes.emplace_back(data, data + bytes);
        return true;
    }

    bool bulkRead(std::uint8_t* buffer, std::uint32_t maxBytes, std::uint32_t& received) override
    {
        const int attempt = pipes->readAttempts++;
        pipes->readRequests.push_back(maxBytes);
        // A failed read leaves received and the buffer untouched, but its size is already in
        // readRequests.
        if (attempt == pipes->failReadAt || pipes->replies.empty())
            return false;
        auto& front = pipes->replies.front();
        // One read never joins two transfers. A scripted transfer of 10 bytes read 4 at a time
        // comes out as 4, 4 and 2; an empty one gives a successful read of 0 bytes and is then
        // removed.
        const auto n = std::min<std::size_t>(maxBytes, front.size());
        std::copy_n(front.begin(), n, buffer);
        received = static_cast<std::uint32_t>(n);
        pipes->readSinceWrite.insert(pipes->readSinceWrite.end(), front.begin(), front.begin() + static_cast<std::ptrdiff_t>(n));
        front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(n));
        if (front.empty())
            pipes->replies.pop_front();
        return true;
    }

private:
    std::shared_ptr<FakeUsbPipes> pipes;
    std::map<std::uint8_t, Bytes> strings;
};

class FakeEnumerator : public DreamRpcCore::Enumerator_Core
{
public:
    explicit FakeEnumerator(std::shared_ptr<FakeUsbBus> b) : bus(std::move(b)) {}

    // The enumerator starts on the first device, so next() is for moving on. With two devices it
    // returns true once, then false, and from there current stays at the end.
    bool next() override
    {
        if (! hasCurrent())
            return false;
        ++current;
        return hasCurrent();
    }

    bool hasCurrent() const override { return current < bus->devices.size(); }

protected:
    bool describeCurrent(DreamRpcCore::DeviceInfo& info) override
    {
        // The index is not checked here: a current device must exist.
        const auto& device = bus->devices[current];
        if (! device.describable)
            return false;
        info = device.info;
        return true;
    }

    std::unique_ptr<DreamRpcCore::InterfacePort> openInterface(const DreamRpcCore::InterfaceInfo& info,
                                                               std::uint8_t, std::uint8_t) override
    {
        const auto& device = bus->devices[current];
        // A refused interface makes no port, so opens does not count it.
        if (device.refusedInterfaces.count(info.number) != 0)
            return nullptr;
        // All interfaces of one device share its pipes, so their counters add up.
        return std::make_unique<FakePort>(device.pipes, device.strings);
    }

private:
    std::shared_ptr<FakeUsbBus> bus;
    std::size_t current = 0;
};
} // namespace

void FakeUsbDevice::setString(std::uint8_t index, const std::string& text)
{
    Bytes d;
    // The length byte covers the two header bytes and two bytes per character: "Card" gives 10. It
    // is capped at 255 to fit the byte; the 3 after it is the USB type of a string descriptor.
    d.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(2 + 2 * text.size(), 255)));
    d.push_back(3);
    // Going through uint8_t keeps a negative char from filling the high byte with ones.
    for (const char c : text)
        putWord(d, static_cast<std::uint8_t>(c));
    strings[index] = d;
}

FakeUsbRpc::FakeUsbRpc(std::shared_ptr<FakeUsbBus> b) : bus(std::move(b)) {}

// Both ids are ignored, so every device on the bus is listed. The caller takes over the
// enumerator; null stands for a failed listing.
DreamRpc::Enumerator* FakeUsbRpc::createEnumerator(unsigned short, unsigned short)
{
    if (bus == nullptr || bus->listFails)
        return nullptr;
    return new FakeEnumerator(bus);
}

DreamRpcCore::InterfaceInfo rpcInterfaceInfo(std::uint8_t number, std::uint8_t stringIndex)
{
    DreamRpcCore::InterfaceInfo info;
    info.number = number;
    info.interfaceClass = 0xFF;
    info.interfaceSubClass = 0xFF;
    info.interfaceProtocol = 0xFF;
    info.stringIndex = stringIndex;
    info.endpoints = { { 0x81, 0x02 }, { 0x02, 0x02 } };
    return info;
}

FakeUsbDevice makeRpcDevice(const std::string& name)
{
    FakeUsbDevice device;
    device.info.vendorId = 0x1234;
    device.info.productId = 0x5678;
    device.info.releaseNumber = 0x0102;
    device.info.manufacturerIndex = 1;
    device.info.productIndex = 2;
    device.info.serialNumberIndex = 3;
    // Interface 4 refers to string 5, where the name is stored below exactly as given. The indices
    // here and in the setString calls must stay in step.
    device.info.interfaces.push_back(rpcInterfaceInfo(4, 5));
    device.setString(1, "Maker");
    device.setString(2, "Card");
    device.setString(3, "SN001");
    device.setString(5, name);
    return device;
}

DreamRpcCore::UsbDevice_Core* openFakeDevice(std::shared_ptr<FakeUsbPipes> pipes)
{
    // The port gets no strings, so every string read on this device returns -1.
    return new DreamRpcCore::UsbDevice_Core({}, std::make_unique<FakePort>(std::move(pipes), std::map<std::uint8_t, Bytes> {}));
}

Bytes longReply(std::uint16_t status, const std::vector<std::uint16_t>& words)
{
    auto out = replyHeader(0x7453, status);
    // The count is in words, not bytes: two words give the 8-byte header, 02 00 and four data
    // bytes, 14 in all.
    putWord(out, static_cast<std::uint16_t>(words.size()));
    for (const auto w : words)
        putWord(out, w);
    return out;
}

Bytes shortReply(std::uint16_t status, const std::vector<std::uint16_t>& words)
{
    auto out = replyHeader(0x7473, status);
    for (const auto w : words)
        putWord(out, w);
    return out;
}

Bytes longReplyBytes(std::uint16_t status, const Bytes& data)
{
    auto out = replyHeader(0x7453, status);
    // Rounded up to whole words: 3 bytes count as 2 words, and the zero added below fills the
    // second.
    putWord(out, static_cast<std::uint16_t>((data.size() + 1) / 2));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        out.push_back(0);
    return out;
}

std::vector<std::uint16_t> wordsOf(const Bytes& bytes, std::size_t from)
{
    std::vector<std::uint16_t> words;
    // An odd last byte is left out, and a start at or past the end gives an empty list.
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return words;
}

} // namespace vexlo::test
