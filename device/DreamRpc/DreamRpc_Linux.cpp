/*
 * Reaches the card's USB interface through libusb. DreamRpc::create hands out a client, the client
 * makes an enumerator over a snapshot of the device list, and openInterface turns the current
 * device into a port for blocking transfers. Matching rules stay in the base class, which gets its
 * data through describeCurrent. Client, enumerator and port share one Session, so the libusb
 * context stays open until the last of them is gone, in whatever order they are released.
 */
#include "device/DreamRpc/DreamRpc_Linux.h"

#include <libusb.h>

#include <ctime>
#include <mutex>

// Transfers wait for the card without a limit, as the protocol has no
// time-outs; libusb takes 0 for that.
static constexpr unsigned int kNoTimeout = 0;

// A client comes back even when libusb cannot start; that failure shows up later as a null
// enumerator. An apiVersion other than 256 gives null.
DreamRpc* DreamRpc::create(int apiVersion)
{
    if (apiVersion != DreamRpcCore::kApiVersion)
        return nullptr;
    return new DreamRpcLinux();
}

// ---------------------------------------------------------------------------
std::shared_ptr<DreamRpcLinux::Session> DreamRpcLinux::Session::acquire()
{
    static std::mutex lock;
    // Weak, so this static does not keep libusb open by itself: after the last user goes, the next
    // acquire builds a new context.
    static std::weak_ptr<Session> shared;
    // Without the lock two threads could both find the pointer expired and start two contexts.
    const std::lock_guard<std::mutex> guard(lock);
    auto session = shared.lock();
    if (session == nullptr)
    {
        session.reset(new Session());
        shared = session;
    }
    return session;
}

DreamRpcLinux::Session::Session()
{
    if (libusb_init(&ctx) != LIBUSB_SUCCESS)
        ctx = nullptr;
}

DreamRpcLinux::Session::~Session()
{
    // libusb_exit with null would act on libusb's default context, which this class does not own.
    if (ctx != nullptr)
        libusb_exit(ctx);
}

// ---------------------------------------------------------------------------
class DreamRpcLinux::InterfacePort_Linux : public DreamRpcCore::InterfacePort
{
public:
    InterfacePort_Linux(std::shared_ptr<Session> usbSession, libusb_device_handle* h, int number, std::uint8_t in,
                        std::uint8_t out)
        : session(std::move(usbSession)), handle(h), interfaceNumber(number), inEndpoint(in), outEndpoint(out)
    {
    }

    // Members are destroyed after this body, so session still holds the context open while the
    // interface is released and the handle closed.
    ~InterfacePort_Linux() override
    {
        libusb_release_interface(handle, interfaceNumber);
        libusb_close(handle);
    }

    int readStringDescriptor(std::uint8_t index, std::uint8_t* buffer, int maxBytes) override
    {
        // The request value has the descriptor type in the high byte and the index in the low one:
        // string 2 gives 0x0302. The length field has 16 bits, so maxBytes must not exceed 65535.
        const int rc = libusb_control_transfer(handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                               static_cast<std::uint16_t>((LIBUSB_DT_STRING << 8) | index), 0,
                                               buffer, static_cast<std::uint16_t>(maxBytes), kNoTimeout);
        return rc < 0 ? -1 : rc;
    }

    bool bulkWrite(const std::uint8_t* data, std::uint32_t bytes) override
    {
        int sent = 0;
        // libusb takes one non-const pointer for both directions; an OUT transfer just reads from
        // it.
        const int rc = libusb_bulk_transfer(handle, outEndpoint, const_cast<std::uint8_t*>(data),
                                            static_cast<int>(bytes), &sent, kNoTimeout);
        return rc == LIBUSB_SUCCESS && sent == static_cast<int>(bytes);
    }

    bool bulkRead(std::uint8_t* buffer, std::uint32_t maxBytes, std::uint32_t& received) override
    {
        int got = 0;
        // A short reply counts as success, with its size in received; on failure received keeps
        // its old value.
        const int rc = libusb_bulk_transfer(handle, inEndpoint, buffer, static_cast<int>(maxBytes), &got, kNoTimeout);
        if (rc != LIBUSB_SUCCESS || got < 0)
            return false;
        received = static_cast<std::uint32_t>(got);
        return true;
    }

private:
    std::shared_ptr<Session> session;
    libusb_device_handle* handle;
    int interfaceNumber;
    std::uint8_t inEndpoint;
    std::uint8_t outEndpoint;
};

// ---------------------------------------------------------------------------
DreamRpcLinux::DreamRpcLinux() : session(Session::acquire()) {}

DreamRpcLinux::~DreamRpcLinux() = default;

DreamRpc::Enumerator* DreamRpcLinux::createEnumerator(unsigned short vendorId, unsigned short productId)
{
    return Enumerator_Linux::create(session, vendorId, productId);
}

