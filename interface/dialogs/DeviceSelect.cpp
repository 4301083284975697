/*
 * Lists the MIDI outputs that match the wanted model and passes the picked name to the host.
 * chooseCardDevice runs the component through runDialog, and only a positive result makes it use
 * selectedName. The isSelectableDevice test both fills the list and guards the Select button, so a
 * name that has stopped matching keeps the dialog open.
 */
#include "interface/dialogs/DeviceSelect.h"

#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/MidiInputHandler.h"
#include "device/MidiPorts.h"
#include "device/ModelTable.h"
#include "interface/dialogs/Modal.h"

namespace NsVexlo
{
const char* const kDeviceDialogTitle = "Select your device to connect";

DeviceSelectComponent::DeviceSelectComponent(const juce::String& currentName)
    : juce::Component("DeviceSelectComponent")
{
    selectButton.setButtonText(TRANS("Select"));
    addAndMakeVisible(selectButton);
    cancelButton.setButtonText(TRANS("Cancel"));
    addAndMakeVisible(cancelButton);
    addAndMakeVisible(deviceBox);

    const auto names = fillDeviceList();
    deviceBox.addItemList(names, 1);
    // indexOf gives -1 for a name that is not listed, and jmax turns that into 0, the first entry.
    // The listener is added later, so selectedName is filled by hand below.
    deviceBox.setSelectedItemIndex(juce::jmax(0, names.indexOf(currentName)), juce::dontSendNotification);
    selectedName = deviceBox.getText();

    selectButton.addListener(this);
    cancelButton.addListener(this);
    deviceBox.addListener(this);
    setSize(300, 200);
}

DeviceSelectComponent::~DeviceSelectComponent() = default;

// The dialog's own background shows through.
void DeviceSelectComponent::paint(juce::Graphics&) {}

void DeviceSelectComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    deviceBox.setBounds(8, h / 2 - 24, w - 16, 24);
    // At 300 by 200 the strip starts at x = -10, y = 160: Cancel takes x 190 to 290, Select 90 to
    // 190.
    auto strip = getLocalBounds().removeFromBottom(30).translated(-10, -10);
    cancelButton.setBounds(strip.removeFromRight(100));
    selectButton.setBounds(strip.removeFromRight(100));
}

void DeviceSelectComponent::buttonClicked(juce::Button* button)
{
    auto* dialog = findParentComponentOfClass<juce::DialogWindow>();
    if (button == &selectButton)
    {
        // Checked again: the wanted model may have changed while the dialog was open.
        if (isSelectableDevice(deviceBox.getText()) && dialog != nullptr)
            dialog->exitModalState(1);
    }
    else if (button == &cancelButton && dialog != nullptr)
    {
        // Closing hides the window, which ends the modal run with 0; chooseCardDevice takes that
        // as no choice.
        dialog->closeButtonPressed();
    }
}

void DeviceSelectComponent::comboBoxChanged(juce::ComboBox* box) { selectedName = box->getText(); }

bool DeviceSelectComponent::isSelectableDevice(const juce::String& name)
{
    return modelIdForName(name).get() == gWantedProductId && portNumberFromName(name) == 1;
}

juce::StringArray DeviceSelectComponent::fillDeviceList()
{
    auto names = midiPorts().getOutputNames();
    names.removeDuplicates(false);
    names.removeEmptyStrings(true);
    juce::StringArray selectable;
    for (const auto& name : names)
        if (isSelectableDevice(name))
            selectable.add(name);
    return selectable;
}

bool chooseCardDevice()
{
    if (gHost == nullptr)
        return false;
    // runDialog does not own the content, so selectedName can still be read after the window has
    // gone.
    DeviceSelectComponent content(gHost->getDeviceName());
    if (runDialog(content, kDeviceDialogTitle) <= 0)
        return false;
    gHost->setDeviceName(content.selectedName);
    return true;
}

} // namespace NsVexlo
