#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The content area's home view: welcome line, product name, version line, the
// maker's logo and an animated band of dots.
class IntroScreen : public juce::Component
{
public:
    class LogoDrawComponent;

    IntroScreen();
    ~IntroScreen() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    LogoDrawComponent& getLogoDraw() { return *logoDraw; }

    // "V1.00  Build 43, <date>", the date as the compiler gives it ("Apr  7 2025")
    // with its double spaces made single.
    static juce::String versionLine(const juce::String& buildDate);

private:
    juce::Label welcomeLabel, nameLabel, versionLabel;
    std::unique_ptr<LogoDrawComponent> logoDraw;
    juce::ImageComponent logoImage;
};

// The band animates only while it is on screen.
class IntroScreen::LogoDrawComponent : public juce::Component, private juce::Timer
{
public:
    LogoDrawComponent();
    ~LogoDrawComponent() override;

    void paint(juce::Graphics& g) override;

    float phase = 0.0f;
    bool isAnimating() const { return isTimerRunning(); }

    // One column per 10 pixels: a bar between two dots.
    static juce::Path makeBand(float width, float height, float phase);

private:
    class ShowingWatcher;
    void timerCallback() override;
    void updateAnimation();

    std::unique_ptr<ShowingWatcher> watcher;
};

std::unique_ptr<juce::Component> createIntroScreen();
bool isIntroScreen(const juce::Component* component);
