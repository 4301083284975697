// Mappable buttons, the noise-reduction menu, jingle pads and the popup label,
// driven through the window's peer; the card's bytes are written out by hand.
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/JingleLibrary.h"
#include "device/ViewHooks.h"
#include "interface/controls/MappableButton.h"
#include "interface/controls/MappableDragButton.h"
#include "interface/controls/PopupLabel.h"
#include "support/ControlSupport.h"
#include "support/LookSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace NsVexlo;
using vexlo::test::Bytes;

namespace
{
// Aurel's header: F0, manufacturer 00 02 4E, product id 4142 as 20 2E.
Bytes valueMessage(juce::uint8 paramLow, juce::uint8 value)
{
    // The product id is split into 7-bit halves: 0x20 * 128 + 0x2E = 4142. Only the low byte of
    // the parameter and the value differ between the messages expected here.
    return { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7B, paramLow, value, 0xF7 };
}

// One counter listens to all four buttons, so a count of 0 says that none of them clicked.
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked(juce::Button*) override { ++clicks; }
    int clicks = 0;
};

class ButtonsInWindow : public vexlo::test::CardFixture
{
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        noiseReduction.setComponentID("8");
        noiseReduction.setKind(4);
        // The first node holds the on flag and the second the level; the menu test reads both back
        // after each choice.
        noiseReduction.nodes = { ctl(0, 9), ctl(0, 10) };
        noiseReduction.setBounds(10, 10, 120, 40);
        monitor.setComponentID("10");
        // The same kind as the noise-reduction button, yet a press on it opens no menu: the kind
        // alone does not bring one.
        monitor.setKind(4);
        monitor.setBounds(140, 10, 120, 40);
        pad.setKind(3);
        pad.setIndex(3);
        pad.setBounds(10, 100, 60, 40);
        otherPad.setBounds(80, 100, 60, 40);
        for (MappableButton* b : buttons())
        {
            b->addListener(&clicks);
            stage.addAndMakeVisible(*b);
        }
        stage.show();
    }

    void TearDown() override
    {
        // The counter is declared last and so destroyed before the buttons; taking it off here
        // leaves no button with a pointer to a dead listener.
        for (MappableButton* b : buttons())
            b->removeListener(&clicks);
        CardFixture::TearDown();
    }

    std::array<MappableButton*, 4> buttons() { return { &noiseReduction, &monitor, &pad, &otherPad }; }

    // Declared before the buttons, so it outlives them and each button can leave its parent as it
    // is destroyed.
    vexlo::test::Stage stage;
    MappableButton noiseReduction { "NOISE REDUCTION" };
    MappableButton monitor { "MIC MONITOR" };
    MappableDragButton pad { "3" };
    MappableDragButton otherPad { "4" };
    ClickCounter clicks;
};

// Paints the component into an image at scale 1 and reads one pixel near the left edge at half
// height, (4, 20) on a 120 x 40 button.
juce::Colour paintedFill(juce::Component& c)
{
    const auto image = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    return image.getPixelAt(4, c.getHeight() / 2);
}
} // namespace

