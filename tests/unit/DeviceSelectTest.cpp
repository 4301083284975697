/*
 * Tests the dialog in which the user picks a card among the MIDI outputs: the names it lists,
 * where its controls lie, and what closing it does to the stored name. The fixture installs a
 * fixed list of ports and resets the global device state around each test. Two tests build the
 * component directly. The last one calls chooseCardDevice(), and a timer plays clicks and keys
 * into the dialog while that call is still running.
 */
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/MidiPorts.h"
#include "interface/dialogs/DeviceSelect.h"
#include "interface/dialogs/Modal.h"
#include "support/LookSupport.h"
#include "support/MenuDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

namespace
{
// The system's MIDI outputs as a fixed list of names; nothing opens.
class ListedPorts : public MidiPortSystem
{
public:
    explicit ListedPorts(juce::StringArray names) : outputs(std::move(names)) {}
    juce::StringArray getInputNames() override { return outputs; }
    juce::StringArray getOutputNames() override { return outputs; }
    std::unique_ptr<MidiPortInput> openInput(int, juce::MidiInputCallback*) override { return nullptr; }
    std::unique_ptr<MidiPortOutput> openOutput(int) override { return nullptr; }

private:
    juce::StringArray outputs;
};

// The entries probe the filter: an exact duplicate, a name ending in 2, a blank name, other
// models, another word before the model's, and a lower-case spelling.
const juce::StringArray kSystemOutputs { "Korvel Aurel", "Korvel Brisa", "Korvel Aurel", "Korvel Aurel 2",
                                         "   ",          "Korvel Lumo",  "Stage Aurel",  "Korvel Brisa Pro",
                                         "korvel aurel" };

class DeviceSelect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDeviceState();
        installMidiPorts(std::make_unique<ListedPorts>(kSystemOutputs));
    }
    void TearDown() override
    {
        // Takes the test's list out again, so that it is not left installed for later tests.
        installMidiPorts(nullptr);
        resetDeviceState();
    }
};
} // namespace

TEST_F(DeviceSelect, ListsTheWantedModelsCardsOnPortOneOnceWithTheLastChoiceSelected)
{
    struct Case
    {
        int wanted;
        const char* lastChoice;
        juce::StringArray listed;
        const char* selected;
        // Cases that leave this out get the full list; only the last one replaces it with an empty
        // one.
        juce::StringArray outputs = kSystemOutputs;
    };
    // A last choice that is not listed, such as "Korvel Aurel 2", falls back to the first name.
    // "Korvel Brisa Pro" is listed for 4141 but not for 4115, although it begins with the name of
    // the 4115 card.
    const Case cases[] = {
        // The duplicate once, port 2 and other models left out, letter case kept apart.
        { 4142, "Stage Aurel", { "Korvel Aurel", "Stage Aurel", "korvel aurel" }, "Stage Aurel" },
        { 4142, "Korvel Aurel 2", { "Korvel Aurel", "Stage Aurel", "korvel aurel" }, "Korvel Aurel" },
        { 4142, "", { "Korvel Aurel", "Stage Aurel", "korvel aurel" }, "Korvel Aurel" },
        { 4115, "Korvel Aurel", { "Korvel Brisa" }, "Korvel Brisa" },
        { 4141, "", { "Korvel Brisa Pro" }, "Korvel Brisa Pro" },
        { 4142, "Korvel Aurel", {}, "", {} }, // no outputs at all
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.wanted) + " " + c.lastChoice);
        // The list is filled by the time the component's constructor returns, so the ports and the
        // wanted model have to be set before it.
        installMidiPorts(std::make_unique<ListedPorts>(c.outputs));
        gWantedProductId = c.wanted;
        DeviceSelectComponent content(c.lastChoice);
        juce::StringArray listed;
        for (int i = 0; i < content.deviceBox.getNumItems(); ++i)
        {
            // Ids start at 1 because a JUCE ComboBox uses 0 for "nothing selected".
            EXPECT_EQ(content.deviceBox.getItemId(i), i + 1);
            listed.add(content.deviceBox.getItemText(i));
        }
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(content.deviceBox.getText(), c.selected);
        // Checked before any user action: the preselected name must already be stored, not just
        // shown.
        EXPECT_EQ(content.selectedName, c.selected);
    }
}

