#include "support/MainViewStandIn.h"

#include "device/DeviceState.h"
#include "interface/look/UiScale.h"

namespace vexlo::test
{
MainViewStandIn::MainViewStandIn()
{
    bar = std::make_unique<NsVexlo::MyMenuBarComponent>();
    addAndMakeVisible(*bar);
    model = std::make_unique<NsVexlo::MyMenuBarModel>();
    bar->setModel(model.get());
    bar->setLookAndFeel(&look);
    NsVexlo::setMainViewLinks(this);
}

MainViewStandIn::~MainViewStandIn()
{
    NsVexlo::setMainViewLinks(nullptr);
    bar.reset();
    model.reset();
}

void MainViewStandIn::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xFFD3D3D3)); }

void MainViewStandIn::resized() { bar->setBounds(getLocalBounds().removeFromTop(NsVexlo::scaledSize(24))); }

void MainViewStandIn::bindControlsToState(int slot, int mode, bool repaintThem)
{
    bindings.push_back({ slot, mode, repaintThem, NsVexlo::gSendEnabled });
}

void MainViewStandIn::updateDeviceView(bool renew)
{
    ++updates;
    if (! renew)
        return;
    if (! NsVexlo::gMenuOpen)
        renewMenuModel();
    repaint();
}

void MainViewStandIn::renewMenuModel()
{
    ++renewals;
    NsVexlo::renewMenuModel(*bar, model);
}

void MainViewStandIn::repaintView()
{
    ++repaints;
    repaint();
}

} // namespace vexlo::test
