#pragma once

#include "interface/look/TesselLookAndFeel.h"
#include "interface/menus/MainViewLinks.h"
#include "interface/menus/MenuBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vexlo::test
{
// The main view as the menus and pages see it: the menu bar with its model at
// the top, drawn with a look of its own, registered as the view for its
// lifetime; records what is asked of it.
class MainViewStandIn : public juce::Component, public NsVexlo::MainViewLinks
{
public:
    MainViewStandIn();
    ~MainViewStandIn() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    void bindControlsToState(int slot, int mode, bool repaint) override;
    void updateDeviceView(bool renew) override;
    void renewMenuModel() override;
    void repaintView() override;

    struct Binding
    {
        int slot, mode;
        bool repaint, sendEnabled;
    };
    std::vector<Binding> bindings;
    int updates = 0, renewals = 0, repaints = 0;

    // Fields in the main view's order: the look outlives the bar, the model the bar.
    NsVexlo::TesselLookAndFeel look;
    std::unique_ptr<NsVexlo::MyMenuBarModel> model;
    std::unique_ptr<NsVexlo::MyMenuBarComponent> bar;
};

} // namespace vexlo::test
