// Stands in for the product's main view until that view is built: it does for
// the device link what the main view will do (create the link and its timers,
// show the link's title, store the state and close the ports when it goes) and
// shows the product name. The main view's own factory replaces this file.
#include "interface/view/ProductViewFactory.h"

#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/Host.h"
#include "device/LevelMeter.h"
#include "device/MidiInputHandler.h"
#include "device/ViewHooks.h"
#include "interface/dialogs/Modal.h"

namespace
{
class StandInMainView : public juce::Component
{
public:
    StandInMainView()
    {
        setOpaque(true);
        if (NsVexlo::gHost == nullptr)
            NsVexlo::gHost = new NsVexlo::Host();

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

        if (NsVexlo::gMyTimer == nullptr)
            NsVexlo::gMyTimer = new NsVexlo::MyTimer();
        if (NsVexlo::gPeakTimer == nullptr)
            NsVexlo::gPeakTimer = new NsVexlo::TimerForPeak();
        NsVexlo::gMyTimer->startTimer(NsVexlo::MyTimer::kFirstDelay);
        NsVexlo::gPeakTimer->startTimer(NsVexlo::TimerForPeak::kFastPeriod);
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

    void paint(juce::Graphics& g) override
    {
        g.fillAll(NsVexlo::kPaletteBackground);
        g.setColour(NsVexlo::kPaletteSlateFaint);
        g.setFont(juce::Font(20.0f));
        g.drawText(NsVexlo::gProductTitle + " " + NsVexlo::kVersionMark + NsVexlo::kVersion,
                   getLocalBounds(), juce::Justification::centred);
    }
};
} // namespace

std::unique_ptr<juce::Component> createVexloMainComp() { return std::make_unique<StandInMainView>(); }
