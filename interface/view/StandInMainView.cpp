// Stands in for the product's main view until that view is built: it shows the
// mixer section (which brings the device link and its timers to life) over its
// whole area and does for the device link what the main view will do (the send
// queue, the product id, the title, refreshing the controls after replies,
// storing the state and closing the ports when it goes). The main view's own
// factory replaces this file.
#include "interface/view/ProductViewFactory.h"

#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/Host.h"
#include "device/LevelMeter.h"
#include "device/MidiInputHandler.h"
#include "device/ViewHooks.h"
#include "interface/dialogs/Modal.h"
#include "interface/mixer/MixerSection.h"

namespace
{
class StandInMainView : public juce::Component
{
public:
    StandInMainView()
    {
        setOpaque(true);
        addAndMakeVisible(mixer);

        NsVexlo::gDeviceProductId = NsVexlo::gWantedProductId;
        if (! NsVexlo::gSendQueue.isValid())
            NsVexlo::gSendQueue = juce::ValueTree("mode");

        auto& hooks = NsVexlo::viewHooks();
        hooks.setTitle = [this](const juce::String& title) {
            if (auto* top = getTopLevelComponent(); top != this)
                top->setName(title);
        };
        hooks.showMessage = [](const juce::String& title, const juce::String& message) {
            NsVexlo::showMessageBox(juce::MessageBoxIconType::InfoIcon, title, message, {});
        };
        // After replies: the shown model and mode again, mode buttons included.
        hooks.refresh = [this] {
            for (int i = 0; i < NsVexlo::MixerSection::kModeButtonCount; ++i)
                mixer.modeButtons[static_cast<size_t>(i)]->setToggleState(i + 1 == NsVexlo::gCurrentMode,
                                                                          juce::dontSendNotification);
            mixer.bindControlsToState(NsVexlo::stateSlotForModel(NsVexlo::gDeviceProductId), NsVexlo::gCurrentMode,
                                      true);
        };
    }

    ~StandInMainView() override
    {
        // The level meter first, then the device watch; then the state is
        // stored and the card's ports close.
        delete NsVexlo::gPeakTimer;
        NsVexlo::gPeakTimer = nullptr;
        delete NsVexlo::gMyTimer;
        NsVexlo::gMyTimer = nullptr;
        NsVexlo::viewHooks() = {};

        NsVexlo::gHost->saveState();
        NsVexlo::gMainCompAlive = false;
        NsVexlo::tryConnectDevice(false, NsVexlo::gMainCompAlive, {}, [](int port) { return port == 1; });
    }

    void paint(juce::Graphics& g) override { g.fillAll(NsVexlo::kPaletteBackground); }

    void resized() override { mixer.setBounds(getLocalBounds()); }

private:
    NsVexlo::MixerSection mixer;
};
} // namespace

std::unique_ptr<juce::Component> createVexloMainComp() { return std::make_unique<StandInMainView>(); }
