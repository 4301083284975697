/*
 * Makes single mixer knobs, finds the cell a knob occupies and loads a knob from state nodes,
 * without building a whole mixer section. For a cell, the knob number gives a panel and a cell
 * index, a temporary panel is sized and divided, and the bounds are read back. The two tables must
 * agree: each index placeOf returns has to be one that setCells defines for that panel.
 */
#include "support/KnobSupport.h"

#include "device/Constants.h"
#include "interface/mixer/MixerSection.h"
#include "interface/panels/SubView.h"
#include "interface/look/UiScale.h"

#include <cmath>

namespace vexlo::test
{
using NsVexlo::CommonKnob;

namespace
{
struct Place
{
    int panel, cell;
};

// Takes 0 to 27 unchecked. The tests rely on their order, each one leaving only higher numbers: 12
// passes k == 11 and gets panel 11, cell 0. Panel 9 is filled in two parts, 9 and 10 here and 26
// and 27 at the end.
Place placeOf(int k)
{
    if (k <= 4)
        return { 2, k };
    if (k <= 6)
        return { 4, k - 5 };
    if (k <= 8)
        return { 5, k - 7 };
    if (k <= 10)
        return { 9, k - 9 };
    if (k == 11)
        return { 10, 0 };
    if (k <= 13)
        return { 11, k - 12 };
    if (k == 14)
        return { 12, 0 };
    if (k <= 17)
        return { 13, k - 15 };
    if (k == 18)
        return { 3, 0 };
    if (k <= 21)
        return { 6, k - 19 };
    if (k == 22)
        return { 7, 0 };
    if (k <= 25)
        return { 8, k - 23 };
    return { 9, k - 24 };
}

void setCells(NsVexlo::SubView& panel, int index)
{
    const float third[] = { 0.0f, 0.333f, 0.666f }, thirdWidth[] = { 0.333f, 0.333f, 0.334f };
    switch (index)
    {
        case 2:
        {
            // Five equal cells share what the 0.113 strip leaves, 0.1774 each; the strip is cell
            // 5, which no knob number maps to.
            const float w = (1.0f - 0.113f) / 5.0f;
            for (int i = 0; i < 5; ++i)
                panel.setCell(i, static_cast<float>(i) * w, 0, w, 1);
            panel.setCell(5, 5 * w, 0, 0.113f, 1);
            break;
        }
        case 4:
        case 5:
            panel.setCell(0, 0, 0, 1, 0.5f);
            panel.setCell(1, 0, 0.5f, 1, 0.5f);
            break;
        case 6:
        case 13:
            for (int i = 0; i < 3; ++i)
                panel.setCell(i, third[i], 0, thirdWidth[i], 1);
            break;
        case 8:
            panel.setCell(0, 0, 0, 0.33f, 1);
            panel.setCell(1, 0.33f, 0, 0.33f, 1);
            panel.setCell(2, 0.66f, 0, 0.34f, 1);
            break;
        case 9:
            panel.setCell(0, 0, 0, 0.5f, 0.5f);
            panel.setCell(1, 0.5f, 0, 0.5f, 0.5f);
            panel.setCell(2, 0, 0.5f, 1, 0.25f);
            panel.setCell(3, 0, 0.75f, 1, 0.25f);
            break;
        case 10:
            panel.setCell(0, 0, 0, 0.524f, 1);
            panel.setCell(1, 0.524f, 0, 0.476f, 1);
            break;
        case 11:
            panel.setCell(0, 0, 0, 0.5f, 1);
            panel.setCell(1, 0.5f, 0, 0.5f, 1);
            break;
        default: panel.setCell(0, 0, 0, 1, 1); break;
    }
}
} // namespace

std::unique_ptr<CommonKnob> makeMixerKnob(int k) { return NsVexlo::makeSectionKnob(k); }

juce::Rectangle<int> mixerKnobCell(int k)
{
    const auto place = placeOf(k);
    const auto& r = NsVexlo::kSectionLayout[static_cast<size_t>(place.panel)];
    NsVexlo::SubView panel(NsVexlo::kSectionNames[place.panel], true, place.panel >= 4, true, "G", -1.0f);
    panel.setSize(NsVexlo::scaledSize(r.width), NsVexlo::scaledSize(r.height));
    setCells(panel, place.panel);
    return panel.getCellBounds(place.cell);
}

void bindKnob(CommonKnob& knob, juce::Array<juce::ValueTree> nodes)
{
    knob.nodes = std::move(nodes);
    // An empty list unbinds the knob but leaves its slider as it was. Otherwise the first node
    // alone sets value and default.
    if (knob.nodes.isEmpty())
        return;
    const auto node = knob.nodes[0];
    const double sign = knob.slider->isSignInverted() ? -1.0 : 1.0;
    double value = node.getProperty(NsVexlo::idValue, 0.0);
    // The comparison uses the node's own sign, before any inversion: an inverted slider then gets
    // 54. Two missing properties both read 0 and match as well.
    if (knob.getComponentID() == "46" && value == static_cast<double>(node.getProperty(NsVexlo::idOff, 0.0)))
        value = -54.0;
    knob.slider->setDoubleClickReturnValue(true, static_cast<double>(node.getProperty(NsVexlo::idDefa, 0.0)) * sign,
                                           juce::ModifierKeys::altModifier);
    // Set silently, so that loading a value does not reach the slider's listeners as a change.
    knob.slider->setValue(value * sign, juce::dontSendNotification);
}

} // namespace vexlo::test
