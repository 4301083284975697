/*
 * Speaks the card's request and reply protocol over a USB port. The enumerator looks for an
 * interface whose name ends in "(RPC)" and wraps it in a device object. The device's call() sends
 * one frame with optional bulk data and stores the reply; the programmer and its ranges build the
 * requests and decode what came back. They share the device's single reply buffer, so data has to
 * be read or copied out before the next call. A failed transfer is remembered, and later calls on
 * that device are refused at once.
 */
#include "device/DreamRpc/DreamRpcCore.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::uint16_t kLongReplyMarker = 0x7453;  // "St"
constexpr std::uint16_t kShortReplyMarker = 0x7473; // "st"
// The header fills 12 of these bytes; the last four stay zero.
constexpr std::uint32_t kFrameHeaderBytes = 16;
constexpr int kInterfaceNameChars = 256;
constexpr int kDeviceStringChars = 128;

constexpr std::uint16_t kStatusDone = 0;
constexpr std::uint16_t kStatusData = 1;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The low word comes first here: bytes 78 56 34 12 give 0x12345678. Data records use the opposite
// word order, so they must not be read with this.
std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(le16(p)) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}

// Bits above the low 16 are dropped, so wider values have to be split into two words by the
// caller.
void put16(std::uint8_t* p, std::uint32_t value)
{
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Guards signed indices before they are cast: -1 would otherwise travel as 0xFFFF.
bool fitsWord(int value) { return value >= 0 && value <= 0xFFFF; }

// A payload of 16-bit words, little-endian on the wire.
class Payload
{
public:
    Payload& word(std::uint32_t value)
    {
        std::uint8_t b[2];
        put16(b, value);
        bytes.insert(bytes.end(), b, b + 2);
        return *this;
    }

    // The data record as the card expects it: c as two words, high word first.
    Payload& record(const DreamRpc::DreamProgrammer::DataRecord& r)
    {
        word(r.a).word(r.b).word(r.c >> 16).word(r.c & 0xFFFF);
        bytes.insert(bytes.end(), r.data, r.data + sizeof(r.data));
        return *this;
    }

    const void* data() const { return bytes.data(); }
    unsigned int size() const { return static_cast<unsigned int>(bytes.size()); }

private:
    std::vector<std::uint8_t> bytes;
};

const std::uint8_t* replyBytes(const DreamRpc::UsbDevice& usb)
{
    return reinterpret_cast<const std::uint8_t*>(usb.responseData());
}

// The reply data's byte length; 0 when there is no data to read.
std::uint32_t replyByteCount(const DreamRpc::UsbDevice& usb)
{
    return replyBytes(usb) != nullptr ? usb.responseWordCount() * 2 : 0;
}

// A zero-terminated string that lies wholly inside the data, or null.
const char* terminatedString(const std::uint8_t* data, std::uint32_t from, std::uint32_t size)
{
    if (data == nullptr || from >= size)
        return nullptr;
    if (std::memchr(data + from, 0, size - from) == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(data + from);
}

// Reply text lies in a buffer that the next call overwrites, so names that must last are copied.
// Null gives an empty pointer, not an empty string.
std::unique_ptr<char[]> copyName(const char* text)
{
    if (text == nullptr)
        return {};
    const auto length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

// Reads 72 bytes without checking, so callers first make sure that the reply has exactly 36 words.
void recordFromReply(const std::uint8_t* d, DreamRpc::DreamProgrammer::DataRecord& record)
{
    record.a = le16(d);
    record.b = le16(d + 2);
    record.c = (static_cast<std::uint32_t>(le16(d + 4)) << 16) | le16(d + 6);
    std::memcpy(record.data, d + 8, sizeof(record.data));
}

enum class DataReply
{
    refused, // call failed, odd status or unexpected size
    done,    // status 0: nothing to copy
    data     // status 1 with the expected word count
};

// Status 0 is tested first and accepted whatever the word count is; the count matters only for
// status 1.
DataReply classifyDataReply(const DreamRpc::UsbDevice& usb, unsigned int expectedWords)
{
    if (usb.lastStatus() == kStatusDone)
        return DataReply::done;
    if (usb.lastStatus() != kStatusData || usb.responseWordCount() != expectedWords || replyBytes(usb) == nullptr)
        return DataReply::refused;
    return DataReply::data;
}

// A call whose reply carries expectedWords data words or nothing. False when
// refused; otherwise data points at the reply's data, or is null for "done".
bool callForData(DreamRpc::UsbDevice& usb, unsigned short code, const Payload& request,
                 unsigned int expectedWords, const std::uint8_t*& data)
{
    data = nullptr;
    if (! usb.call(code, request.data(), request.size(), nullptr, 0, 0))
        return false;
    switch (classifyDataReply(usb, expectedWords))
    {
        case DataReply::done: return true;
        case DataReply::refused: return false;
        case DataReply::data: break;
    }
    data = replyBytes(usb);
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
DreamRpcReferencedInstance::~DreamRpcReferencedInstance() = default;

unsigned int DreamRpcReferencedInstance::addRef() { return ++refCount; }

// The count is a plain integer without locking, so references must not be changed from several
// threads at once. The result is kept in a local because the member is gone after the delete.
unsigned int DreamRpcReferencedInstance::release()
{
    const auto remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

// ---------------------------------------------------------------------------
DreamRpc::DreamProgrammer* DreamRpcCore::createProgrammer(UsbDevice* device)
{
    return DreamProgrammer_Core::create(device);
}

// Checks what the descriptors alone can tell, before the interface is opened to read its name. The
// endpoint outputs mean something only when the result is true.
bool DreamRpcCore::interfaceCanQualify(const InterfaceInfo& info, std::uint8_t& inEndpoint, std::uint8_t& outEndpoint)
{
    // Class 0xFF is the vendor-specific class of the USB standard.
    if (info.endpoints.size() != 2 || info.interfaceClass != 0xFF)
        return false;
    if (info.interfaceSubClass != 0xFF && info.interfaceSubClass != 0x44)
        return false;
    if (info.interfaceProtocol != 0xFF && info.interfaceProtocol != 0x00)
        return false;
    // Index 0 means that the interface has no string, so its name could never match.
    if (info.stringIndex == 0)
        return false;

    bool haveIn = false, haveOut = false;
    for (const auto& ep : info.endpoints)
    {
        // The low two attribute bits give the transfer type, and 2 is bulk. Bit 7 of the address
        // marks an IN endpoint. With exactly two endpoints, both flags end up set only for one
        // bulk endpoint in each direction.
        if ((ep.attributes & 0x03) != 0x02)
            continue;
        if ((ep.address & 0x80) != 0)
        {
            inEndpoint = ep.address;
            haveIn = true;
        }
        else
        {
            outEndpoint = ep.address;
            haveOut = true;
        }
    }
    return haveIn && haveOut;
}

// The last bracket must open exactly "(RPC)" and nothing may follow it: "Card (RPC)" passes, "Card
// (RPC) 2" does not.
bool DreamRpcCore::isRpcInterfaceName(const std::string& name)
{
    const auto open = name.rfind('(');
    return open != std::string::npos && name.compare(open, std::string::npos, "(RPC)") == 0;
}

// Skips the two-byte descriptor header and stops at a zero character. A transfer of 9 bytes holds
// three whole units; the odd byte is ignored. A negative transfer result gives an empty string.
std::string DreamRpcCore::stringFromDescriptor(const std::uint8_t* bytes, int transferred, int maxChars)
{
    std::string text;
    if (bytes == nullptr || transferred < 2 || maxChars <= 0)
        return text;
    // Only whole UTF-16 units that arrived; each gives its low byte.
    const int units = std::min((transferred - 2) / 2, maxChars);
    for (int i = 0; i < units; ++i)
    {
        const auto c = static_cast<char>(bytes[2 + 2 * i]);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

std::string DreamRpcCore::readString(InterfacePort& port, std::uint8_t index, int maxChars)
{
    if (index == 0 || maxChars <= 0)
        return {};
    // Two bytes for each character plus the two-byte descriptor header.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(2 * maxChars + 2));
    const int size = static_cast<int>(buffer.size());
    const int transferred = port.readStringDescriptor(index, buffer.data(), size);
    // The reported count is capped at the buffer size, so the decoder cannot run past the buffer.
    return stringFromDescriptor(buffer.data(), std::min(transferred, size), maxChars);
}

// ---------------------------------------------------------------------------
DreamRpcCore::UsbDevice_Core::UsbDevice_Core(const Identity& identity, std::unique_ptr<InterfacePort> interfacePort)
    : ids(identity), port(std::move(interfacePort))
{
}

DreamRpcCore::UsbDevice_Core::~UsbDevice_Core()
{
    // The interface is closed before its strings and reply buffer go.
    port.reset();
}

const char* DreamRpcCore::UsbDevice_Core::manufacturer() const
{
    return ids.manufacturer.empty() ? nullptr : ids.manufacturer.c_str();
}

const char* DreamRpcCore::UsbDevice_Core::product() const
{
    return ids.product.empty() ? nullptr : ids.product.c_str();
}

const char* DreamRpcCore::UsbDevice_Core::serialNumber() const
{
    return ids.serialNumber.empty() ? nullptr : ids.serialNumber.c_str();
}

// Used for transfer errors, after which it is unknown where the next reply would begin. Dropping
// the word count hides the earlier reply; returning false lets callers fail in one statement.
bool DreamRpcCore::UsbDevice_Core::fail()
{
    failed = true;
    replyWords = 0;
    return false;
}

// Grows by doubling and never shrinks. The old contents are lost, so it must run before any part
// of the new reply is copied in, and pointers from an earlier responseData() end here.
void DreamRpcCore::UsbDevice_Core::ensureCapacity(std::uint32_t needed)
{
    if (capacityBytes >= needed)
        return;
    std::uint32_t capacity = kFirstReadBytes;
    while (capacity < needed)
        capacity *= 2;
    buffer.reset();
    buffer = std::make_unique<std::uint16_t[]>(capacity / 2);
    capacityBytes = capacity;
}

// Goes through four steps in order: check the arguments, write the frame, write the bulk chunks,
// read the reply. Bad arguments give false without marking the device as failed, because nothing
// has been sent yet. True means only that a reply arrived; callers must still look at its status.
bool DreamRpcCore::UsbDevice_Core::call(unsigned short command, const void* payload, unsigned int payloadBytes,
                                        const void* bulkData, unsigned int chunkBytes, unsigned int chunkCount)
{
    if (failed)
        return false;
    // Reset before the argument checks, so that a refused call leaves no earlier reply to be taken
    // for its own.
    replyWords = 0;

    const bool bulk = bulkData != nullptr && chunkBytes != 0 && chunkCount != 0;
    // A null payload must come with size 0, and a non-null one with a size above 0.
    if ((payload == nullptr) != (payloadBytes == 0))
        return false;
    if (payloadBytes > kMaxPayloadBytes || (payloadBytes & 1) != 0)
        return false;
    // The frame has 16-bit fields for the chunk size and count; wider values
    // are refused rather than cut.
    if (bulk && (chunkBytes > 0xFFFF || chunkCount > 0xFFFF))
        return false;
    if (port == nullptr)
        return fail();

    // After the four-byte mark come chunk size, chunk count, command and payload length in words.
    // A request of three words has length 3 and goes out as 16 + 6 = 22 bytes.
    std::uint8_t frame[kFrameHeaderBytes + kMaxPayloadBytes] = {};
    std::memcpy(frame, "BUbu", 4);
    put16(frame + 4, bulk ? chunkBytes : 0);
    put16(frame + 6, bulk ? chunkCount : 0);
    put16(frame + 8, command);
    put16(frame + 10, payloadBytes / 2);
    if (payloadBytes != 0)
        std::memcpy(frame + kFrameHeaderBytes, payload, payloadBytes);
    if (! port->bulkWrite(frame, kFrameHeaderBytes + payloadBytes))
        return fail();

    if (bulk)
    {
        // Each chunk is a transfer of its own, and the source must hold chunkBytes * chunkCount
        // bytes.
        const auto* chunk = static_cast<const std::uint8_t*>(bulkData);
        for (unsigned int i = 0; i < chunkCount; ++i, chunk += chunkBytes)
            if (! port->bulkWrite(chunk, chunkBytes))
                return fail();
    }

    // The reply's length is known only once its header is here, so the first read goes into a
    // fixed buffer and a second one fetches the rest if needed.
    std::uint32_t received = 0;
    if (! port->bulkRead(firstRead, kFirstReadBytes, received))
        return fail();
    received = std::min(received, kFirstReadBytes);

    // Without a status word there is nothing to report.
    if (received < 8)
        return false;
    status = le16(firstRead + 6);

    std::uint32_t length = received;
    // Only the long form states its length: word 4 counts the data words behind a five-word
    // header. A count of 36 gives 36 * 2 + 10 = 82 bytes. Other replies are taken to end with the
    // first read.
    if (received >= 10 && le16(firstRead + 2) == kLongReplyMarker)
        length = static_cast<std::uint32_t>(le16(firstRead + 8)) * 2 + 10;

    // The first read may bring more than the stated length, and all of it is copied below, so the
    // larger of the two decides the size.
    ensureCapacity(std::max(length, received));
    std::memcpy(bytes(), firstRead, received);

    if (length > received)
    {
        const std::uint32_t rest = length - received;
        std::uint32_t more = 0;
        if (! port->bulkRead(bytes() + received, rest, more))
            return fail();
        // A reply shorter than its length field is not handed out.
        if (more != rest)
            return false;
    }

    // Bytes beyond the stated length, or a single odd byte at the end, are not counted.
    replyWords = length / 2;
    return true;
}

// Gives the data words without the header, which is four words in the short form and five in the
// long form. The long form's own count is capped by what was really stored. An unknown marker
// counts as no data.
unsigned int DreamRpcCore::UsbDevice_Core::responseWordCount() const
{
    if (replyWords < 4 || buffer == nullptr)
        return 0;
    const auto marker = le16(bytes() + 2);
    if (marker == kLongReplyMarker)
        return replyWords < 5 ? 0 : std::min<unsigned int>(le16(bytes() + 8), replyWords - 5);
    if (marker == kShortReplyMarker)
        return replyWords - 4;
    return 0;
}

// The pointer can be non-null even when there are no data words, so the word count has to be
// checked before reading through it.
const unsigned short* DreamRpcCore::UsbDevice_Core::responseData() const
{
    if (buffer == nullptr)
        return nullptr;
    const bool longForm = replyWords >= 5 && le16(bytes() + 2) == kLongReplyMarker;
    return buffer.get() + (longForm ? 5 : 4);
}

// ---------------------------------------------------------------------------
DreamRpc::UsbDevice* DreamRpcCore::Enumerator_Core::openDevice()
{
    while (hasCurrent())
    {
        DeviceInfo info;
        if (describeCurrent(info))
        {
            for (const auto& iface : info.interfaces)
            {
                std::uint8_t in = 0, out = 0;
                if (! interfaceCanQualify(iface, in, out))
                    continue;
                // The name can be read only through an open port. A port that does not match is
                // closed when it goes out of scope at the continue.
                auto port = openInterface(iface, in, out);
                if (port == nullptr)
                    continue;
                if (! isRpcInterfaceName(readString(*port, iface.stringIndex, kInterfaceNameChars)))
                    continue;

                UsbDevice_Core::Identity identity;
                identity.vendorId = info.vendorId;
                identity.productId = info.productId;
                identity.releaseNumber = info.releaseNumber;
                identity.manufacturer = readString(*port, info.manufacturerIndex, kDeviceStringChars);
                identity.product = readString(*port, info.productIndex, kDeviceStringChars);
                identity.serialNumber = readString(*port, info.serialNumberIndex, kDeviceStringChars);
                return new UsbDevice_Core(identity, std::move(port));
            }
        }
        if (! next())
            break;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
DreamRpcCore::DreamProgrammer_Core::DreamProgrammer_Core(DreamRpc::UsbDevice* device) : usb(device) {}

DreamRpcCore::DreamProgrammer_Core::~DreamProgrammer_Core() = default;

// The new object starts with one reference, so release() on a bad table deletes it. The programmer
// takes no reference of its own on the device.
DreamRpcCore::DreamProgrammer_Core* DreamRpcCore::DreamProgrammer_Core::create(DreamRpc::UsbDevice* device)
{
    if (device == nullptr)
        return nullptr;
    // The result is not needed: if the transfer broke, the device is marked as failed and the next
    // call returns false immediately.
    device->call(0x0F01, nullptr, 0, nullptr, 0, 0);
    const Payload request = Payload().word(1);
    if (! device->call(0x1000, request.data(), request.size(), nullptr, 0, 0))
        return nullptr;
    auto* programmer = new DreamProgrammer_Core(device);
    if (! programmer->parseRangeTable())
    {
        programmer->release();
        return nullptr;
    }
    return programmer;
}

// The table has an 8-byte header with block size, record count and format, followed by the
// records.
bool DreamRpcCore::DreamProgrammer_Core::parseRangeTable()
{
    const std::uint32_t n = replyByteCount(*usb);
    const std::uint8_t* d = replyBytes(*usb);
    if (n < 8)
        return false;

    const std::uint32_t count = le16(d + 2);
    const std::uint16_t format = le16(d + 4);
    std::uint32_t recordBytes = 0;
    if (format == 1)
        recordBytes = 24;
    else if (format == 0)
        recordBytes = 16;
    else
        return false;
    // The size must match exactly, which keeps the record reads below inside the data. Two records
    // of format 1 need 2 * 24 + 8 = 56 bytes.
    if (count * recordBytes + 8 != n)
        return false;

    blockWords = le16(d);
    for (std::uint32_t k = 0; k < count; ++k)
    {
        const std::uint8_t* rec = d + 8 + k * recordBytes;
        // Start and length arrive as upper halves only, in steps of 65536 bytes: a word of 3 means
        // 0x30000.
        const std::uint32_t start = static_cast<std::uint32_t>(le16(rec)) << 16;
        const std::uint32_t length = static_cast<std::uint32_t>(le16(rec + 2)) << 16;
        const std::uint32_t attribute = format == 1 ? le16(rec + 4) : 0;
        // In both formats the name fills the last 12 bytes of the record, since 24 - 12 and 16 - 4
        // are both 12.
        const std::uint8_t* name = format == 1 ? rec + 12 : rec + 4;
        // Each range keeps a reference to this programmer and lives on the heap, so pointers given
        // out by range() stay valid while the vector grows.
        ranges.push_back(std::make_unique<RangeInfo_Core>(*this, start, length, attribute, name, 12));
    }
    return true;
}

DreamRpc::DreamProgrammer::RangeInfo* DreamRpcCore::DreamProgrammer_Core::range(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= ranges.size())
        return nullptr;
    return ranges[static_cast<std::size_t>(index)].get();
}

const DreamRpc::DreamProgrammer::Entry* DreamRpcCore::DreamProgrammer_Core::entry(int index) const
{
    if (! entryIndexValid(index))
        return nullptr;
    return &entries[static_cast<std::size_t>(index)];
}

bool DreamRpcCore::DreamProgrammer_Core::entryIndexValid(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < entries.size();
}

// The entry only borrows the pointer that entryNames owns. Both vectors must therefore keep the
// same length and order, and the slot must exist before this is called.
void DreamRpcCore::DreamProgrammer_Core::setEntryName(std::size_t index, const char* text)
{
    entryNames[index] = copyName(text);
    entries[index].name = entryNames[index].get();
}

bool DreamRpcCore::DreamProgrammer_Core::command1004() { return usb->call(0x1004, nullptr, 0, nullptr, 0, 0); }

// The record goes both ways: its present contents are sent after the index, 37 words in all, and
// the answer overwrites it. On status 0 the result is true and the record stays as it was.
bool DreamRpcCore::DreamProgrammer_Core::readRecord1007(int index, DataRecord& record)
{
    if (! fitsWord(index))
        return false;
    const Payload request = Payload().word(static_cast<std::uint32_t>(index)).record(record);
    const std::uint8_t* d = nullptr;
    if (! callForData(*usb, 0x1007, request, 36, d))
        return false;
    if (d != nullptr)
        recordFromReply(d, record);
    return true;
}

unsigned int DreamRpcCore::DreamProgrammer_Core::refreshEntries()
{
    const Payload request = Payload().word(0x0100).word(0x1000).word(0xFFFF);
    if (! usb->call(0x1008, request.data(), request.size(), nullptr, 0, 0) || usb->lastStatus() != kStatusData)
        return 0;

    entries.clear();
    entryNames.clear();

    const std::uint32_t w = usb->responseWordCount();
    const std::uint32_t size = replyByteCount(*usb);
    const std::uint8_t* d = replyBytes(*usb);
    // Words 0 and 1 (count and record length) must both have arrived.
    if (w < 2 || size == 0 || le16(d + 2) != 8)
        return 0;
    const std::uint32_t count = le16(d);
    // Of each record only the first five words are read, so the last word touched is number count
    // * 8 - 2, which this test keeps inside the data.
    if (count == 0 || count * 8 >= w)
        return 0;

    entries.reserve(count);
    entryNames.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k)
    {
        const std::uint8_t* rec = d + 4 + 16 * k;
        Entry e;
        e.key = le16(rec);
        e.value = le32(rec + 4);
        e.value2 = le16(rec + 8);
        entries.push_back(e);
        // Adds the empty name slot first, so that setEntryName() finds both vectors at equal
        // length.
        entryNames.emplace_back();

        // A name outside the data or without its terminator there is dropped.
        const std::uint32_t nameOffset = le16(rec + 2);
        const char* name = nameOffset == 0 ? nullptr : terminatedString(d, nameOffset * 2, size);
        if (name != nullptr && *name != 0)
            setEntryName(entries.size() - 1, name);
    }
    return entryCount();
}

// Asks twice, first for the name and then for the values, and compares each answer with what is
// stored. The name must be handled before the second call, which overwrites the reply it lies in.
bool DreamRpcCore::DreamProgrammer_Core::refreshEntry(int index, int sub)
{
    if (! entryIndexValid(index) || ! fitsWord(sub))
        return false;
    const auto i = static_cast<std::size_t>(index);
    bool changed = false;

    const Payload askName = Payload().word(0x0100).word(static_cast<std::uint32_t>(index))
                                .word(static_cast<std::uint32_t>(sub)).word(1);
    if (! usb->call(0x1008, askName.data(), askName.size(), nullptr, 0, 0))
        return false;
    if (usb->lastStatus() == kStatusData && usb->responseWordCount() >= 1)
    {
        const char* name = terminatedString(replyBytes(*usb), 0, replyByteCount(*usb));
        if (name != nullptr && (entries[i].name == nullptr || std::strcmp(name, entries[i].name) != 0))
        {
            setEntryName(i, name);
            changed = true;
        }
    }

    Entry& e = entries[i];
    // The known values are sent along, low word first: 0x00012345 goes out as 0x2345 and 0x0001.
    // The reply uses the same order, followed by value2.
    const Payload askValues = Payload().word(0x0100).word(static_cast<std::uint32_t>(index))
                                  .word(static_cast<std::uint32_t>(sub)).word(3)
                                  .word(e.value & 0xFFFF).word(e.value >> 16).word(e.value2);
    if (! usb->call(0x1008, askValues.data(), askValues.size(), nullptr, 0, 0))
        return false;
    if (usb->lastStatus() == kStatusData && usb->responseWordCount() == 3)
    {
        const std::uint8_t* d = replyBytes(*usb);
        const std::uint32_t value = le32(d);
        const std::uint16_t value2 = le16(d + 4);
        if (value != e.value || value2 != e.value2)
        {
            e.value = value;
            e.value2 = value2;
            changed = true;
        }
    }
    return changed;
}

// Sends four selecting words and the record, 40 words or 80 bytes. Status 1 alone decides success;
// the caller's record is replaced only when the reply carries a full one of 36 words.
bool DreamRpcCore::DreamProgrammer_Core::writeEntry(int index, int sub, DataRecord& record)
{
    if (! entryIndexValid(index) || ! fitsWord(sub))
        return false;
    const Payload request = Payload().word(0x0100).word(static_cast<std::uint32_t>(index))
                                .word(static_cast<std::uint32_t>(sub)).word(0).record(record);
    if (! usb->call(0x1008, request.data(), request.size(), nullptr, 0, 0) || usb->lastStatus() != kStatusData)
        return false;
    if (usb->responseWordCount() != 36 || replyBytes(*usb) == nullptr)
        return true;
    recordFromReply(replyBytes(*usb), record);
    return true;
}

// Selects the text with the fourth request word. An empty string is reported as null, so callers
// have one case for "no text". The pointer leads into the reply buffer and is not a copy.
const char* DreamRpcCore::DreamProgrammer_Core::queryString(int index, int sub, std::uint16_t selector)
{
    if (! entryIndexValid(index) || ! fitsWord(sub))
        return nullptr;
    const Payload request = Payload().word(0x0100).word(static_cast<std::uint32_t>(index))
                                .word(static_cast<std::uint32_t>(sub)).word(selector);
    if (! usb->call(0x1008, request.data(), request.size(), nullptr, 0, 0) || usb->lastStatus() != kStatusData)
        return nullptr;
    const char* text = terminatedString(replyBytes(*usb), 0, replyByteCount(*usb));
    return text != nullptr && *text != 0 ? text : nullptr;
}

const char* DreamRpcCore::DreamProgrammer_Core::queryString2(int index, int sub) { return queryString(index, sub, 2); }

const char* DreamRpcCore::DreamProgrammer_Core::queryString4(int index, int sub) { return queryString(index, sub, 4); }

// ---------------------------------------------------------------------------
DreamRpcCore::DreamProgrammer_Core::RangeInfo_Core::RangeInfo_Core(DreamProgrammer_Core& owner, std::uint32_t start,
                                                                   std::uint32_t length, std::uint32_t attribute,
                                                                   const std::uint8_t* nameBytes,
                                                                   std::size_t nameLimit)
    : programmer(owner), startByte(start), lengthBytes(length), attr(attribute)
{
    // One byte of the field is left for the terminator, because a name of full length has none in
    // the table.
    const std::size_t limit = std::min<std::size_t>(nameLimit, sizeof(nameField) - 1);
    for (std::size_t i = 0; i < limit && nameBytes[i] != 0; ++i)
        nameField[i] = static_cast<char>(nameBytes[i]);
}

// Sends the argument low word first and exactly as given: this range's start is not added, nor is
// its length checked.
bool DreamRpcCore::DreamProgrammer_Core::RangeInfo_Core::select(unsigned int argument)
{
    const Payload request = Payload().word(argument & 0xFFFF).word(argument >> 16);
    return programmer.device()->call(0x1001, request.data(), request.size(), nullptr, 0, 0);
}

// Each block becomes one bulk chunk of twice as many bytes: 256 words make chunks of 512 bytes.
// The data must hold wordsPerBlock * blockCount words.
bool DreamRpcCore::DreamProgrammer_Core::RangeInfo_Core::write(const void* data, unsigned int wordsPerBlock,
                                                               unsigned int blockCount)
{
    if (wordsPerBlock != programmer.blockSize())
        return false;
    return programmer.device()->call(0x1003, nullptr, 0, data, wordsPerBlock * 2, blockCount);
}

bool DreamRpcCore::DreamProgrammer_Core::RangeInfo_Core::command1002()
{
    return programmer.device()->call(0x1002, nullptr, 0, nullptr, 0, 0);
}

// Both values are input and output: they are sent with the request and replaced by the two words
// of the answer. On status 0 the call succeeds and they keep what the caller put in.
bool DreamRpcCore::DreamProgrammer_Core::RangeInfo_Core::query1005(unsigned short& first, unsigned short& second)
{
    auto* dev = programmer.device();
    const Payload request = Payload().word(first).word(second);
    const std::uint8_t* d = nullptr;
    if (! callForData(*dev, 0x1005, request, 2, d))
        return false;
    if (d == nullptr)
        return true;
    first = le16(d);
    second = le16(d + 2);
    return true;
}

// Works like query1005 with a 32-bit value added. That value travels high word first in both
// directions, unlike the argument of select(), so 0x00012345 is sent as 0x0001 and 0x2345.
bool DreamRpcCore::DreamProgrammer_Core::RangeInfo_Core::query1006(unsigned short& first, unsigned short& second,
                                                                   unsigned int& value)
{
    auto* dev = programmer.device();
    const Payload request = Payload().word(first).word(second).word(value >> 16).word(value & 0xFFFF);
    const std::uint8_t* d = nullptr;
    if (! callForData(*dev, 0x1006, request, 4, d))
        return false;
    if (d == nullptr)
        return true;
    first = le16(d);
    second = le16(d + 2);
    value = (static_cast<std::uint32_t>(le16(d + 4)) << 16) | le16(d + 6);
    return true;
}
