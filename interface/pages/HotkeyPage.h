#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace NsVexlo
{
// The process-wide hotkey; empty (no key) unless something assigns one.
extern juce::KeyPress gHotkey;

// A page for a keyboard hotkey: a caption, the current hotkey and a button for
// entering a new one. The main view owns one and never shows it.
class HotkeyPage : public juce::Component, public juce::Button::Listener
{
public:
    HotkeyPage();
    ~HotkeyPage() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;

    std::unique_ptr<juce::Label> captionLabel;
    std::unique_ptr<juce::Label> keyLabel;
    std::unique_ptr<juce::TextButton> entryButton;
};

} // namespace NsVexlo
