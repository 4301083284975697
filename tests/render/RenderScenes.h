#pragma once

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

// Every scene; each room adds its own list here.
std::vector<RenderScene> allScenes();
std::vector<RenderScene> lookScenes();
std::vector<RenderScene> knobScenes();

} // namespace vexlo::render
