#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class MainComponent;

// The tray icon with its menu "Show", "Hide" and "Quit".
class DemoTaskbarComponent : public juce::SystemTrayIconComponent, private juce::Timer
{
public:
    enum MenuItem
    {
        showItem = 1,
        hideItem = 2,
        quitItem = 4
    };

    explicit DemoTaskbarComponent(MainComponent* mainComponent);
    ~DemoTaskbarComponent() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    void moved() override;

    static juce::PopupMenu createMenu();
    static void handleMenuResult(int result, DemoTaskbarComponent* tray);

    // The icon drawn in code, for when the image resource is missing: the
    // framework shows no tray icon at all for a null image.
    static juce::Image fallbackIcon();

private:
    void timerCallback() override;
    void holdSizeHints();
    void announceShownInsideTray();

    MainComponent* mainComponent;
    const int side; // of the icon's window, square
    unsigned long trayParent = 0; // the tray's window the icon was last announced in
};
