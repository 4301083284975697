#pragma once

// Client of the card's vendor-specific USB remote-procedure interface.
// Self-contained: no dependency on the application framework.
//
// Every object handed out by a factory or an open operation starts with a
// reference count of 1; the caller gives it back with release().

class DreamRpcReferencedInstance
{
protected:
    // Declared first: the destructor leads the virtual operations.
    virtual ~DreamRpcReferencedInstance();
    DreamRpcReferencedInstance() = default;

public:
    DreamRpcReferencedInstance(const DreamRpcReferencedInstance&) = delete;
    DreamRpcReferencedInstance& operator=(const DreamRpcReferencedInstance&) = delete;

    // Both return the count after the change; release() deletes the object
    // when the count reaches 0.
    virtual unsigned int addRef();
    virtual unsigned int release();

private:
    unsigned int refCount = 1;
};

class DreamRpc : public DreamRpcReferencedInstance
{
public:
    class UsbDevice;
    class Enumerator;
    class DreamProgrammer;

    // A new client for API version 256; null for any other version.
    static DreamRpc* create(int apiVersion);

    // Walks the USB devices of the system; null when the USB layer is not
    // available. The ids are kept but not used for matching.
    virtual Enumerator* createEnumerator(unsigned short vendorId, unsigned short productId) = 0;

    // Reads the card's range table; null when the device does not answer
    // with a well-formed one. The device must outlive the programmer.
    virtual DreamProgrammer* createProgrammer(UsbDevice* device) = 0;

    // Monotonic clock in seconds.
    virtual double now() = 0;
};

// One opened remote-procedure interface of a device.
class DreamRpc::UsbDevice : public DreamRpcReferencedInstance
{
public:
    virtual unsigned short vendorId() const = 0;
    virtual unsigned short productId() const = 0;
    virtual unsigned short releaseNumber() const = 0;
    // Null when the device has no such string.
    virtual const char* manufacturer() const = 0;
    virtual const char* product() const = 0;
    virtual const char* serialNumber() const = 0;
    // False once any transfer has failed; the device must then be reopened.
    virtual bool isOk() const = 0;

    // Sends one request frame (payload: 0 to 128 bytes, even) and, when
    // bulkData is given with non-zero chunk size and count, the bulk data in
    // chunkCount chunks of chunkBytes; then reads the reply.
    virtual bool call(unsigned short command, const void* payload, unsigned int payloadBytes,
                      const void* bulkData, unsigned int chunkBytes, unsigned int chunkCount) = 0;

    // The last reply's data; valid until the next call or the device's release.
    virtual unsigned int responseWordCount() const = 0;
    virtual const unsigned short* responseData() const = 0;
    virtual unsigned short lastStatus() const = 0;
};

class DreamRpc::Enumerator : public DreamRpcReferencedInstance
{
public:
    // Opens the first qualifying interface from the current device on and
    // stays on that device; null when the devices are exhausted.
    virtual UsbDevice* openDevice() = 0;
    virtual bool next() = 0;
    virtual bool hasCurrent() const = 0;
};

// The card's programming protocol: memory ranges and named entries.
class DreamRpc::DreamProgrammer : public DreamRpcReferencedInstance
{
public:
    class RangeInfo;

    // 72 bytes; on the wire c travels as two 16-bit words, high word first.
    struct DataRecord
    {
        unsigned short a = 0;
        unsigned short b = 0;
        unsigned int c = 0;
        unsigned char data[64] = {};
    };

    struct Entry
    {
        unsigned int key = 0;
        const char* name = nullptr; // owned by the programmer; null when the entry has none
        unsigned int value = 0;
        unsigned short value2 = 0;
    };

    virtual unsigned int blockSize() const = 0; // in 16-bit words
    virtual unsigned int rangeCount() const = 0;
    // Null when the index is not below the range count.
    virtual RangeInfo* range(int index) = 0;
    virtual bool command1004() = 0;
    virtual bool readRecord1007(int index, DataRecord& record) = 0;
    // The new entry count; 0 on failure, which keeps the old entries.
    virtual unsigned int refreshEntries() = 0;
    virtual unsigned int entryCount() const = 0;
    // Null when the index is not below the entry count.
    virtual const Entry* entry(int index) const = 0;
    // True when the entry's name or values changed.
    virtual bool refreshEntry(int index, int sub) = 0;
    virtual bool writeEntry(int index, int sub, DataRecord& record) = 0;
    // A string in the device's reply buffer, valid until its next call; or null.
    virtual const char* queryString2(int index, int sub) = 0;
    virtual const char* queryString4(int index, int sub) = 0;
};

// One memory range of the card; owned by its programmer.
class DreamRpc::DreamProgrammer::RangeInfo
{
public:
    RangeInfo() = default;
    RangeInfo(const RangeInfo&) = delete;
    RangeInfo& operator=(const RangeInfo&) = delete;
    virtual ~RangeInfo() = default;

    virtual bool select(unsigned int argument) = 0;
    // Refused unless wordsPerBlock equals the programmer's block size.
    virtual bool write(const void* data, unsigned int wordsPerBlock, unsigned int blockCount) = 0;
    virtual bool command1002() = 0;
    virtual bool command1004() = 0;
    virtual bool query1005(unsigned short& first, unsigned short& second) = 0;
    virtual bool query1006(unsigned short& first, unsigned short& second, unsigned int& value) = 0;
    virtual unsigned int blockSize() const = 0;

    virtual unsigned int start() const = 0;  // bytes
    virtual unsigned int length() const = 0; // bytes
    virtual unsigned int attribute() const = 0;
    virtual const char* name() const = 0; // up to 12 characters, zero-terminated
};
