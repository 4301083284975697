#pragma once

#include "interface/controls/MappableButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsVexlo
{
// A jingle pad: a mappable button that can be dragged around (it springs back
// on release, so a press and release is still a click) and onto which one MP3
// file can be dropped for its slot (the pad's index, 1..9).
class MappableDragButton : public MappableButton, public juce::FileDragAndDropTarget
{
public:
    explicit MappableDragButton(juce::String text);
    ~MappableDragButton() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MappableDragButton)
};

// Where the pad being dragged started, in its parent; one pad moves at a time.
extern juce::Point<int> gDragStartPos;

} // namespace NsVexlo