TEST_F(ButtonsInWindow, NoiseReductionMenuWritesTheOnFlagAndTheLevel)
{
    struct Case
    {
        const char* what;
        int on;
        float level;
        std::vector<bool> ticks; // "Off", "Noise Reduction 1", "Noise Reduction 2"
        const char* pick;
        const char* text;
        juce::Colour onColour;
        int onAfter;
        float levelAfter;
        std::vector<Bytes> sent;
    };
    // Parameter 0x10 carries the on flag and 0x23 the level. The level byte is the level plus 127:
    // -48 gives 79 (0x4F) and -18 gives 109 (0x6D). Picking a level sends both, even when the flag
    // was already 1; "Off" sends the flag alone, and nothing if it was off.
    const Case cases[] = {
        { "off to level 1", 0, -48.0f, { true, false, false }, "Noise Reduction 1", "NOISE REDUCTION 1",
          juce::Colours::green, 1, -48.0f, { valueMessage(0x10, 0x01), valueMessage(0x23, 0x4F) } },
        { "level 1 to level 2", 1, -48.0f, { false, true, false }, "Noise Reduction 2", "NOISE REDUCTION 2",
          juce::Colours::red, 1, -18.0f, { valueMessage(0x10, 0x01), valueMessage(0x23, 0x6D) } },
        { "level 2 off keeps the level", 1, -18.0f, { false, false, true }, "Off", "NOISE REDUCTION",
          juce::Colours::transparentBlack, 0, -18.0f, { valueMessage(0x10, 0x00) } },
        { "off while off changes nothing", 0, -48.0f, { true, false, false }, "Off", "NOISE REDUCTION",
          juce::Colours::transparentBlack, 0, -48.0f, {} },
        { "a level of neither kind ticks nothing", 1, -30.0f, { false, false, false }, "Noise Reduction 1",
          "NOISE REDUCTION 1", juce::Colours::green, 1, -48.0f,
          { valueMessage(0x10, 0x01), valueMessage(0x23, 0x4F) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both nodes are written before the menu opens, since its ticks come from them, and in
        // each pass, so that no case starts from the result of the one before.
        ctl(0, 9).setProperty(idValue, c.on, nullptr);
        ctl(0, 10).setProperty(idValue, c.level, nullptr);

        vexlo::test::clickCentre(noiseReduction);
        const auto items = vexlo::test::shownMenuItems();
        // Fatal, because the lines below index three items.
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].text, "Off");
        EXPECT_EQ(items[1].text, "Noise Reduction 1");
        EXPECT_EQ(items[2].text, "Noise Reduction 2");
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(items[i].ticked, c.ticks[i]) << items[i].text;
        ASSERT_TRUE(vexlo::test::pickShownMenuItem(c.pick));
        // The choice is acted on after the menu has closed, so the loop has to run before the
        // button and the nodes are read.
        vexlo::test::settle();

        EXPECT_EQ(noiseReduction.getButtonText(), c.text);
        EXPECT_EQ(noiseReduction.findColour(juce::TextButton::buttonOnColourId), c.onColour);
        EXPECT_EQ(noiseReduction.getToggleState(), c.onAfter != 0);
        // The on colour shows in the paint only while the button is on, so the fill is left
        // unchecked after "Off".
        if (c.onAfter != 0)
        {
            EXPECT_TRUE(vexlo::test::nearColour(paintedFill(noiseReduction), c.onColour, 30));
        }
        EXPECT_EQ(static_cast<int>(ctl(0, 9)[idValue]), c.onAfter);
        // Exact comparison holds: -48, -18 and -30 are whole numbers that a float stores without
        // rounding.
        EXPECT_EQ(static_cast<float>(ctl(0, 10)[idValue]), c.levelAfter);
        // The whole list is compared, so the flag has to come before the level and an extra
        // message fails the case.
        EXPECT_EQ(sendToCard(), c.sent);
    }
    EXPECT_EQ(clicks.clicks, 0); // the menu takes every press; the button never clicks
}

