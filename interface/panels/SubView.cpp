/*
 * Places a panel's title bar and turns cells stored as fractions into pixel rectangles. setCell
 * fills a cell once; getCellBounds works the rectangle out from the current size at each call, so
 * callers must ask again after a resize.
 */
#include "interface/panels/SubView.h"

#include "device/Constants.h"
#include "interface/look/UiScale.h"

namespace NsVexlo
{
namespace
{
int titleHeight() { return scaledSize(kSectionTitleHeight); }
} // namespace

SubView::SubView(juce::String title, bool withTitle, bool withSwitch, bool isOn, juce::String switchText,
                 float switchRotation)
    : juce::Component(title), switchOn(isOn), titleText(title), showTitle(withTitle), hasSwitch(withSwitch)
{
    titleBar = std::make_unique<Title>(title, hasSwitch, switchOn, switchText, switchRotation);
    addAndMakeVisible(*titleBar);
}

SubView::~SubView() = default;

void SubView::mouseDown(const juce::MouseEvent&) {}

void SubView::paint(juce::Graphics&) {}

void SubView::resized()
{
    const auto b = getLocalBounds().reduced(margin);
    if (showTitle)
        titleBar->setBounds(b.withHeight(titleHeight()));
}

bool SubView::setCell(int index, float x, float y, float width, float height)
{
    if (index < 0 || index >= static_cast<int>(cells.size()) || ! cells[static_cast<size_t>(index)].isEmpty())
        return false;
    // The values are fractions of the area below the title, not pixels.
    cells[static_cast<size_t>(index)] = { x, y, width, height };
    return true;
}

juce::Rectangle<int> SubView::getCellBounds(int index) const
{
    if (index < 0 || index >= static_cast<int>(cells.size()))
        return {};
    const auto& cell = cells[static_cast<size_t>(index)];
    if (cell.isEmpty())
        return {};

    // With margin 1, title height 20 and a 204 by 124 panel, W is 200 and H is 100. A cell { 0.5,
    // 0, 0.5, 1 } becomes x 103, y 23, 98 by 98, which leaves 2 pixels to its left neighbour.
    const int m = margin, t = titleHeight();
    const auto W = static_cast<float>(getWidth() - 4 * m);
    const auto H = static_cast<float>(getHeight() - (t + 4 * m));
    return { roundToNearest(W * cell.x + static_cast<float>(3 * m)),
             roundToNearest(H * cell.y + static_cast<float>(t + 3 * m)),
             roundToNearest(W * cell.width - static_cast<float>(2 * m)),
             roundToNearest(H * cell.height - static_cast<float>(2 * m)) };
}

} // namespace NsVexlo
