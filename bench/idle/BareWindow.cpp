// The floor of the start-up and idle figures: a JUCE application with one
// 1070 x 687 window holding an empty component, built with the project's own
// JUCE library and settings, so that what the application costs above it is
// ours.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "BareWindow"; }
    const juce::String getApplicationVersion() override { return "1.0"; }

    void initialise(const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow>("BareWindow", juce::Colours::black,
                                                        juce::DocumentWindow::allButtons, false);
        window->setUsingNativeTitleBar(true);
        window->setContentOwned(new juce::Component(), false);
        window->centreWithSize(1070, 687);
        window->addToDesktop();
        window->setVisible(true);
    }

    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

START_JUCE_APPLICATION(BareWindowApplication)
