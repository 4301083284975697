#include "RenderScenes.h"

#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/Host.h"
#include "device/LevelMeter.h"
#include "interface/mixer/MixerSection.h"
#include "support/ControlSupport.h"

namespace vexlo::render
{
namespace
{
// The device link the section finds: the shipped preset, a store in a
// folder of its own, so that no user's state is read or written.
void prepareDeviceLink()
{
    if (NsVexlo::gHost != nullptr)
        return;
    static juce::TemporaryFile storeFolder;
    storeFolder.getFile().createDirectory();
    NsVexlo::AppSettings::setFolderOverride(storeFolder.getFile());
    NsVexlo::gHost = new NsVexlo::Host();
    NsVexlo::gHost->getState() = vexlo::test::loadShippedPreset();
    NsVexlo::gDeviceProductId = NsVexlo::kDefaultProductId;
    NsVexlo::gSendQueue = juce::ValueTree("mode");
}

// The whole section showing KTV of the shipped preset, with the veil over it
// or not; the timers it starts are stopped at once and go with it.
class MixerScene : public juce::Component
{
public:
    explicit MixerScene(bool veil)
    {
        prepareDeviceLink();
        NsVexlo::gCurrentMode = 2;
        NsVexlo::gSectionCanvasWidth = NsVexlo::scaledSize(NsVexlo::kCanvasWidth);
        mixer = std::make_unique<NsVexlo::MixerSection>();
        NsVexlo::gMyTimer->stopTimer();
        NsVexlo::gPeakTimer->stopTimer();
        addAndMakeVisible(*mixer);
        mixer->bindControlsToState(1, 2, false);
        mixer->knobs[NsVexlo::MixerSection::kLevelMeterKnob]->slider->setValue(-20.0, juce::dontSendNotification);
        mixer->popupLabel->setVisible(veil);
        setSize(NsVexlo::scaledSize(NsVexlo::kCanvasWidth), NsVexlo::scaledSize(691));
        // The switches answer their bound values through the message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(60);
    }

    ~MixerScene() override
    {
        mixer.reset();
        delete NsVexlo::gPeakTimer;
        NsVexlo::gPeakTimer = nullptr;
        delete NsVexlo::gMyTimer;
        NsVexlo::gMyTimer = nullptr;
        NsVexlo::gMixerReady = false;
    }

    void resized() override { mixer->setBounds(getLocalBounds()); }

private:
    std::unique_ptr<NsVexlo::MixerSection> mixer;
};
} // namespace

std::vector<RenderScene> mixerScenes()
{
    return {
        { "mixer", 0, 0, [] { return std::make_unique<MixerScene>(false); } },
        { "mixer-veil", 0, 0, [] { return std::make_unique<MixerScene>(true); } },
    };
}

} // namespace vexlo::render
