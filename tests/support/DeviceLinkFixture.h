#pragma once

#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/LevelMeter.h"
#include "device/MidiInputHandler.h"
#include "device/ViewHooks.h"
#include "support/SimulatedCard.h"
#include "support/StateTreeFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vexlo::test
{
// The device link as the product view would set it up, over simulated ports:
// a Host with a state tree of its own, the send queue, the Aurel card's ids
// and the mixer counted as ready. View hooks record what would be shown.
class DeviceLinkFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NsVexlo::resetDeviceState();
        NsVexlo::gLevelMeter = {};
        NsVexlo::viewHooks() = {};
        host.getState() = makeStateTree();
        NsVexlo::gHost = &host;
        NsVexlo::gSendQueue = juce::ValueTree("mode");
        NsVexlo::gDeviceProductId = NsVexlo::kDefaultProductId;
        NsVexlo::gMixerReady = true;

        auto& hooks = NsVexlo::viewHooks();
        hooks.setTitle = [this](const juce::String& t) { titles.add(t); };
        hooks.refresh = [this] { ++refreshes; };
        hooks.setOverlayVisible = [this](bool visible) { overlayVisible = visible; };
        hooks.showLevel = [this](float db) { levels.push_back(db); };
    }

    void TearDown() override
    {
        host.midiInputHandler.reset();
        // Replies already handed over still land in this test's tree, not the
        // next one's: the hand-over is first in, first out, so once a marker
        // posted now has run, every reply posted before it has been applied.
        auto drained = std::make_shared<std::atomic<bool>>(false);
        juce::MessageManager::callAsync([drained] { drained->store(true); });
        EXPECT_TRUE(runLoopUntil([drained] { return drained->load(); }, waitLimitMs()));
        NsVexlo::gHost = nullptr;
        NsVexlo::viewHooks() = {};
        NsVexlo::gLevelMeter = {};
        NsVexlo::resetDeviceState();
    }

    juce::ValueTree state() { return host.getState(); }
    juce::ValueTree ctl(int section, int id) { return controlNode(host.getState(), 1, section, id); }
    juce::String lastTitle() const { return titles.isEmpty() ? juce::String() : titles[titles.size() - 1]; }

    ScopedSimulatedCard ports;
    NsVexlo::Host host;

    juce::StringArray titles;
    int refreshes = 0;
    bool overlayVisible = false;
    std::vector<float> levels;
};

} // namespace vexlo::test
