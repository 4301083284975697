#pragma once

#include "interface/view/WindowManagerState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DemoTaskbarComponent;
class InstanceChannel;
class InstanceLock;
class MainComponent;

// Ctrl+Q also in the windows that open above the main window (message boxes,
// file choosers, dialogs), whose modal loops keep the key from the main
// window: it asks the application to quit as the main window does.
class QuitKeyInOtherWindows : private juce::FocusChangeListener, private juce::KeyListener
{
public:
    explicit QuitKeyInOtherWindows(std::function<void()> quit);
    ~QuitKeyInOtherWindows() override;

private:
    void globalFocusChanged(juce::Component* focusedComponent) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;

    std::function<void()> quit;
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;
};

class DemoRunnerApplication : public juce::JUCEApplication
{
public:
    class MainAppWindow;

    DemoRunnerApplication();
    // Defined out of line because MainAppWindow is still incomplete here, and destroying the
    // unique_ptr needs the full type.
    ~DemoRunnerApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    bool backButtonPressed() override;

    static void quitApplication();

    // Null before initialise() has accepted a window and after shutdown(); ownership stays with
    // the application.
    MainAppWindow* getMainWindow() const { return mainWindow.get(); }

private:
    // Takes the user's instance lock and opens the channel; false when this
    // start gave way to the user's running instance.
    bool becomeTheUsersInstance();

    std::unique_ptr<MainAppWindow> mainWindow;
    std::unique_ptr<InstanceLock> instanceLock;
    std::unique_ptr<InstanceChannel> instanceChannel;
    std::unique_ptr<QuitKeyInOtherWindows> quitKeyInOtherWindows;
    // Owned here rather than left to free itself when it fires: a quit
    // before then would leave it behind.
    std::unique_ptr<juce::Timer> heapTrim;
    bool preparing = false;
};

class DemoRunnerApplication::MainAppWindow : public juce::DocumentWindow
{
public:
    using ViewFactory = std::function<std::unique_ptr<juce::Component>()>;

    // The factory makes the product view; the product's own by default.
    explicit MainAppWindow(const juce::String& title, ViewFactory productViewFactory = {});
    ~MainAppWindow() override;

    MainComponent* findMainComponent() const;
    DemoTaskbarComponent* getTaskbarIcon() const { return taskbarIcon.get(); }

    bool keyPressed(const juce::KeyPress& key) override;
    void parentSizeChanged() override;
    void closeButtonPressed() override;
    // Sizes set from code meet the same limits as a drag by the user.
    void resized() override;
    void moved() override;

    // Becomes true at the end of the constructor and is the condition for keeping the window.
    bool hasProductView = false;

private:
    void limitsFollowFrame();

    NsVexlo::SizeRequests clampRequests;
    int resizeDepth = 0;
    std::unique_ptr<DemoTaskbarComponent> taskbarIcon;
};

// The window's design size and limits, in the arithmetic the layout uses.
struct MainWindowGeometry
{
    int width, height, minWidth, minHeight, maxWidth, maxHeight;
    static MainWindowGeometry compute();
    static juce::Point<int> centredOrigin(juce::Rectangle<int> parentArea);
};

// Ctrl+Q and nothing else; letters compare without case because X11 reports
// them as typed.
bool isQuitKey(const juce::KeyPress& key);
