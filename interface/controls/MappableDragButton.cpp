#include "interface/controls/MappableDragButton.h"

#include "device/JingleImport.h"
#include "interface/dialogs/Modal.h"

namespace NsVexlo
{
juce::Point<int> gDragStartPos;

namespace
{
void warn(const juce::String& text)
{
    showMessageBox(juce::MessageBoxIconType::InfoIcon, {}, "WARNING: " + text, {});
}
} // namespace

MappableDragButton::MappableDragButton(juce::String buttonText) : MappableButton(buttonText) {}

MappableDragButton::~MappableDragButton() = default;

// No cursor change: a pad is dragged as well as pressed.
void MappableDragButton::mouseEnter(const juce::MouseEvent& e) { juce::TextButton::mouseEnter(e); }

void MappableDragButton::mouseDown(const juce::MouseEvent& e)
{
    gDragStartPos = getPosition();
    toFront(true);
    dragger.startDraggingComponent(this, e);
    MappableButton::mouseDown(e);
}

void MappableDragButton::mouseDrag(const juce::MouseEvent& e)
{
    dragger.dragComponent(this, e, nullptr);
    MappableButton::mouseDrag(e);
}

void MappableDragButton::mouseUp(const juce::MouseEvent& e)
{
    setTopLeftPosition(gDragStartPos);
    // The pad followed the pointer, so the button would take the release of a
    // drag for a click; only a press and release in place is one.
    if (e.mouseWasDraggedSinceMouseDown())
        setState(juce::Button::buttonNormal);
    MappableButton::mouseUp(e);
}

bool MappableDragButton::isInterestedInFileDrag(const juce::StringArray&) { return true; }

void MappableDragButton::filesDropped(const juce::StringArray& files, int, int)
{
    if (files.isEmpty())
        warn(TRANS("You dragged 0 files in!"));
    else if (files.size() == 1)
        // The system hands over absolute paths; anything else is no file.
        importJingleFile(getIndex(), juce::File::isAbsolutePath(files[0]) ? juce::File(files[0]) : juce::File());
    else
        warn(TRANS("Too many files! Only one file for once please."));
}

} // namespace NsVexlo
