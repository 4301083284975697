#include "shell/DemoRunnerApplication.h"

#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "interface/look/Fonts.h"
#include "interface/view/ProductViewFactory.h"
#include "interface/view/WindowManagerState.h"
#include "shell/ChildWorker.h"
#include "shell/DemoRegistry.h"
#include "shell/DemoTaskbarComponent.h"
#include "shell/InstanceChannel.h"
#include "shell/MainComponent.h"
#include "shell/SessionEnd.h"

#include <iostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VEXLO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXLO_ADDRESS_SANITIZER 1
#endif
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
    // The framework's lock is one file for every user of the machine; the
    // application takes a lock of the user's own instead (and a worker none).
    return true;
}

bool DemoRunnerApplication::becomeTheUsersInstance()
{
    instanceLock = std::make_unique<InstanceLock>();
    switch (instanceLock->take())
    {
        case InstanceLock::Outcome::taken:
            break;
        case InstanceLock::Outcome::heldElsewhere:
            if (! InstanceChannel::requestFront())
            {
                std::cerr << getApplicationName()
                          << " already runs for this user and could not be brought forward." << std::endl;
                setApplicationReturnValue(1);
            }
            return false;
        case InstanceLock::Outcome::unavailable:
            std::cerr << getApplicationName()
                      << ": no private folder for the single-instance lock; running without it." << std::endl;
            return true;
    }

    // At once, so that a start right after this one reaches it.
    instanceChannel = std::make_unique<InstanceChannel>();
    instanceChannel->listen([] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->anotherInstanceStarted({});
    });
    return true;
}

void DemoRunnerApplication::initialise(const juce::String& commandLine)
{
    registerAllDemoEntries();
    if (startChildProcessWorker(commandLine))
        return;

    // Also a worker start without its parent: as a windowed instance the
    // rule holds again.
    if (! becomeTheUsersInstance())
    {
        quitApplication();
        return;
    }

#if defined(VEXLO_ADDRESS_SANITIZER)
    // The desktop's first use runs a command (the dark-mode query), and the
    // framework allocates in the forked child before its exec. Under the
    // address sanitizer that child can find the allocator held by one of the
    // preparing threads and never exec, holding the instance lock for good;
    // so there the desktop comes before any thread. The C library's
    // allocator is safe across a fork.
    juce::Desktop::getInstance();
#endif
    // Overlaps the framework's opening of the display.
    preparing = true;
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
    // The session has been read: from here the system's end stores it too.
    watchForSessionEnd([this] { systemRequestedQuit(); },
                       [] {
                           // Only while the view has not stored it on its way out.
                           if (NsVexlo::gHost != nullptr && NsVexlo::gMainCompAlive)
                               NsVexlo::gHost->saveState();
                       });
    quitKeyInOtherWindows = std::make_unique<QuitKeyInOtherWindows>([this] {
        // Once: a key held down repeats.
        if (mainWindow != nullptr && mainWindow->isVisible())
            systemRequestedQuit();
    });

    // The start's temporaries (files read and parsed, on threads of their own
    // too) leave free pages inside the heaps: hand them back once it is over.
    heapTrim = std::make_unique<HeapTrim>();
    heapTrim->startTimer(1000);
}

void DemoRunnerApplication::shutdown()
{
    heapTrim.reset();
    // Never waits on a peer of the channel.
    instanceChannel.reset();
    quitKeyInOtherWindows.reset();
    mainWindow.reset();
    stopWatchingForSessionEnd();
    if (preparing)
        dropUnclaimedViewPreparation();
    // The lock goes last, with the store done.
    instanceLock.reset();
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
    // Hiding comes first so that the window disappears at once, while shutdown() still has work to
    // do.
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
    // This only asks the loop to end. The call returns normally, and the window and host are still
    // there until shutdown() runs.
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
    limitsFollowFrame();
    // A size set from inside this call came from the application's own code;
    // one that comes alone may be the window manager's. Not while the window
    // manager holds the window, and not twice the same request that it
    // answered with a size of its own.
    const juce::ScopedValueSetter<int> nested(resizeDepth, resizeDepth + 1);
    const bool fromOwnCode = resizeDepth > 1;
    const auto g = MainWindowGeometry::compute();
    const auto b = getBounds();
    const auto limited = b.withSize(juce::jlimit(g.minWidth, g.maxWidth, b.getWidth()),
                                    juce::jlimit(g.minHeight, g.maxHeight, b.getHeight()));
    if (limited != b && ! NsVexlo::isSizeHeldByWindowManager(*this)
        && (clampRequests.mayAsk({ b.getWidth(), b.getHeight() }, { limited.getWidth(), limited.getHeight() })
            || fromOwnCode))
    {
        setBounds(limited);
        return;
    }
    juce::DocumentWindow::resized();
}

void DemoRunnerApplication::MainAppWindow::moved()
{
    limitsFollowFrame();
    juce::DocumentWindow::moved();
}

void DemoRunnerApplication::MainAppWindow::limitsFollowFrame()
{
    // The framework takes the frame off the limits it hints to the window
    // manager, and hints them again at every change of bounds: with the frame
    // added here, the hinted limits are the ones the window keeps.
    auto* limits = getConstrainer();
    auto* peer = getPeer();
    if (limits == nullptr || peer == nullptr)
        return;
    const auto knownFrame = peer->getFrameSizeIfPresent();
    const auto frame = knownFrame ? *knownFrame : juce::BorderSize<int>();
    const auto g = MainWindowGeometry::compute();
    const int minW = g.minWidth + frame.getLeftAndRight(), minH = g.minHeight + frame.getTopAndBottom();
    const int maxW = g.maxWidth + frame.getLeftAndRight(), maxH = g.maxHeight + frame.getTopAndBottom();
    if (limits->getMinimumWidth() == minW && limits->getMinimumHeight() == minH
        && limits->getMaximumWidth() == maxW && limits->getMaximumHeight() == maxH)
        return;
    limits->setSizeLimits(minW, minH, maxW, maxH);
    NsVexlo::refreshWindowSizeHints(*this);
}
