#pragma once

#include "device/DreamRpc/DreamRpc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The platform-independent part of the client: discovery rules, request
// frames, reply parsing and the programming protocol. A platform supplies
// the device list with its descriptors, the opening of an interface (string
// descriptors and blocking bulk transfers through it) and the clock.
class DreamRpcCore : public DreamRpc
{
public:
    class UsbDevice_Core;
    class Enumerator_Core;
    class DreamProgrammer_Core;

    struct EndpointInfo
    {
        std::uint8_t address = 0;    // bit 7 set: IN
        std::uint8_t attributes = 0; // bits 0-1: transfer type, 2 = bulk
    };

    struct InterfaceInfo
    {
        std::uint8_t number = 0;
        std::uint8_t alternateSetting = 0;
        std::uint8_t interfaceClass = 0;
        std::uint8_t interfaceSubClass = 0;
        std::uint8_t interfaceProtocol = 0;
        std::uint8_t stringIndex = 0;
        std::vector<EndpointInfo> endpoints;
    };

    struct DeviceInfo
    {
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        std::uint16_t releaseNumber = 0;
        std::uint8_t manufacturerIndex = 0;
        std::uint8_t productIndex = 0;
        std::uint8_t serialNumberIndex = 0;
        std::vector<InterfaceInfo> interfaces;
    };

    // One opened interface; the destructor closes it.
    class InterfacePort
    {
    public:
        virtual ~InterfacePort() = default;
        // A GET_DESCRIPTOR request for string `index`, language 0; the number
        // of bytes transferred, or -1.
        virtual int readStringDescriptor(std::uint8_t index, std::uint8_t* buffer, int maxBytes) = 0;
        // Blocking; false unless all bytes went out.
        virtual bool bulkWrite(const std::uint8_t* data, std::uint32_t bytes) = 0;
        // Blocking; up to maxBytes.
        virtual bool bulkRead(std::uint8_t* buffer, std::uint32_t maxBytes, std::uint32_t& received) = 0;
    };

    DreamProgrammer* createProgrammer(UsbDevice* device) override;

    // The discovery rules, for the platform parts and the tests.
    static bool interfaceCanQualify(const InterfaceInfo& info, std::uint8_t& inEndpoint, std::uint8_t& outEndpoint);
    static bool isRpcInterfaceName(const std::string& name);
    // Characters of a string descriptor (low bytes of its UTF-16 units), at
    // most maxChars; empty when the descriptor cannot be read.
    static std::string readString(InterfacePort& port, std::uint8_t index, int maxChars);
    static std::string stringFromDescriptor(const std::uint8_t* bytes, int transferred, int maxChars);

    static constexpr int kApiVersion = 256;
    static constexpr unsigned int kMaxPayloadBytes = 128;
    static constexpr unsigned int kFirstReadBytes = 512;
};

class DreamRpcCore::UsbDevice_Core : public DreamRpc::UsbDevice
{
public:
    struct Identity
    {
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        std::uint16_t releaseNumber = 0;
        std::string manufacturer; // empty: none
        std::string product;
        std::string serialNumber;
    };

    UsbDevice_Core(const Identity& identity, std::unique_ptr<InterfacePort> port);

    unsigned short vendorId() const override { return ids.vendorId; }
    unsigned short productId() const override { return ids.productId; }
    unsigned short releaseNumber() const override { return ids.releaseNumber; }
    const char* manufacturer() const override;
    const char* product() const override;
    const char* serialNumber() const override;
    bool isOk() const override { return ! failed; }

    bool call(unsigned short command, const void* payload, unsigned int payloadBytes,
              const void* bulkData, unsigned int chunkBytes, unsigned int chunkCount) override;

    unsigned int responseWordCount() const override;
    const unsigned short* responseData() const override;
    unsigned short lastStatus() const override { return status; }

