#pragma once

#include "interface/panels/Title.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace NsVexlo
{
// One panel of the mixer section: a title bar at the top and up to six cells,
// fractions of the area below it, where the section places its controls.
// It draws nothing itself; the section paints the background behind it.
class SubView : public juce::Component
{
public:
    SubView(juce::String title, bool showTitle, bool hasSwitch, bool switchOn, juce::String switchText,
            float switchRotation);
    ~SubView() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // Stores a cell once: false for an index outside 0..5 or a cell already set.
    bool setCell(int index, float x, float y, float width, float height);
    // The cell in this panel's coordinates; empty for a bad index or an empty cell.
    juce::Rectangle<int> getCellBounds(int index) const;

    std::unique_ptr<Title> titleBar;

private:
    struct Cell
    {
        float x = 0, y = 0, width = 0, height = 0;
        bool isEmpty() const { return width < 0.0001f && height < 0.0001f; }
    };

    bool switchOn;
    juce::String titleText;
    bool showTitle;
    bool hasSwitch;
    int margin = 1;
    std::array<Cell, 6> cells {};
};

} // namespace NsVexlo
