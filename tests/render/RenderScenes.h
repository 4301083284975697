#pragma once

#include "device/Constants.h"
#include "interface/look/UiScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vexlo::render
{
// One picture the renderer makes: a component built afresh for each language
// and scale, sized in design units (multiplied by the UI scale); a size of 0
// keeps the size the component gives itself.
struct RenderScene
{
    juce::String name;
    int width, height;
    std::function<std::unique_ptr<juce::Component>()> make;
};

// The section's background behind a row of panels, with each panel's title
// strip and a frame where its rectangle ends.
template <typename Panels>
void paintPanelBackdrop(juce::Graphics& g, const Panels& panels)
{
    g.fillAll(NsVexlo::kPaletteBackground);
    for (auto& p : panels)
    {
        g.setColour(NsVexlo::kPaletteTitleDark);
        g.fillRect(p->getBounds().withHeight(NsVexlo::scaledSize(NsVexlo::kSectionTitleHeight) + 1));
        g.setColour(NsVexlo::kPaletteTitleGrey);
        g.drawRect(p->getBounds());
    }
}

// Every scene; each room adds its own list here.
std::vector<RenderScene> allScenes();
std::vector<RenderScene> lookScenes();
std::vector<RenderScene> buttonScenes();
std::vector<RenderScene> knobScenes();
std::vector<RenderScene> menuScenes();
std::vector<RenderScene> mixerScenes();

} // namespace vexlo::render