    // Bytes the reply buffer holds; it only grows.
    std::uint32_t replyCapacity() const { return capacityBytes; }

protected:
    ~UsbDevice_Core() override;

private:
    bool fail();
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(buffer.get()); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(buffer.get()); }
    void ensureCapacity(std::uint32_t needed);

    Identity ids;
    std::unique_ptr<InterfacePort> port;
    bool failed = false;
    std::uint16_t status = 0;
    // Words, so the data can be handed out as 16-bit words.
    std::unique_ptr<std::uint16_t[]> buffer;
    std::uint32_t capacityBytes = 0;
    std::uint32_t replyWords = 0;
    std::uint8_t firstRead[kFirstReadBytes] = {};
};

// Discovery over the platform's device list. The platform part moves through
// the list (next, hasCurrent) and supplies the primitives below.
class DreamRpcCore::Enumerator_Core : public DreamRpc::Enumerator
{
public:
    UsbDevice* openDevice() override;

protected:
    // Descriptors of the current device, read without opening it.
    virtual bool describeCurrent(DeviceInfo& info) = 0;
    // Opens (claims) one interface of the current device; null on failure.
    virtual std::unique_ptr<InterfacePort> openInterface(const InterfaceInfo& info, std::uint8_t inEndpoint,
                                                         std::uint8_t outEndpoint) = 0;
};

class DreamRpcCore::DreamProgrammer_Core : public DreamRpc::DreamProgrammer
{
public:
    class RangeInfo_Core;

    // Null unless the device answers with a well-formed range table.
    static DreamProgrammer_Core* create(DreamRpc::UsbDevice* device);

    unsigned int blockSize() const override { return blockWords; }
    unsigned int rangeCount() const override { return static_cast<unsigned int>(ranges.size()); }
    RangeInfo* range(int index) override;
    bool command1004() override;
    bool readRecord1007(int index, DataRecord& record) override;
    unsigned int refreshEntries() override;
    unsigned int entryCount() const override { return static_cast<unsigned int>(entries.size()); }
    const Entry* entry(int index) const override;
    bool refreshEntry(int index, int sub) override;
    bool writeEntry(int index, int sub, DataRecord& record) override;
    const char* queryString2(int index, int sub) override;
    const char* queryString4(int index, int sub) override;

    DreamRpc::UsbDevice* device() const { return usb; }

protected:
    ~DreamProgrammer_Core() override;

private:
    explicit DreamProgrammer_Core(DreamRpc::UsbDevice* device);
    bool parseRangeTable();
    const char* queryString(int index, int sub, std::uint16_t selector);
    bool entryIndexValid(int index) const;
    void setEntryName(std::size_t index, const char* text);

    DreamRpc::UsbDevice* usb;
    std::uint32_t blockWords = 0;
    std::vector<std::unique_ptr<RangeInfo_Core>> ranges;
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<char[]>> entryNames; // beside entries, same order
};

class DreamRpcCore::DreamProgrammer_Core::RangeInfo_Core : public DreamRpc::DreamProgrammer::RangeInfo
{
public:
    RangeInfo_Core(DreamProgrammer_Core& owner, std::uint32_t start, std::uint32_t length, std::uint32_t attribute,
                   const std::uint8_t* nameBytes, std::size_t nameLimit);

    bool select(unsigned int argument) override;
    bool write(const void* data, unsigned int wordsPerBlock, unsigned int blockCount) override;
    bool command1002() override;
    bool command1004() override { return programmer.command1004(); }
    bool query1005(unsigned short& first, unsigned short& second) override;
    bool query1006(unsigned short& first, unsigned short& second, unsigned int& value) override;
    unsigned int blockSize() const override { return programmer.blockSize(); }

    unsigned int start() const override { return startByte; }
    unsigned int length() const override { return lengthBytes; }
    unsigned int attribute() const override { return attr; }
    const char* name() const override { return nameField; }

private:
    DreamProgrammer_Core& programmer;
    std::uint32_t startByte;
    std::uint32_t lengthBytes;
    std::uint32_t attr;
    char nameField[16] = {};
};
