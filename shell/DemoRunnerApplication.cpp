#include "shell/DemoRunnerApplication.h"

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
// Stands in the window until the product view takes its place.
class PlaceholderComponent : public juce::Component
{
public:
    PlaceholderComponent() { setOpaque(true); }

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

//==============================================================================
MainWindowGeometry MainWindowGeometry::compute()
{
    const float w = 1070.0f;
    const int h = NsVexlo::roundToNearest(0.96f * 716.0f);
    const int fixed = NsVexlo::roundToNearest(141.0f);
    return { static_cast<int>(w),
             h,
             NsVexlo::roundToNearest(0.8f * w),
             NsVexlo::roundToNearest(static_cast<float>(h - fixed) * 0.8f + static_cast<float>(fixed)),
             NsVexlo::roundToNearest(5.0f * w),
             5 * h };
}

juce::Point<int> MainWindowGeometry::centredOrigin(juce::Rectangle<int> parentArea)
{
    const auto g = compute();
    return { NsVexlo::roundToNearest(static_cast<float>(parentArea.getWidth() - g.width) / 2.0f),
             NsVexlo::roundToNearest(static_cast<float>(parentArea.getHeight() - g.height) / 2.0f) };
}

bool isQuitKey(const juce::KeyPress& key)
{
    return key.getModifiers().getRawFlags() == juce::ModifierKeys::ctrlModifier
           && juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode())) == 'Q';
}

//==============================================================================
DemoRunnerApplication::DemoRunnerApplication() = default;

DemoRunnerApplication::~DemoRunnerApplication() { mainWindow.reset(); }

const juce::String DemoRunnerApplication::getApplicationName() { return "Vexlo"; }
const juce::String DemoRunnerApplication::getApplicationVersion() { return "1.00"; }
bool DemoRunnerApplication::moreThanOneInstanceAllowed() { return false; }

void DemoRunnerApplication::initialise(const juce::String&)
{
    // Until the product view owns the device link, the application does.
    if (NsVexlo::gHost == nullptr)
        NsVexlo::gHost = new NsVexlo::Host();

    auto window = std::make_unique<MainAppWindow>(getApplicationName());
    if (! window->hasProductView)
    {
        window.reset();
        quitApplication();
        return;
    }
    mainWindow = std::move(window);

    // Until the product view exists, stand in for what it sets up for the
    // device link, and show the link's title in the main window.
    NsVexlo::gDeviceProductId = NsVexlo::gWantedProductId;
    if (! NsVexlo::gSendQueue.isValid())
        NsVexlo::gSendQueue = juce::ValueTree("mode");
    NsVexlo::viewHooks().setTitle = [this](const juce::String& title) {
        if (mainWindow != nullptr)
            mainWindow->setName(title);
    };
    NsVexlo::viewHooks().showMessage = [](const juce::String& title, const juce::String& message) {
        NsVexlo::showMessageBox(juce::MessageBoxIconType::InfoIcon, title, message, {});
    };
    NsVexlo::gMyTimer = new NsVexlo::MyTimer();
    NsVexlo::gPeakTimer = new NsVexlo::TimerForPeak();
    NsVexlo::gMyTimer->startTimer(NsVexlo::MyTimer::kFirstDelay);
    NsVexlo::gPeakTimer->startTimer(NsVexlo::TimerForPeak::kFastPeriod);
}

void DemoRunnerApplication::shutdown()
{
    // The level meter first, then the device watch; then the card's ports close.
    delete NsVexlo::gPeakTimer;
    NsVexlo::gPeakTimer = nullptr;
    delete NsVexlo::gMyTimer;
    NsVexlo::gMyTimer = nullptr;
    NsVexlo::viewHooks() = {};

    mainWindow.reset();

    if (NsVexlo::gHost != nullptr)
    {
        NsVexlo::gHost->saveState();
        NsVexlo::gMainCompAlive = false;
        NsVexlo::tryConnectDevice(false, NsVexlo::gMainCompAlive, {}, [](int port) { return port == 1; });
    }
}

void DemoRunnerApplication::anotherInstanceStarted(const juce::String&)
{
    if (mainWindow != nullptr)
    {
        mainWindow->toFront(true);
        mainWindow->setVisible(true);
    }
}

void DemoRunnerApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->setVisible(false);
    quitApplication();
}

bool DemoRunnerApplication::backButtonPressed() { return true; }

void DemoRunnerApplication::quitApplication()
{
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

//==============================================================================
DemoRunnerApplication::MainAppWindow::MainAppWindow(const juce::String& title)
    : juce::DocumentWindow(title,
                           juce::Desktop::getInstance().getDefaultLookAndFeel().findColour(
                               juce::ResizableWindow::backgroundColourId),
                           juce::DocumentWindow::allButtons, false)
{
    setUsingNativeTitleBar(true);
    setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, false);
    setResizable(true, false);

    const auto g = MainWindowGeometry::compute();
    setResizeLimits(g.minWidth, g.minHeight, g.maxWidth, g.maxHeight);

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                          ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                          : juce::Rectangle<int>(g.width, g.height);
    const auto origin = MainWindowGeometry::centredOrigin(area);
    setBounds(area.getX() + origin.x, area.getY() + origin.y, g.width, g.height);

    auto content = std::make_unique<PlaceholderComponent>();
    setContentOwned(content.release(), false);
    addToDesktop();
    setVisible(true);
    hasProductView = true;
}

DemoRunnerApplication::MainAppWindow::~MainAppWindow() { clearContentComponent(); }

juce::Component* DemoRunnerApplication::MainAppWindow::findMainComponent() const
{
    return getContentComponent();
}

bool DemoRunnerApplication::MainAppWindow::keyPressed(const juce::KeyPress& key)
{
    if (isQuitKey(key))
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    return juce::Component::keyPressed(key);
}

void DemoRunnerApplication::MainAppWindow::parentSizeChanged()
{
    if (auto* content = findMainComponent())
        content->resized();
}

void DemoRunnerApplication::MainAppWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