double DreamRpcLinux::now()
{
    // Counts from an unspecified start and ignores changes of the wall clock, so use differences:
    // 2 s and 500000000 ns give 2.5.
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// ---------------------------------------------------------------------------
DreamRpcLinux::Enumerator_Linux* DreamRpcLinux::Enumerator_Linux::create(std::shared_ptr<Session> session,
                                                                         unsigned short vendorId,
                                                                         unsigned short productId)
{
    if (session == nullptr || session->context() == nullptr)
        return nullptr;
    libusb_device** list = nullptr;
    // A snapshot: devices plugged in later need a new enumerator. A count of 0 is no error and
    // gives an enumerator without a current device.
    const auto count = libusb_get_device_list(session->context(), &list);
    if (count < 0)
        return nullptr;
    return new Enumerator_Linux(std::move(session), list, static_cast<long>(count), vendorId, productId);
}

DreamRpcLinux::Enumerator_Linux::Enumerator_Linux(std::shared_ptr<Session> usbSession, libusb_device** deviceList,
                                                  long deviceCount, unsigned short vendorId,
                                                  unsigned short productId)
    : session(std::move(usbSession)), list(deviceList), count(deviceCount), wantedVendorId(vendorId),
      wantedProductId(productId)
{
}

DreamRpcLinux::Enumerator_Linux::~Enumerator_Linux()
{
    // The 1 drops the list's device references; an open handle has its own, so a port can outlive
    // the enumerator.
    if (list != nullptr)
        libusb_free_device_list(list, 1);
}

bool DreamRpcLinux::Enumerator_Linux::hasCurrent() const { return current < count; }

// With two devices current goes 0, 1, 2: the first call gives true, the second false, and later
// calls leave it at 2.
bool DreamRpcLinux::Enumerator_Linux::next()
{
    if (! hasCurrent())
        return false;
    ++current;
    return hasCurrent();
}

// Interfaces are appended, so pass a fresh info; after false it may be partly filled.
bool DreamRpcLinux::Enumerator_Linux::describeCurrent(DeviceInfo& info)
{
    if (! hasCurrent())
        return false;
    libusb_device* device = list[current];

    libusb_device_descriptor dd {};
    if (libusb_get_device_descriptor(device, &dd) != LIBUSB_SUCCESS)
        return false;
    info.vendorId = dd.idVendor;
    info.productId = dd.idProduct;
    info.releaseNumber = dd.bcdDevice;
    info.manufacturerIndex = dd.iManufacturer;
    info.productIndex = dd.iProduct;
    info.serialNumberIndex = dd.iSerialNumber;

    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS || config == nullptr)
        return false;
    for (int i = 0; i < config->bNumInterfaces; ++i)
    {
        const libusb_interface& iface = config->interface[i];
        // Each alternate setting becomes an entry of its own, so one interface number can occur
        // more than once.
        for (int a = 0; a < iface.num_altsetting; ++a)
        {
            const libusb_interface_descriptor& alt = iface.altsetting[a];
            InterfaceInfo entry;
            entry.number = alt.bInterfaceNumber;
            entry.alternateSetting = alt.bAlternateSetting;
            entry.interfaceClass = alt.bInterfaceClass;
            entry.interfaceSubClass = alt.bInterfaceSubClass;
            entry.interfaceProtocol = alt.bInterfaceProtocol;
            entry.stringIndex = alt.iInterface;
            for (int e = 0; e < alt.bNumEndpoints; ++e)
                entry.endpoints.push_back({ alt.endpoint[e].bEndpointAddress, alt.endpoint[e].bmAttributes });
            info.interfaces.push_back(std::move(entry));
        }
    }
    libusb_free_config_descriptor(config);
    return true;
}

std::unique_ptr<DreamRpcCore::InterfacePort>
    DreamRpcLinux::Enumerator_Linux::openInterface(const InterfaceInfo& info, std::uint8_t inEndpoint,
                                                   std::uint8_t outEndpoint)
{
    if (! hasCurrent())
        return nullptr;
    libusb_device_handle* handle = nullptr;
    if (libusb_open(list[current], &handle) != LIBUSB_SUCCESS || handle == nullptr)
        return nullptr;
    // An interface that a kernel driver holds is left to it.
    if (libusb_claim_interface(handle, info.number) != LIBUSB_SUCCESS)
    {
        libusb_close(handle);
        return nullptr;
    }
    // libusb changes the setting only on a claimed interface, so this follows the claim; 0 is the
    // default and gets no request.
    if (info.alternateSetting != 0
        && libusb_set_interface_alt_setting(handle, info.number, info.alternateSetting) != LIBUSB_SUCCESS)
    {
        libusb_release_interface(handle, info.number);
        libusb_close(handle);
        return nullptr;
    }
    // From here the port owns the handle and the claim.
    return std::make_unique<InterfacePort_Linux>(session, handle, info.number, inEndpoint, outEndpoint);
}
