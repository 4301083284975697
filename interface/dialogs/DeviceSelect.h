#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsVexlo
{
// The content of the dialog in which the user picks, among the MIDI outputs
// the system sees, the card of the wanted model to connect to: a list of the
// matching names, "Select" and "Cancel". It changes nothing outside itself;
// the opener reads selectedName after a run that ended with Select.
class DeviceSelectComponent : public juce::Component,
                              public juce::Button::Listener,
                              public juce::ComboBox::Listener
{
public:
    // The last chosen name is preselected when it is in the list.
    explicit DeviceSelectComponent(const juce::String& currentName);
    ~DeviceSelectComponent() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;

    // The outputs' names, each once, that are the wanted model's on port 1.
    static juce::StringArray fillDeviceList();
    static bool isSelectableDevice(const juce::String& name);

    juce::ComboBox deviceBox;
    juce::TextButton cancelButton;
    juce::TextButton selectButton;
    juce::String selectedName;
};

// The title of the dialog window.
extern const char* const kDeviceDialogTitle;

// Runs the dialog; when the user selects a card, it becomes the device link's
// device name. True when one was selected.
bool chooseCardDevice();

} // namespace NsVexlo
