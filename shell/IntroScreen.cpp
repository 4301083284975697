/*
 * Shows a start page with a greeting, the product name, a version line and a logo over a slowly
 * moving band. The band is a child component whose timer advances a phase and repaints; a watcher
 * starts and stops that timer as the band's visibility or window changes. Laying out the page also
 * sets the size and name of the window that holds it.
 */
#include "shell/IntroScreen.h"

#include "device/AssetLocation.h"

namespace
{
const juce::String kProductName = "Vexlo";
}

//==============================================================================
// Follows the band's own visibility and that of every parent up to the window,
// so the timer runs only while the band can be seen.
class IntroScreen::LogoDrawComponent::ShowingWatcher : public juce::ComponentMovementWatcher
{
public:
    explicit ShowingWatcher(LogoDrawComponent& o) : juce::ComponentMovementWatcher(&o), owner(o) {}

    // Has to be overridden, but position and size have no bearing on whether the timer runs.
    void componentMovedOrResized(bool, bool) override {}
    void componentPeerChanged() override { owner.updateAnimation(); }
    void componentVisibilityChanged() override { owner.updateAnimation(); }

    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    using juce::ComponentMovementWatcher::componentMovedOrResized;

private:
    LogoDrawComponent& owner;
};

IntroScreen::LogoDrawComponent::LogoDrawComponent() : watcher(std::make_unique<ShowingWatcher>(*this)) {}

IntroScreen::LogoDrawComponent::~LogoDrawComponent() { stopTimer(); }

void IntroScreen::LogoDrawComponent::updateAnimation()
{
    if (isShowing())
    {
        // Starting a running timer again would restart its interval.
        if (! isTimerRunning())
            startTimerHz(30);
    }
    else
    {
        stopTimer();
    }
}

void IntroScreen::LogoDrawComponent::timerCallback()
{
    // A minimised window has no visibility change of its own.
    if (! isShowing())
    {
        stopTimer();
        return;
    }
    repaint();
    // At 30 ticks a second the phase grows by about 0.3 radians each second.
    phase += 0.01f;
}

// Builds the band from upright strokes with a dot at both ends, depending on the arguments alone.
// At height 100 the ends swing around y = 70, one by up to 5 and the other by up to 10.
juce::Path IntroScreen::LogoDrawComponent::makeBand(float width, float height, float phaseNow)
{
    juce::Path p;
    const float s = 10.0f;
    const float yb = 0.7f * height;
    int i = 0;
    // Strokes stand 10 apart from x = 5, so a width of 30 gives 5, 15 and 25; a width of 5 or less
    // gives an empty path.
    for (float x = 0.5f * s; x < width; x += s, ++i)
    {
        const float fi = static_cast<float>(i);
        const float y1 = yb + 0.05f * height * std::sin(0.38f * fi + phaseNow);
        // Twice the phase makes this end move through its cycle at double the speed of the other,
        // so the stroke lengths keep changing.
        const float y2 = yb + 0.1f * height * std::sin(0.2f * fi + 2.0f * phaseNow);
        p.addLineSegment({ x, y1, x, y2 }, 2.0f);
        p.addEllipse(x - 0.3f * s, y1 - 0.3f * s, 0.6f * s, 0.6f * s);
        p.addEllipse(x - 0.3f * s, y2 - 0.3f * s, 0.6f * s, 0.6f * s);
    }
    return p;
}

void IntroScreen::LogoDrawComponent::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour::greyLevel(0.18f));
    g.fillPath(makeBand(static_cast<float>(getWidth()), static_cast<float>(getHeight()), phase));
}

//==============================================================================
juce::String IntroScreen::versionLine(const juce::String& buildDate)
{
    juce::String date = buildDate;
    // __DATE__ pads a day below ten with a second space, so "Mar  5" becomes "Mar 5". Only the
    // date is squeezed; the double space after the version stays.
    while (date.contains("  "))
        date = date.replace("  ", " ");
    return juce::String("{version}  {build}, {date}")
        .replace("{version}", "V1.00")
        .replace("{build}", "Build 43")
        .replace("{date}", date);
}

IntroScreen::IntroScreen() : logoDraw(std::make_unique<LogoDrawComponent>())
{
    // Holds because paint() fills the whole area, so JUCE need not draw what lies behind.
    setOpaque(true);
    addAndMakeVisible(welcomeLabel);
    addAndMakeVisible(nameLabel);
    addAndMakeVisible(versionLabel);

    logoImage.setImage(loadAssetImage("Korvel Logo.png", true));
    addAndMakeVisible(logoImage);
    // Added last and so drawn in front of the labels and logo it overlaps; they show through
    // because the band paints no background.
    addAndMakeVisible(*logoDraw);

    welcomeLabel.setText("Hello! You could choose a view from the menu on your left-hand side for getting started.",
                         juce::dontSendNotification);
    nameLabel.setText(juce::String("{name}").replace("{name}", kProductName), juce::dontSendNotification);
    // The date is that of compiling this source file, so it stays the same when only other sources
    // are rebuilt.
    versionLabel.setText(versionLine(__DATE__), juce::dontSendNotification);

    welcomeLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    nameLabel.setFont(juce::Font(60.0f, juce::Font::bold));
    nameLabel.setColour(juce::Label::textColourId, juce::Colour::greyLevel(0.8f));
}

IntroScreen::~IntroScreen() = default;

void IntroScreen::paint(juce::Graphics& g) { g.fillAll(juce::Colour::greyLevel(0.11f)); }

void IntroScreen::resized()
{
    // Comes first so that the layout below reads the resulting size. Resizing the window may call
    // this method again from within. Without a parent the top level is this component itself,
    // which is left alone.
    if (auto* top = getTopLevelComponent(); top != this)
        top->setSize(850, 600);

    welcomeLabel.setBounds(250, 50, 600, 32);
    nameLabel.setBounds((getWidth() - 450) / 2, 200, 450, 64);

    auto area = getLocalBounds().reduced(10);
    // Takes its strip off the bottom before the band gets the rest: at 850 x 600 the label is 830
    // x 24 and the band 830 x 556.
    versionLabel.setBounds(area.removeFromBottom(24));
    logoDraw->setBounds(area);

    logoImage.setBounds(50, static_cast<int>(static_cast<float>(getHeight()) * 0.05f), 120, 60);

    if (auto* top = getTopLevelComponent(); top != this)
        top->setName(kProductName);
}

std::unique_ptr<juce::Component> createIntroScreen() { return std::make_unique<IntroScreen>(); }

// Null gives false, since dynamic_cast passes a null pointer through.
bool isIntroScreen(const juce::Component* component) { return dynamic_cast<const IntroScreen*>(component) != nullptr; }
