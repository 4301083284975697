#include "support/StateTreeFixture.h"

#include "device/Constants.h"

namespace vexlo::test
{
using namespace NsVexlo;

namespace
{
juce::ValueTree makeControl(int id)
{
    juce::ValueTree c("ctl");
    c.setProperty(idId, id, nullptr);
    // Ids count from 1 and the table from 0, so id 13 reads entry 12.
    c.setProperty(idNrpn, static_cast<int>(kParamNumbers[id - 1]), nullptr);
    c.setProperty(idType, id == 55 ? 6 : 10, nullptr);
    c.setProperty(idValue, 0.0, nullptr);
    if (id != 55 && id != 6 && id != 8)
    {
        c.setProperty(idKind, "knob", nullptr);
        c.setProperty(idLinear, true, nullptr);
        c.setProperty(idStart, 0.0, nullptr);
        c.setProperty(idEnd, 127.0, nullptr);
        c.setProperty(idSt, 0, nullptr);
        c.setProperty(idEd, 127, nullptr);
    }
    return c;
}
} // namespace

juce::ValueTree makeEmptyStateTree()
{
    juce::ValueTree root("state");
    root.setProperty("ver", kPresetVersion, nullptr);
    for (int slotId = 1; slotId <= 3; ++slotId)
    {
        juce::ValueTree slot("device");
        slot.setProperty(idId, slotId, nullptr);
        for (int section = 0; section <= 5; ++section)
        {
            juce::ValueTree node("mode");
            node.setProperty(idId, section, nullptr);
            slot.appendChild(node, nullptr);
        }
        root.appendChild(slot, nullptr);
    }
    return root;
}

juce::ValueTree makeStateTree()
{
    auto root = makeEmptyStateTree();
    for (auto slot : root)
        for (auto node : slot)
        {
            const bool shared = static_cast<int>(node[idId]) == 0;
            for (int id = 1; id <= kParamCount; ++id)
                if (isSharedParamNumber(kParamNumbers[id - 1]) == shared)
                    node.appendChild(makeControl(id), nullptr);
        }
    return root;
}

juce::ValueTree controlNode(const juce::ValueTree& root, int slot, int section, int id)
{
    // An id that is not found gives an invalid tree, and further lookups on it stay invalid rather
    // than crash.
    return root.getChildWithProperty(idId, slot).getChildWithProperty(idId, section).getChildWithProperty(idId, id);
}

} // namespace vexlo::test
