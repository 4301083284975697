// Feeds arbitrary messages to the reply parser's message-thread step, against
// a state tree with every kind of control it reads, and checks that no value
// it stores is not finite and that the current mode stays a mode.
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/LevelMeter.h"
#include "device/ReplyParser.h"
#include "support/StateTreeFixture.h"

#include <cmath>
#include <cstdint>
#include <vector>

using namespace NsVexlo;

namespace
{
juce::ValueTree makeTree()
{
    auto root = vexlo::test::makeStateTree();
    for (auto slot : root)
        for (auto section : slot)
            for (auto control : section)
            {
                const int id = control[idId];
                // The card-side converters: logs, reciprocals, ratio, gain steps.
                if (id == 1 || id == 2 || id == 3 || id == 5 || id == 7 || id == 14 || id == 27 || id == 51
                    || id == 52 || id == 53)
                    control.setProperty(idLinear, false, nullptr);
                if (id == 21)
                    control.setProperty(idType, 12, nullptr);
                if (id == 22)
                {
                    control.setProperty(idType, 14, nullptr);
                    control.setProperty(idIunit, static_cast<int>(section[idId]) % 3, nullptr); // 0 included
                }
                if (id == 23)
                    control.setProperty(idType, 13, nullptr); // a width the card never uses
                if (id == 24)
                    control.setProperty(idRound, false, nullptr);
                if (id == 42)
                    control.setProperty(idValue, 1.0, nullptr); // lets control 35 through
            }
    return root;
}

void checkTree(const juce::ValueTree& root)
{
    for (auto slot : root)
        for (auto section : slot)
            for (auto control : section)
                if (control.hasProperty(idValue) && ! std::isfinite(static_cast<double>(control[idValue])))
                    __builtin_trap();
    if (gCurrentMode < 1 || gCurrentMode > 5)
        __builtin_trap();
    if (! std::isfinite(gLevelMeter.pendingLevel))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static juce::ValueTree root = makeTree();
    if (size < 1)
        return 0;

    // The first byte picks the current mode; the rest is the message, in a
    // buffer of exactly its own size so any read past it is caught.
    gDeviceProductId = 4142;
    gWantedProductId = 4142;
    gCurrentMode = 1 + data[0] % 5;
    std::vector<juce::uint8> message(data + 1, data + size);
    applyIncomingReply(root, message.empty() ? nullptr : message.data(), static_cast<int>(message.size()));
    checkTree(root);
    return 0;
}
