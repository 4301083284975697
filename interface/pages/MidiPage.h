#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace NsVexlo
{
// The first list of the MIDI page: a press first selects the selected item
// again (so the shown text is the item's), then opens the list.
class ModeComboBox : public juce::ComboBox
{
public:
    ModeComboBox();
    void mouseDown(const juce::MouseEvent&) override;
};

// A page for the MIDI assignment of the workstation's controls: captioned
// lists in rows ("DAW", "Channel", "Value"), created without items. The main
// view owns one and never shows it; a change of a list updates the main view.
class MidiPage : public juce::Component, public juce::ComboBox::Listener
{
public:
    MidiPage();
    ~MidiPage() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox*) override;

    static const char* const kChannelLabelText;
    static const char* const kValueLabelText;

    std::unique_ptr<ModeComboBox> modeBox;
    std::unique_ptr<juce::Label> dawLabel;
    std::unique_ptr<juce::ComboBox> channelBox;
    std::unique_ptr<juce::Label> channelLabel;
    std::unique_ptr<juce::Label> valueLabel;
    std::unique_ptr<juce::ComboBox> valueBox;
};

} // namespace NsVexlo
