#include "shell/DemoRunnerApplication.h"

#include "device/Constants.h"
#include "interface/look/Fonts.h"
#include "interface/view/ProductViewFactory.h"
#include "shell/ChildWorker.h"
#include "shell/DemoRegistry.h"
#include "shell/DemoTaskbarComponent.h"
#include "shell/InstanceChannel.h"
#include "shell/MainComponent.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
// Hands the free pages left inside the heaps back to the system, once.
class HeapTrim : public juce::Timer
{
    void timerCallback() override
    {
        stopTimer();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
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
QuitKeyInOtherWindows::QuitKeyInOtherWindows(std::function<void()> quitFunction)
    : quit(std::move(quitFunction))
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

QuitKeyInOtherWindows::~QuitKeyInOtherWindows()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    for (auto& w : windows)
        if (w != nullptr)
            w->removeKeyListener(this);
}

void QuitKeyInOtherWindows::globalFocusChanged(juce::Component* focused)
{
    if (focused == nullptr)
        return;
    auto* top = focused->getTopLevelComponent();
    windows.removeIf([](const auto& w) { return w == nullptr; });
    for (auto& w : windows)
        if (w == top)
            return;
    top->addKeyListener(this);
    windows.add(top);
}

bool QuitKeyInOtherWindows::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (! isQuitKey(key))
        return false;
    quit();
    return true;
}

//==============================================================================
DemoRunnerApplication::DemoRunnerApplication() = default;

DemoRunnerApplication::~DemoRunnerApplication() { mainWindow.reset(); }

const juce::String DemoRunnerApplication::getApplicationName() { return "Vexlo"; }
const juce::String DemoRunnerApplication::getApplicationVersion() { return "1.00"; }

bool DemoRunnerApplication::moreThanOneInstanceAllowed()
{
    // A worker belongs to its parent, which may well be the running instance.
    return isWorkerCommandLine(getCommandLineParameters());
}

void DemoRunnerApplication::initialise(const juce::String& commandLine)
{
    initialised = true;
    registerAllDemoEntries();
    if (startChildProcessWorker(commandLine))
        return;

    if (isWorkerCommandLine(commandLine))
    {
        // Let past the single-instance rule as a worker but without a parent:
        // as a windowed instance the rule holds again.
        workerFallbackLock = std::make_unique<juce::InterProcessLock>("juceAppLock_" + getApplicationName());
        if (! workerFallbackLock->enter(0))
        {
            giveWayToRunningInstance();
            quitApplication();
            return;
        }
    }

    // Overlaps the framework's opening of the display.
    startPreparingVexloMainComp();
    NsVexlo::installProductTypeface();

    auto window = std::make_unique<MainAppWindow>(getApplicationName());
    if (! window->hasProductView)
    {
        window.reset();
        quitApplication();
        return;
    }
    mainWindow = std::move(window);
    quitKeyInOtherWindows = std::make_unique<QuitKeyInOtherWindows>([this] {
        // Once: a key held down repeats.
        if (mainWindow != nullptr && mainWindow->isVisible())
            systemRequestedQuit();
    });

    // The start's temporaries (files read and parsed, on threads of their own
    // too) leave free pages inside the heaps: hand them back once it is over.
    heapTrim = std::make_unique<HeapTrim>();
    heapTrim->startTimer(1000);

    instanceChannel = std::make_unique<InstanceChannel>();
    instanceChannel->listen([] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->anotherInstanceStarted({});
    });
}

void DemoRunnerApplication::giveWayToRunningInstance() { InstanceChannel::requestFront(); }

void DemoRunnerApplication::shutdown()
{
    // Never initialised: the single-instance rule sent this start away.
    if (! initialised)
    {
        giveWayToRunningInstance();
        return;
    }
    heapTrim.reset();
    instanceChannel.reset();
    quitKeyInOtherWindows.reset();
    mainWindow.reset();
    dropUnclaimedViewPreparation();
}

void DemoRunnerApplication::anotherInstanceStarted(const juce::String&)
{
    // Mapped first: the framework sends a map request without flushing it,
    // and bringing the window to the front does flush.
    if (mainWindow != nullptr)
    {
        mainWindow->setVisible(true);
        mainWindow->toFront(true);
    }
}

void DemoRunnerApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->setVisible(false);
    quitApplication();
}

bool DemoRunnerApplication::backButtonPressed()
{
    if (mainWindow != nullptr)
        if (auto* main = mainWindow->findMainComponent())
            main->getListPanel().showOrHide(false);
    return true;
}

void DemoRunnerApplication::quitApplication()
{
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

//==============================================================================
DemoRunnerApplication::MainAppWindow::MainAppWindow(const juce::String& title, ViewFactory productViewFactory)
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

    auto main = std::make_unique<MainComponent>(std::move(productViewFactory));
    if (! main->productViewCreated)
        return;

    setContentOwned(main.release(), false);
    addToDesktop();
    setVisible(true);
    taskbarIcon = std::make_unique<DemoTaskbarComponent>(findMainComponent());
    hasProductView = true;
}

DemoRunnerApplication::MainAppWindow::~MainAppWindow()
{
    // The tray icon goes first; then the main component, which takes the
    // product view with it.
    taskbarIcon.reset();
    clearContentComponent();
}

MainComponent* DemoRunnerApplication::MainAppWindow::findMainComponent() const
{
    return dynamic_cast<MainComponent*>(getContentComponent());
}

bool DemoRunnerApplication::MainAppWindow::keyPressed(const juce::KeyPress& key)
{
    if (isQuitKey(key))
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
    return juce::Component::keyPressed(key);
}

void DemoRunnerApplication::MainAppWindow::parentSizeChanged()
{
    if (auto* main = findMainComponent())
        main->resized();
}

void DemoRunnerApplication::MainAppWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

void DemoRunnerApplication::MainAppWindow::resized()
{
    if (auto* limits = getConstrainer())
    {
        const auto b = getBounds();
        const auto limited = b.withSize(
            juce::jlimit(limits->getMinimumWidth(), limits->getMaximumWidth(), b.getWidth()),
            juce::jlimit(limits->getMinimumHeight(), limits->getMaximumHeight(), b.getHeight()));
        if (limited != b)
        {
            setBounds(limited);
            return;
        }
    }
    juce::DocumentWindow::resized();
}
