#include "device/SendQueue.h"

#include "device/Constants.h"
#include "device/Converters.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/MidiInputHandler.h"
#include "device/WaitDispatching.h"

namespace NsVexlo
{
namespace
{
void putParamNumber(ControlMessage& m, int offset, int number) noexcept
{
    m.bytes[static_cast<size_t>(offset)] = static_cast<juce::uint8>((number / 256) & 0x7F);
    m.bytes[static_cast<size_t>(offset) + 1] = static_cast<juce::uint8>(number & 0x7F);
}

// Set while a send runs; a send started from the message loop of its pauses
// would otherwise interleave its batch with the outer one.
bool sendRunning = false;
} // namespace

int controlCardValue(const juce::ValueTree& control) noexcept
{
    const int id = control.getProperty(idId3, 0);
    const float iunit = control.getProperty(idIunit, 1.0f);
    const float value = control.getProperty(idValue, 0.0f);
    const float x = value * iunit;

    int c = 0;
    if (isConvertedKind(control.getProperty(idKind)))
    {
        if (static_cast<bool>(control.getProperty(idLinear, false)))
        {
            const float start = control.getProperty(idStart, 0.0f);
            const float end = control.getProperty(idEnd, 0.0f);
            const int st = control.getProperty(idSt, 0);
            const int ed = control.getProperty(idEd, 0);
            const int round = control.getProperty(idRound, 1);
            c = toInt(round != 0 ? 0 : 1, mapToRange(st, ed, x, start * iunit, end * iunit));
        }
        else if (id >= 1 && id <= kParamCount)
        {
            c = kToDevice.getReference(id - 1)(x);
        }
        // An id outside the table (a damaged file or preset) has no
        // converter and sends 0.
    }
    else
    {
        c = truncateToInt(x);
    }

    if (const auto table = valueTableFor(id))
        c = nearestTableIndex(c, table.entries, table.size, -1);
    return c;
}

ControlMessage buildControlMessage(const juce::ValueTree& control, int wantedProductId,
                                   int deviceProductId) noexcept
{
    ControlMessage m;
    const int type = control.getProperty(idType, -1);
    const int nrpn = control.getProperty(idNrpn, -1);

    auto frame = [&m, nrpn](int size, int productId, int pauseMs) {
        std::copy_n(kSysExTemplate.begin(), 4, m.bytes.begin());
        m.bytes[4] = productIdHigh(productId);
        m.bytes[5] = productIdLow(productId);
        putParamNumber(m, 6, nrpn);
        m.bytes[static_cast<size_t>(size) - 1] = 0xF7;
        m.size = size;
        m.pauseMs = pauseMs;
    };
    auto group = [](int s, int k) { return static_cast<juce::uint8>((s >> (8 * k)) & 0x7F); };

    switch (type)
    {
        case 6:
            m.bytes = { 0xF0, 0x7E, 0x7F, 0, 0, 0xF7 };
            putParamNumber(m, 3, nrpn);
            m.size = 6;
            m.pauseMs = 1;
            break;
        case 9:
            frame(9, wantedProductId, 2);
            break;
        case 10:
        case 12:
        case 14:
        {
            const int s = spreadTo7BitGroups(controlCardValue(control));
            if (type == 10)
            {
                frame(10, deviceProductId, 1);
                m.bytes[8] = group(s, 0);
            }
            else
            {
                const int count = type == 12 ? 2 : 4;
                frame(type, deviceProductId, 2);
                m.bytes[8] = static_cast<juce::uint8>(count);
                for (int k = 0; k < count; ++k)
                    m.bytes[static_cast<size_t>(9 + k)] = group(s, count - 1 - k);
            }
            break;
        }
        default:
            break;
    }
    return m;
}

void queueControlChange(juce::ValueTree control, bool replace, bool force)
{
    if (! force && (! gDeviceSynced || ! gSendEnabled))
        return;

    if (replace)
    {
        const int id = control.getProperty(idId3, -1);
        for (int i = 0; i < gSendQueue.getNumChildren(); ++i)
        {
            if (static_cast<int>(gSendQueue.getChild(i).getProperty(idId3, -1)) == id)
            {
                gSendQueue.removeChild(i, nullptr);
                break;
            }
        }
    }

    gSendQueue.appendChild(control.createCopy(), nullptr);
}

//==============================================================================
namespace
{
juce::Result sendBatch(Host& host)
{
    auto* handler = host.midiInputHandler.get();
    if (handler == nullptr || handler->outputs.empty())
        return juce::Result::fail("Error" + juce::String(": No connected device!"));
    if (handler->selectedOutput() == nullptr)
        return juce::Result::fail("Cannot open this device: " + host.getDeviceName());
    if (! handler->isOpen())
        return juce::Result::fail("Cannot use this input device: " + host.getDeviceName());

    if (gSendQueue.getNumChildren() == 0)
        return juce::Result::ok();

    // The queued nodes are copies of their own already: the batch takes them
    // over as they are. Removed last first, so no removal shifts the others
    // of the batch.
    std::array<juce::ValueTree, kSendBatchSize> batch;
    const int count = juce::jmin(kSendBatchSize, gSendQueue.getNumChildren());
    for (int i = 0; i < count; ++i)
        batch[static_cast<size_t>(i)] = gSendQueue.getChild(i);
    for (int i = count; --i >= 0;)
        gSendQueue.removeChild(i, nullptr);

    for (int i = 0; i < count; ++i)
    {
        const auto& control = batch[static_cast<size_t>(i)];
        const auto message = buildControlMessage(control, gWantedProductId, gDeviceProductId);
        if (message.size == 0)
            continue;

        // Looked up again for every message: the message loop of the pauses
        // may have closed or replaced the handler and its ports.
        auto* out = currentOutput();
        if (out == nullptr)
            continue; // lost, like a message the system cannot deliver

        out->sendMessageNow(juce::MidiMessage(message.bytes.data(), message.size, 0.0));
        waitDispatching(message.pauseMs);
        waitDispatching(kPauseAfterMessageMs);
    }
    return juce::Result::ok();
}
} // namespace

juce::Result Host::sendQueuedChanges(int)
{
    // A send reached from the message loop of another send's pause leaves the
    // queue to the outer one, which also keeps the busy flag until it ends.
    if (sendRunning)
        return juce::Result::ok();

    sendRunning = true;
    gConnectBusy = true;
    const auto result = sendBatch(*this);
    sendRunning = false;
    gConnectBusy = false;
    return result;
}

} // namespace NsVexlo