TEST_F(ButtonsInWindow, NoiseReductionMenuOpensOnAnyButtonAndCanBeDismissed)
{
    // The right button opens the same menu as the left; dismissing it must leave the text as it
    // was and queue nothing.
    vexlo::test::clickCentre(noiseReduction, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(vexlo::test::shownMenuItems().size(), 3u);
    vexlo::test::dismissShownMenus();
    EXPECT_EQ(noiseReduction.getButtonText(), "NOISE REDUCTION");
    EXPECT_TRUE(sendToCard().empty());
    EXPECT_EQ(clicks.clicks, 0);

    // Other buttons have no menu: a press is a click.
    vexlo::test::clickCentre(monitor);
    EXPECT_FALSE(vexlo::test::isMenuShowing());
    EXPECT_EQ(clicks.clicks, 1);
}

TEST_F(ButtonsInWindow, AChoiceOutsideTheMenuIsRefused)
{
    // The button is put in the "on" state by hand, so a refused choice that still reset the text,
    // the toggle or the colour would show.
    noiseReduction.setBaseText("NOISE REDUCTION 1");
    noiseReduction.setToggleState(true, juce::dontSendNotification);
    ctl(0, 9).setProperty(idValue, 1, nullptr);
    // 0 is what a JUCE menu returns when it is dismissed without a choice; the others lie outside
    // a menu of three items.
    for (int choice : { 0, 4, -1, 1000 })
    {
        noiseReduction.setNoiseReduction(choice);
        EXPECT_EQ(noiseReduction.getButtonText(), "NOISE REDUCTION 1") << choice;
        EXPECT_TRUE(noiseReduction.getToggleState()) << choice;
        EXPECT_EQ(noiseReduction.findColour(juce::TextButton::buttonOnColourId), kPaletteKnob2) << choice;
    }
    EXPECT_EQ(static_cast<int>(ctl(0, 9)[idValue]), 1);
    // Setting the property on the node directly, as above, queues nothing for the card, so an
    // empty list here speaks for the refused choices.
    EXPECT_TRUE(sendToCard().empty());
}

TEST_F(ButtonsInWindow, PointerOverAButtonShowsTheHand)
{
    const auto centre = monitor.getLocalBounds().getCentre();
    // No button is held, so this is a plain move of the pointer and not a press.
    vexlo::test::mouseThroughPeer(monitor, centre, {});
    EXPECT_EQ(monitor.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    EXPECT_TRUE(monitor.isOver());
    // Clear of all four buttons, which end at x = 260 and y = 140; leaving the button brings the
    // normal pointer back.
    vexlo::test::mouseThroughPeer(stage, { 590, 290 }, {});
    EXPECT_EQ(monitor.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    EXPECT_FALSE(monitor.isOver());

    // A pad keeps the normal pointer: it is dragged as well as pressed.
    vexlo::test::mouseThroughPeer(pad, pad.getLocalBounds().getCentre(), {});
    EXPECT_EQ(pad.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST(MappableButton, ScaleLettersInChinese)
{
    struct Case
    {
        const char* base;
        bool chinese;
        juce::String shown;
    };
    // Only the single letters change, and their case matters: "M" becomes U+5927 and "m" U+5C0F,
    // while the whole words stay as they are even in Chinese.
    const Case cases[] = {
        { "M", true, juce::String::charToString(0x5927) },  { "m", true, juce::String::charToString(0x5C0F) },
        { "Major", true, "Major" },                          { "minor", true, "minor" },
        { "M", false, "M" },                                 { "m", false, "m" },
    };
    for (const auto& c : cases)
    {
        // Held in the loop body, so the table is gone at the end of each pass and the English
        // cases run without it.
        std::unique_ptr<vexlo::test::ScopedChineseTable> table;
        if (c.chinese)
            table = std::make_unique<vexlo::test::ScopedChineseTable>(
                std::initializer_list<std::pair<const char*, const char*>> { { "SC", "Diao" } });
        MappableButton button("SC");
        EXPECT_EQ(button.getButtonText(), "SC"); // the constructor's text until a base text is set
        button.setBaseText(c.base);
        // The base text stays as it was given; the replaced letter appears in the button's text
        // and its tooltip.
        EXPECT_EQ(button.getBaseText(), c.base);
        EXPECT_EQ(button.getButtonText(), c.shown) << c.base;
        EXPECT_EQ(button.getTooltip(), c.shown) << c.base;

        // With the flag off, setBaseText leaves the tooltip alone. The one set above is cleared
        // first, or it would still be there to fail the check.
        button.textAsTooltip = false;
        button.setTooltip({});
        button.setBaseText(c.base);
        EXPECT_TRUE(button.getTooltip().isEmpty());
    }
}

TEST_F(ButtonsInWindow, APadDraggedAroundSpringsBack)
{
    const auto start = pad.getPosition();
    // The grip is in the pad's own coordinates and the start in the stage's, so their sum is the
    // pointer's place on the stage.
    const auto grip = pad.getLocalBounds().getCentre();
    vexlo::test::pressThroughPeer(pad, grip);
    EXPECT_EQ(stage.getIndexOfChildComponent(&pad), stage.getNumChildComponents() - 1); // on top
    for (int step = 1; step <= 4; ++step)
    {
        // Moves are given on the stage because the pad's own coordinates travel with it. At step 2
        // the pointer is 50 right and 40 down, which takes the pad from (10, 100) to (60, 140).
        vexlo::test::mouseThroughPeer(stage, start + grip + juce::Point<int>(25 * step, 20 * step),
                                      juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ(pad.getPosition(), start + juce::Point<int>(25 * step, 20 * step)) << step;
    }
    vexlo::test::releaseThroughPeer(stage, start + grip + juce::Point<int>(100, 80));
    // The pad returns after the release has been handled, so the loop runs before its position is
    // read.
    vexlo::test::settle();
    EXPECT_EQ(pad.getPosition(), start);
    EXPECT_EQ(pad.getBounds().getWidth(), 60);
    EXPECT_EQ(clicks.clicks, 0); // a drag is not a press of the pad

    // Pressed and released in place, it is an ordinary click.
    vexlo::test::clickCentre(pad);
    EXPECT_EQ(pad.getPosition(), start);
    EXPECT_EQ(clicks.clicks, 1);
    EXPECT_TRUE(sendToCard().empty());
}

TEST_F(ButtonsInWindow, FilesDroppedOnAPad)
{
    vexlo::test::MessageBoxRecorder boxes;
    // Stands in for the view, which would pass the new name on to the pad of that slot. Names for
    // other slots are dropped.
    NsVexlo::viewHooks().setPadCaption = [this](int slot, const juce::String& name) {
        if (slot == pad.getIndex())
            pad.setBaseText(name);
    };
    vexlo::test::TemporaryFolder files;
    // The content is a filler byte, not audio: a drop is accepted here by the file's extension.
    const auto write = [&](const char* name, size_t size) {
        const auto f = files.child(name);
        juce::MemoryBlock data(size);
        data.fillWith(0x21);
        f.replaceWithData(data.getData(), data.getSize());
        return f.getFullPathName();
    };
    const auto song = write("song.mp3", 5000);
    const auto other = write("other.MP3", 300);
    const auto notes = write("notes.txt", 100);
    // The folder is named after the pad's index, 3.
    const auto slotFolder = NsVexlo::currentJingleFolders().working.getChildFile("3");

    struct Case
    {
        const char* what;
        juce::StringArray dropped;
        juce::String box, linkMessage, caption, storedFolder;
    };
    // The order matters. The two refused drops must find the slot empty and leave it so; the last
    // case needs the song stored by the third, to show that a new file replaces the old one.
    const Case cases[] = {
        { "two files", { song, other }, "WARNING: Too many files! Only one file for once please.", {}, "3", {} },
        { "not an MP3", { notes }, {}, "WARNING: MP3 file please!", "3", {} },
        { "one MP3", { song }, {}, {}, "song", "song" },
        { "one MP3 in capitals replaces it", { other }, {}, {}, "other", "other" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The recorders keep adding, so they are emptied before each drop.
        boxes.messages.clear();
        boxes.kinds.clear();
        shownMessages.clear();
        vexlo::test::dropFilesThroughPeer(pad, pad.getLocalBounds().getCentre(), c.dropped);
        vexlo::test::settle(50);

        // Joined into one string, an empty expectation also means that no box was shown, and a
        // second box would break the match.
        EXPECT_EQ(boxes.messages.joinIntoString("|"), c.box);
        if (c.box.isNotEmpty())
        {
            EXPECT_EQ(boxes.kinds.front(), juce::MessageBoxIconType::InfoIcon);
        }
        EXPECT_EQ(shownMessages.joinIntoString("|"), c.linkMessage);
        EXPECT_EQ(pad.getButtonText(), c.caption);
        // Each stored jingle has a folder of its own, named after the file without its extension,
        // so one folder means one jingle.
        const auto stored = slotFolder.findChildFiles(juce::File::findDirectories, false, "*");
        if (c.storedFolder.isEmpty())
            EXPECT_TRUE(stored.isEmpty());
        else
        {
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(stored[0].getFileName(), c.storedFolder);
            EXPECT_EQ(stored[0].findChildFiles(juce::File::findFiles, false, "*.mp3").size(), 1);
        }
        // Nothing of a jingle travels to the card, and no other pad changes.
        EXPECT_TRUE(sendToCard().empty());
        EXPECT_EQ(otherPad.getButtonText(), "4");
        EXPECT_EQ(clicks.clicks, 0);
    }
    // The last case leaves "other" stored in the slot, so the slot is emptied again.
    slotFolder.deleteRecursively();
}

TEST_F(ButtonsInWindow, PopupLabelShowsItsMessageOncePerPress)
{
    vexlo::test::MessageBoxRecorder boxes;
    PopupLabel veil("Please connect the target device..");
    veil.setBounds(300, 100, 200, 100);
    stage.addAndMakeVisible(veil);
    // The message given to the constructor becomes the component's name, not its text, so the
    // label paints no words of its own.
    EXPECT_TRUE(veil.getText().isEmpty());
    EXPECT_EQ(veil.getName(), "Please connect the target device..");

    // A left and a right press each bring the box once: two presses, two messages.
    vexlo::test::clickCentre(veil);
    vexlo::test::clickCentre(veil, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(boxes.messages, juce::StringArray({ "Please connect the target device..",
                                                  "Please connect the target device.." }));
    EXPECT_EQ(boxes.kinds.front(), juce::MessageBoxIconType::NoIcon);
    EXPECT_TRUE(boxes.titles[0].isEmpty());
}
