#include "interface/pages/HotkeyPage.h"
#include "interface/pages/MidiPage.h"
#include "support/MainViewStandIn.h"
#include "support/ControlSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

namespace
{
juce::Colour pixelAt(juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f).getPixelAt(x, y);
}
} // namespace

TEST(HotkeyPage, ColumnBelowTheTopFifthAndTheHotkeyItShows)
{
    struct Case
    {
        int w, h;
        juce::KeyPress hotkey;
        int x, width, captionTop, keyTop, buttonTop;
    };
    const Case cases[] = {
        { 1000, 500, {}, 100, 800, 142, 175, 217 },
        { 333, 201, juce::KeyPress('h', juce::ModifierKeys::ctrlModifier, 0), 33, 266, 82, 115, 157 },
    };
    for (const auto& c : cases)
    {
        gHotkey = c.hotkey;
        HotkeyPage page;
        page.setSize(c.w, c.h);
        for (auto [member, top] : { std::pair<juce::Component*, int> { page.captionLabel.get(), c.captionTop },
                                    { page.keyLabel.get(), c.keyTop },
                                    { page.entryButton.get(), c.buttonTop } })
            EXPECT_EQ(member->getBounds(), juce::Rectangle<int>(c.x, top, c.width, 28)) << c.w;
        EXPECT_EQ(page.captionLabel->getText(), "Hotkey:");
        EXPECT_EQ(page.keyLabel->getText(), c.hotkey.isValid() ? c.hotkey.getTextDescription() : juce::String());
        EXPECT_EQ(page.entryButton->getButtonText(), "Input Your Hotkey");
        EXPECT_EQ(pixelAt(page, 2, 2), juce::Colour(0xFF484848));
    }
    gHotkey = {};
}

TEST(MidiPage, RowsOfCaptionsAndLists)
{
    MidiPage page;
    struct Row
    {
        juce::Component *label, *list;
        int labelTop, listTop;
        const char* caption;
    };
    for (const auto& [width, x, w] : { std::tuple { 1000, 100, 800 }, std::tuple { 333, 33, 266 } })
    {
        page.setSize(width, 400);
        for (const auto& r : { Row { page.dawLabel.get(), page.modeBox.get(), 22, 50, "DAW" },
                               Row { page.channelLabel.get(), page.channelBox.get(), 179, 207, "Channel" },
                               Row { page.valueLabel.get(), page.valueBox.get(), 257, 285, "Value" } })
        {
            EXPECT_EQ(r.label->getBounds(), juce::Rectangle<int>(x, r.labelTop, w, 28)) << r.caption;
            EXPECT_EQ(r.list->getBounds(), juce::Rectangle<int>(x, r.listTop, w, 28)) << r.caption;
            EXPECT_EQ(static_cast<juce::Label*>(r.label)->getText(), r.caption);
        }
    }
    for (auto* list : { static_cast<juce::ComboBox*>(page.modeBox.get()), page.channelBox.get(), page.valueBox.get() })
        EXPECT_EQ(list->getNumItems(), 0);
    EXPECT_EQ(pixelAt(page, 2, 2), juce::Colour(0xFF484848));
}

TEST(MidiPageInWindow, AChangedListUpdatesTheMainView)
{
    using namespace vexlo::test;
    MainViewStandIn view;
    MidiPage page;
    Stage stage(500, 400);
    stage.addAndMakeVisible(page);
    page.setBounds(stage.getLocalBounds());
    stage.show();
    const auto updatesAfter = [&](std::function<void()> change) {
        const int before = view.updates;
        change();
        settle(100);
        return view.updates - before;
    };

    // Whatever their selection, the channel and value lists update the view;
    // the mode list only with a selected item.
    EXPECT_EQ(updatesAfter([&] { page.channelBox->setText("3", juce::sendNotification); }), 1);
    EXPECT_EQ(updatesAfter([&] { page.valueBox->setText("64", juce::sendNotification); }), 1);
    EXPECT_EQ(updatesAfter([&] { page.modeBox->setText("x", juce::sendNotification); }), 0);

    // A press on the empty mode list opens its (empty) list and changes nothing.
    EXPECT_EQ(updatesAfter([&] {
                  clickCentre(*page.modeBox);
                  EXPECT_TRUE(runLoopUntil([] { return isMenuShowing(); }, waitLimitMs()));
                  dismissShownMenus();
              }),
              0);

    page.modeBox->addItem("A", 1);
    EXPECT_EQ(updatesAfter([&] { page.modeBox->setSelectedId(1, juce::sendNotification); }), 1);
}
