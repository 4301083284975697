/*
 * Builds the captioned lists of the MIDI page, places them in rows and passes a change of a list
 * on to the main view. The page keeps no link of its own: it asks mainViewLinks() at each change,
 * and the main view sets that link and clears it again in its destructor.
 */
#include "interface/pages/MidiPage.h"

#include "device/Constants.h"
#include "interface/menus/MainViewLinks.h"

namespace NsVexlo
{
namespace
{
std::unique_ptr<juce::Label> makeCaption(const juce::String& text)
{
    auto label = std::make_unique<juce::Label>();
    label->setText(text, juce::dontSendNotification);
    label->setJustificationType(juce::Justification::centred);
    return label;
}

constexpr float kRowHeight = 28.0f;
// The gap is 22.4, so row 1 has its list at 22.4 + 28 = 50.4 and row 3 at 67.2 + 140 = 207.2, with
// the caption at 179.2.
constexpr float kRowGap = 28.0f * 0.2f * 4.0f;

// Row k (1..5) of the page: the list's top; its caption sits one row height above.
float listTop(int k) { return kRowGap * static_cast<float>(k) + kRowHeight * static_cast<float>(2 * k - 1); }
} // namespace

const char* const MidiPage::kChannelLabelText = "Channel";
const char* const MidiPage::kValueLabelText = "Value";

ModeComboBox::ModeComboBox()
    : juce::ComboBox(juce::String())
{
}

void ModeComboBox::mouseDown(const juce::MouseEvent& e)
{
    // An index of -1 means that nothing is selected; selecting it again would clear the shown
    // text, so the step is skipped.
    if (const int selected = getSelectedItemIndex(); selected >= 0)
        setSelectedItemIndex(selected, juce::sendNotification);
    juce::ComboBox::mouseDown(e);
}

MidiPage::MidiPage()
{
    // The background colour the page paints with.
    setColour(juce::TextButton::buttonColourId, kPaletteGrey48);

    // Moves the new component into its member before showing it, and returns it so that a listener
    // can be added in the same statement.
    const auto add = [this](auto& owner, auto made) -> auto& {
        owner = std::move(made);
        addAndMakeVisible(*owner);
        return *owner;
    };
    add(modeBox, std::make_unique<ModeComboBox>()).addListener(this);
    add(dawLabel, makeCaption(kDawLabel));
    add(channelBox, std::make_unique<juce::ComboBox>(juce::String())).addListener(this);
    add(channelLabel, makeCaption(kChannelLabelText));
    add(valueLabel, makeCaption(kValueLabelText));
    add(valueBox, std::make_unique<juce::ComboBox>(juce::String())).addListener(this);
}

MidiPage::~MidiPage() = default;

void MidiPage::paint(juce::Graphics& g) { g.fillAll(findColour(juce::TextButton::buttonColourId)); }

void MidiPage::resized()
{
    const float width = static_cast<float>(getWidth());
    const float w = width * 0.8f;
    const int x = static_cast<int>((width - w) / 2.0f);
    const int iw = static_cast<int>(w);
    const auto place = [&](juce::Component& label, juce::Component& list, int row) {
        const float top = listTop(row);
        label.setBounds(x, static_cast<int>(top - kRowHeight), iw, static_cast<int>(kRowHeight));
        list.setBounds(x, static_cast<int>(top), iw, static_cast<int>(kRowHeight));
    };
    // Rows 2 and 5 are empty.
    place(*dawLabel, *modeBox, 1);
    place(*channelLabel, *channelBox, 3);
    place(*valueLabel, *valueBox, 4);
}

void MidiPage::comboBoxChanged(juce::ComboBox* box)
{
    if (box == modeBox.get() && modeBox->getSelectedItemIndex() < 0)
        return;
    // Null means that there is no main view to update, for example once its destructor has begun.
    if (auto* view = mainViewLinks())
        view->updateDeviceView(true);
}

} // namespace NsVexlo