TEST_F(DeviceSelect, ListAboveTheButtonsInTheCorner)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> list, select, cancel;
    };
    // The list is 16 narrower than the dialog and starts 24 above its middle, with the half
    // dropped: 301 / 2 - 24 = 126. The buttons keep to the lower right corner, Cancel at w - 110
    // and Select at w - 210, both at h - 40.
    const Case cases[] = {
        { 300, 200, { 8, 76, 284, 24 }, { 90, 160, 100, 30 }, { 190, 160, 100, 30 } },
        { 401, 301, { 8, 126, 385, 24 }, { 191, 261, 100, 30 }, { 291, 261, 100, 30 } },
    };
    for (const auto& c : cases)
    {
        DeviceSelectComponent content({});
        EXPECT_EQ(content.getWidth(), 300);
        EXPECT_EQ(content.getHeight(), 200);
        EXPECT_EQ(content.getName(), "DeviceSelectComponent");
        content.setSize(c.w, c.h);
        EXPECT_EQ(content.deviceBox.getBounds(), c.list);
        EXPECT_EQ(content.selectButton.getBounds(), c.select);
        EXPECT_EQ(content.cancelButton.getBounds(), c.cancel);
    }
}

namespace
{
// Steps carried out one after another on the dialog while it runs, as the
// user would: clicks through the dialog window's peer and keys.
class DialogScript : private juce::Timer
{
public:
    using Step = std::function<void(juce::DialogWindow&, DeviceSelectComponent&)>;
    // JUCE timers fire from the message loop, so the steps, 150 ms apart, run while the dialog
    // keeps that loop going.
    explicit DialogScript(std::vector<Step> s) : steps(std::move(s)) { startTimer(150); }
    // Stops the timer while steps still exists; the base class destructor runs only after the
    // members are gone.
    ~DialogScript() override { stopTimer(); }
    size_t done = 0;

private:
    void timerCallback() override
    {
        auto& desktop = juce::Desktop::getInstance();
        // chooseCardDevice() returns only a bool, so the dialog is looked up on each tick by type,
        // visibility and title. Ticks before it shows do nothing and use up no step.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*>(desktop.getComponent(i));
                dialog != nullptr && dialog->isShowing() && dialog->getName() == kDeviceDialogTitle)
            {
                auto* content = dynamic_cast<DeviceSelectComponent*>(dialog->getContentComponent());
                // Once the steps have run out nothing more is done, so a script has to end with a
                // step that closes the dialog.
                if (content == nullptr || done >= steps.size())
                    return;
                // The count goes up before the step runs, so a tick arriving during the step would
                // go on to the next one and not repeat this one.
                steps[done++](*dialog, *content);
                return;
            }
    }
    std::vector<Step> steps;
};

void click(juce::Button& b)
{
    vexlo::test::clickThroughPeer(b, b.getLocalBounds().getCentre(),
                                  juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
}
} // namespace

TEST_F(DeviceSelect, SelectStoresTheNameCancelAndEscapeKeepTheOldOne)
{
    // Declared before host and so destroyed after it.
    vexlo::test::TemporarySettingsFolder settings;
    Host host;
    // chooseCardDevice() takes no arguments and finds the host through this global. It points to a
    // local, so it has to be cleared before the test ends.
    gHost = &host;
    using Step = DialogScript::Step;
    const Step select = [](auto&, auto& c) { click(c.selectButton); };
    const Step cancel = [](auto&, auto& c) { click(c.cancelButton); };
    const Step escape = [](auto& d, auto&) { vexlo::test::pressKey(d, juce::KeyPress(juce::KeyPress::escapeKey)); };
    const Step stillOpen = [](auto& d, auto&) { EXPECT_TRUE(d.isShowing()); };
    // With "old" stored, the dialog starts on "Korvel Aurel", the first name for 4142; that name
    // does not fit 4115.
    const Step wantAnotherModel = [](auto&, auto&) { gWantedProductId = 4115; };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        bool chosen;
        const char* deviceName;
    };
    const Case cases[] = {
        { "select", { select }, true, "Stage Aurel" },
        { "cancel", { cancel }, false, "old" },
        { "escape", { escape }, false, "old" },
        // The name no longer matches when Select is pressed: nothing happens.
        { "model changed", { wantAnotherModel, select, stillOpen, cancel }, false, "old" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gWantedProductId = 4142;
        // "old" is not among the listed names, so finding it afterwards shows that nothing was
        // stored.
        host.setDeviceName("old");
        // The last choice is preselected; without one the first name would be.
        if (c.chosen)
            host.setDeviceName("Stage Aurel");
        // Has to exist before the call below, which does not return until the dialog closes.
        DialogScript script(c.steps);
        EXPECT_EQ(chooseCardDevice(), c.chosen);
        // Also catches a dialog that closes too early: in the last case Select must leave it open
        // for the two steps that follow.
        EXPECT_EQ(script.done, c.steps.size());
        EXPECT_EQ(host.getDeviceName(), c.deviceName);
    }
    gHost = nullptr;
}
