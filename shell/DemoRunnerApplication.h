/*
 * Declares the application object, its main window and the geometry helpers they share. The
 * application owns the window from a successful initialise() until shutdown(), and the window
 * sends its quit requests back through the application.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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
    std::unique_ptr<MainAppWindow> mainWindow;
};

class DemoRunnerApplication::MainAppWindow : public juce::DocumentWindow
{
public:
    explicit MainAppWindow(const juce::String& title);
    ~MainAppWindow() override;

    juce::Component* findMainComponent() const;

    bool keyPressed(const juce::KeyPress& key) override;
    void parentSizeChanged() override;
    void closeButtonPressed() override;

    // Becomes true at the end of the constructor and is the condition for keeping the window.
    bool hasProductView = false;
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
