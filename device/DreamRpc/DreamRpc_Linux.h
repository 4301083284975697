#pragma once

#include "device/DreamRpc/DreamRpcCore.h"

#include <memory>

struct libusb_context;
struct libusb_device;

// The Linux client, on libusb-1.0. Opening a device needs access rights to
// its USB device node; without libusb or without devices no enumerator or
// device comes out, as on a system without the card.
class DreamRpcLinux : public DreamRpcCore
{
public:
    class Enumerator_Linux;
    class InterfacePort_Linux;
    class Session;

    DreamRpcLinux();

    Enumerator* createEnumerator(unsigned short vendorId, unsigned short productId) override;
    double now() override;

protected:
    ~DreamRpcLinux() override;

private:
    std::shared_ptr<Session> session;
};

// One libusb context per process, kept alive by every client, enumerator and
// opened interface that uses it.
class DreamRpcLinux::Session
{
public:
    static std::shared_ptr<Session> acquire();
    ~Session();
    libusb_context* context() const { return ctx; }

private:
    Session();
    libusb_context* ctx = nullptr;
};

class DreamRpcLinux::Enumerator_Linux : public DreamRpcCore::Enumerator_Core
{
public:
    // Null when the device list cannot be read.
    static Enumerator_Linux* create(std::shared_ptr<Session> session, unsigned short vendorId,
                                    unsigned short productId);

    bool next() override;
    bool hasCurrent() const override;

    unsigned short requestedVendorId() const { return wantedVendorId; }
    unsigned short requestedProductId() const { return wantedProductId; }

protected:
    ~Enumerator_Linux() override;
    bool describeCurrent(DeviceInfo& info) override;
    std::unique_ptr<InterfacePort> openInterface(const InterfaceInfo& info, std::uint8_t inEndpoint,
                                                 std::uint8_t outEndpoint) override;

private:
    Enumerator_Linux(std::shared_ptr<Session> session, libusb_device** list, long count, unsigned short vendorId,
                     unsigned short productId);

    std::shared_ptr<Session> session;
    libusb_device** list;
    long count;
    long current = 0;
    unsigned short wantedVendorId;  // kept, not used for matching
    unsigned short wantedProductId;
};
