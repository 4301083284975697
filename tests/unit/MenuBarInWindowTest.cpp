// The menu bar driven as a user drives it: the bar's names clicked through
// the window's peer, items picked in the menu windows, file choosers and
// message boxes answered through the modal seam, the card simulated.

#include "device/ControlIds.h"
#include "device/Host.h"
#include "device/JingleLibrary.h"
#include "device/SendQueue.h"
#include "interface/dialogs/Modal.h"
#include "interface/logos/AboutBox.h"
#include "interface/look/Language.h"
#include "support/DeviceLinkFixture.h"
#include "support/ControlSupport.h"
#include "support/MainViewStandIn.h"
#include "support/MenuDriver.h"
#include "support/ProtocolCard.h"

#include <gtest/gtest.h>

using namespace NsVexlo;
using namespace vexlo::test;

namespace
{
// Built through fromUTF8 because juce::String takes a plain char pointer as ASCII.
const juce::String kChinese = juce::String::fromUTF8(u8"\u4e2d\u6587");

class MenuBarInWindow : public DeviceLinkFixture
{
protected:
    void SetUp() override
    {
        DeviceLinkFixture::SetUp();
        updateTranslatedMessages();
        // The device link reports to a view only while one exists.
        gMainComp = reinterpret_cast<MainComp*>(&mainViewStandInAddress);

        auto& seam = modalSeam();
        // These handlers capture the fixture, which is why TearDown clears the seam before the
        // fixture goes.
        seam.question = [this](const juce::String&, const juce::String& message, const juce::String&,
                               const juce::String&) {
            questions.add(message);
            return agreeToReplace;
        };
        // Saving and loading share one chooser: it notes the request and answers with chosenFile
        // at once, so no native dialog opens.
        const auto chooser = [this](const FileRequest& request) {
            requests.push_back(request);
            return chosenFile;
        };
        seam.fileToSave = chooser;
        seam.fileToOpen = chooser;

        view = std::make_unique<MainViewStandIn>();
        stage.addAndMakeVisible(*view);
        view->setBounds(stage.getLocalBounds());
        stage.show();
    }

    void TearDown() override
    {
        // Open menus go before the view, since their windows draw with the look-and-feel that the
        // view's model owns.
        dismissShownMenus();
        view.reset();
        modalSeam() = {};
        // Put to Chinese first, so that the call below is a real change to English whichever
        // language the test ended in.
        gChineseUi = true;
        setLanguage(false);
        gMainComp = nullptr;
        DeviceLinkFixture::TearDown();
    }

    // Opens menu 0 (File) or 1 (Setting) and picks along the path of item
    // texts; the item runs once its menu has closed.
    void choose(int menu, std::initializer_list<juce::String> path)
    {
        // A fatal check in this helper ends choose() alone; the test that called it goes on to its
        // own checks.
        ASSERT_TRUE(openBarMenu(*view->bar, menu));
        int step = 0;
        for (const auto& text : path)
        {
            // Items before the last are hovered to open their submenu and the last one is picked.
            // With { "Reset", "Reset jingles to factory default" }, step 1 hovers and step 2
            // picks.
            const bool last = ++step == static_cast<int>(path.size());
            ASSERT_TRUE(last ? pickShownMenuItem(text) : hoverShownMenuItem(text)) << text;
        }
        // The item runs from a message posted as its menu closed, and may post one more.
        ASSERT_TRUE(runPostedMessages());
        ASSERT_TRUE(runPostedMessages());
    }

    void forgetBoxes()
    {
        // The recorder keeps adding, so a test that expects its box at index 0 clears it first.
        boxes.messages.clear();
        boxes.titles.clear();
    }

    juce::StringArray barNames() const
    {
        juce::StringArray names;
        // JUCE gives a component an accessibility handler only while it is in a window, so the
        // names can be read only after the stage is shown.
        for (auto* item : view->bar->getChildren())
            names.add(item->getAccessibilityHandler()->getTitle());
        return names;
    }

    void connectCard()
    {
        card.plugIn();
        // The first test lets any number pass and the second only 1.
        ASSERT_TRUE(tryConnectDevice(true, true, [](int) { return true; }, [](int p) { return p == 1; }));
        // What was sent while connecting is dropped, so the counts and bytes checked later belong
        // to the test's own actions.
        ports->clearReceived();
    }

    std::vector<juce::uint8> lastBytesReceived() const
    {
        const auto log = ports->received();
        // With nothing received it gives an empty list, which fails a comparison; back() on an
        // empty log would be undefined.
        return log.empty() ? std::vector<juce::uint8>() : log.back().bytes();
    }

    // Lends gMainComp an address that is not null. No MainComp lives there, so the pointer may be
    // tested but not followed.
    int mainViewStandInAddress = 0;
    // Takes *ports while the members are being built, which is before SetUp runs, so the base
    // class must have the ports by then.
    ProtocolCard card { *ports, 4142, kAurelPort };
    MessageBoxRecorder boxes;
    Stage stage { 500, 200 };
    std::unique_ptr<MainViewStandIn> view;
    juce::StringArray questions;
    bool agreeToReplace = false;
    std::vector<FileRequest> requests;
    juce::File chosenFile;
    TemporaryFolder folder;
};
} // namespace

TEST_F(MenuBarInWindow, MenusShowTheirItemsInTheCurrentLanguage)
{
    struct Case
    {
        bool chinese;
        juce::StringArray names, fileItems, settingItems;
        int tickedLanguage;
    };
    const Case cases[] = {
        { false,
          { "File", "Setting" },
          { "Save project as..", "Load project..", "About Vexlo..", "Check for update..", "Quit (Ctrl+Q)" },
          { "Language", "Reset" },
          0 },
        { true,
          { juce::String::fromUTF8(u8"文件"), juce::String::fromUTF8(u8"设置") },
          { juce::String::fromUTF8(u8"项目另存为.."), juce::String::fromUTF8(u8"打开项目.."),
            juce::String::fromUTF8(u8"关于 Vexlo.."), juce::String::fromUTF8(u8"检查更新.."),
            juce::String::fromUTF8(u8"退出 (Ctrl+Q)") },
          { juce::String::fromUTF8(u8"语言"), juce::String::fromUTF8(u8"重置") },
          1 },
    };
    const auto texts = [] {
        juce::StringArray out;
        for (const auto& item : shownMenuItems())
            out.add(item.text);
        return out;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chinese ? "Chinese" : "English");
        setLanguage(c.chinese);
        // The bar keeps showing its old model's names after a change of language; a new model
        // brings the new ones.
        view->renewMenuModel();
        EXPECT_EQ(barNames(), c.names);

        gMenuOpen = false;
        ASSERT_TRUE(openBarMenu(*view->bar, 0));
        EXPECT_TRUE(gMenuOpen); // the press cleared it, the release set it
        EXPECT_EQ(texts(), c.fileItems);
        EXPECT_EQ(&shownMenuWindows().front()->getLookAndFeel(), &view->model->lookAndFeel);
        // The menu closes through the message loop, so the test waits for it to go before opening
        // the next one.
        pressKey(*view, juce::KeyPress(juce::KeyPress::escapeKey));
        ASSERT_TRUE(runLoopUntil([] { return ! isMenuShowing(); }, waitLimitMs()));

        // The language submenu opens on a rest and ticks the current language.
        ASSERT_TRUE(openBarMenu(*view->bar, 1));
        EXPECT_EQ(texts(), c.settingItems);
        ASSERT_TRUE(hoverShownMenuItem(c.settingItems[0]));
        const auto items = shownMenuItems();
        // The open parent menu is listed first with its two items, then the submenu, so the
        // languages are at 2 and 3.
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[2].text, "English");
        EXPECT_EQ(items[3].text, kChinese);
        EXPECT_EQ(items[2].ticked, c.tickedLanguage == 0);
        EXPECT_EQ(items[3].ticked, c.tickedLanguage == 1);
        dismissShownMenus();
    }
}

TEST_F(MenuBarInWindow, SavedProjectLoadsBackAndGoesToTheCard)
{
    connectCard();
    gCurrentMode = 2;
    gSendEnabled = true;
    // Values the shipped preset's ranges hold, which a load keeps as they are.
    const auto preset = readPresetTree();
    for (auto slot : state())
        for (auto section : slot)
            for (auto c : section)
            {
                // Finds the same control in the preset by the ids of its slot, section and
                // control.
                const auto shipped = preset.getChildWithProperty(idId, slot[idId])
                                         .getChildWithProperty(idId, section[idId])
                                         .getChildWithProperty(idId, c[idId]);
                // A control that the preset lacks keeps the value it has.
                if (shipped.isValid())
                    c.setProperty(idValue, shipped[idValue], nullptr);
            }
    auto gain = ctl(2, 20);
    gain.setProperty(idValue, 40.0, nullptr);
    // A deep copy: a ValueTree is a handle to shared data, so a plain assignment would follow the
    // changes made below.
    const auto saved = state().createCopy();

    chosenFile = folder.child("show.vexlo");
    choose(0, { "Save project as.." });
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_EQ(boxes.messages[0], "Save settings succeeded!");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Save Settings");
    EXPECT_EQ(requests[0].patterns, "*.vexlo");
    EXPECT_TRUE(questions.isEmpty()); // a new file: nothing to ask

    // Moved off the saved value, so a load that did nothing would leave 99 and fail.
    gain.setProperty(idValue, 99.0, nullptr);
    choose(0, { "Load project.." });
    ASSERT_EQ(boxes.messages.size(), 2);
    EXPECT_EQ(boxes.messages[1], "Load settings succeeded!");
    EXPECT_EQ(requests[1].title, "Load Settings");

    // Looked up again, because the load puts a new tree in place and "gain" still refers to a node
    // of the old one.
    EXPECT_EQ(static_cast<double>(ctl(2, 20).getProperty(idValue)), 40.0);
    // Two things the load sets for itself are kept out of the comparison: idCurrent on the root
    // and on slot 1, and the value of the mode select. The changes are made on a copy, so the live
    // state keeps them.
    auto loaded = state().createCopy();
    for (auto node : { loaded, loaded.getChildWithProperty(idId, 1) })
        node.removeProperty(idCurrent, nullptr);
    controlNode(loaded, 1, 0, kModeSelectId)
        .setProperty(idValue, controlNode(saved, 1, 0, kModeSelectId).getProperty(idValue), nullptr);
    EXPECT_TRUE(loaded.isEquivalentTo(saved));

    // The view is bound to the new tree with sending held off, then updated.
    ASSERT_FALSE(view->bindings.empty());
    const auto& bind = view->bindings.back();
    EXPECT_EQ(bind.slot, 1);
    EXPECT_EQ(bind.mode, 2);
    EXPECT_FALSE(bind.repaint);
    // Sending is off at the moment of binding, so filling the controls queues no changes, and on
    // again once the load is done.
    EXPECT_FALSE(bind.sendEnabled);
    EXPECT_EQ(view->updates, 1);
    EXPECT_TRUE(gSendEnabled);

    // The five modes went to the card; the mode select waits in the queue.
    ASSERT_TRUE(ports->waitForReceived(5, 2000));
    // The size counts the whole message, with its F0 at the start and F7 at the end.
    for (const auto& m : ports->received())
        EXPECT_EQ(m.message.getRawDataSize(), 61);
    EXPECT_EQ(static_cast<int>(gSendQueue.getChild(0).getProperty(idId)), kModeSelectId);
}

TEST_F(MenuBarInWindow, SavingOverAProjectFromTheMenuAsksFirst)
{
    chosenFile = folder.child("old.vexlo");
    ASSERT_TRUE(chosenFile.replaceWithText("mine"));

    // Declining comes first: it has to leave the file as it was, so the second pass again finds a
    // file to ask about.
    for (const bool agree : { false, true })
    {
        SCOPED_TRACE(agree ? "agreed" : "declined");
        agreeToReplace = agree;
        questions.clear();
        forgetBoxes();
        choose(0, { "Save project as.." });
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].contains(chosenFile.getFullPathName()));
        // Declined, the text must still be "mine"; agreed, it must have changed.
        EXPECT_EQ(chosenFile.loadFileAsString() == "mine", ! agree);
        EXPECT_EQ(boxes.messages.size(), agree ? 1 : 0);
    }
    EXPECT_TRUE(juce::ValueTree::fromXml(chosenFile.loadFileAsString()).isEquivalentTo(state()));
}

TEST_F(MenuBarInWindow, FailedLoadChangesNothingAndSaysSo)
{
    connectCard();
    gSendEnabled = true;
    const auto before = state().createCopy();
    // Connecting may already have queued something, so the length is compared with this one and
    // not with zero.
    const auto queued = gSendQueue.getNumChildren();

    struct Case
    {
        const char* name;
        const char* content;
    };
    // The first file does not parse at all; the second is well-formed XML without a project in it.
    // Both must end in the same message.
    for (const auto& c : { Case { "not XML", "this is no project" }, Case { "no state", "<other a=\"1\"/>" } })
    {
        SCOPED_TRACE(c.name);
        forgetBoxes();
        chosenFile = folder.child(juce::String(c.name) + ".vexlo");
        ASSERT_TRUE(chosenFile.replaceWithText(c.content));
        choose(0, { "Load project.." });
        ASSERT_EQ(boxes.messages.size(), 1);
        EXPECT_EQ(boxes.messages[0], "Error: Could not load mapping data!");
        EXPECT_TRUE(state().isEquivalentTo(before));
        EXPECT_TRUE(view->bindings.empty());
        EXPECT_EQ(view->updates, 0);
        EXPECT_EQ(gSendQueue.getNumChildren(), queued);
        EXPECT_TRUE(gSendEnabled);
    }
    // connectCard() emptied the log, so zero means that neither failed load sent anything.
    EXPECT_EQ(ports->receivedCount(), 0u);

    // A cancelled chooser does nothing at all.
    forgetBoxes();
    chosenFile = juce::File();
    choose(0, { "Load project.." });
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(MenuBarInWindow, AboutAndTheFirmwareVersion)
{
    choose(0, { "About Vexlo.." });
    const auto about = makeAboutText(buildDate(), buildTime(), NoticeYears::buildYear);
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_EQ(boxes.titles[0], "Vexlo v0.76");
    EXPECT_TRUE(boxes.messages[0].startsWith("85r built on "));
    // The last four characters of the build date are its year.
    EXPECT_TRUE(boxes.messages[0].contains("Copyright (C) " + buildDate().getLastCharacters(4) + " "));
    EXPECT_EQ(boxes.messages[0], about.message);

    struct Case
    {
        const char* firmware; // what the card reports; null: no card
        bool chinese;
        const char* shown;
    };
    // The cases without a card come first, because once the version is known it stays known for
    // the rest of the loop.
    const Case cases[] = {
        { nullptr, false, "Developing.." },
        { nullptr, true, u8"功能开发中.." },
        { "1.02", false, "The current DSP firmware version of Aurel is: 1.02" },
        { "1.02", true, u8"Aurel 当前的 DSP 固件版本为：1.02" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        forgetBoxes();
        setLanguage(c.chinese);
        view->renewMenuModel();
        // True for the first firmware case alone; the Chinese one after it reuses the version
        // already received.
        if (c.firmware != nullptr && gFirmwareVersion.isEmpty())
        {
            card.setFirmware(c.firmware);
            connectCard();
            // The version arrives as the answer to this request, so it is queued, sent, and then
            // waited for in the message loop.
            queueControlChange(ctl(0, kIdentityRequestId), true, true);
            ASSERT_TRUE(host.sendQueuedChanges(gWantedProductId).wasOk());
            ASSERT_TRUE(runLoopUntil([&] { return gFirmwareVersion == c.firmware; }, waitLimitMs()));
        }
        choose(0, { c.chinese ? juce::String::fromUTF8(u8"检查更新..") : juce::String("Check for update..") });
        ASSERT_EQ(boxes.messages.size(), 1);
        EXPECT_EQ(boxes.messages[0], juce::String::fromUTF8(c.shown));
    }
}

TEST_F(MenuBarInWindow, LanguageItemsSwitchTheTextsAndTellTheCard)
{
    connectCard();
    struct Case
    {
        juce::String item;
        bool chinese;
        const char* fileMenuName;
        juce::uint8 value;
    };
    const Case cases[] = {
        { kChinese, true, u8"文件", 0x01 },
        { kChinese, true, u8"文件", 0x01 }, // chosen again: still written and sent
        { "English", false, "File", 0x00 },
        { "English", false, "File", 0x00 },
    };
    int repaints = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        // Weak, so it turns null when the model is deleted, and the test can see that without
        // keeping it alive.
        juce::WeakReference<MyMenuBarModel> old = view->model.get();
        ports->clearReceived();
        // The path uses the language shown before the switch: the menu is still in the old one
        // when it is opened.
        choose(1, { gChineseUi ? juce::String::fromUTF8(u8"语言") : juce::String("Language"), c.item });

        EXPECT_EQ(gChineseUi, c.chinese);
        EXPECT_FALSE(gMenuOpen);
        EXPECT_EQ(barNames()[0], juce::String::fromUTF8(c.fileMenuName));
        // One repaint for each choice, also when the language was already the current one.
        EXPECT_EQ(view->repaints, ++repaints);
        // Renewed inside its own item: the old model went once the item was done.
        EXPECT_NE(view->model.get(), old.get());
        EXPECT_TRUE(runLoopUntil([&] { return old == nullptr; }, waitLimitMs()));

        EXPECT_EQ(static_cast<bool>(ctl(0, kLanguageId).getProperty(idValue)), c.chinese);
        // One entry in each pass, because the send below empties the queue before the next choice.
        ASSERT_EQ(gSendQueue.getNumChildren(), 1);
        ASSERT_TRUE(host.sendQueuedChanges(gWantedProductId).wasOk());
        // Control 4 (parameter 7B 7A) of the Aurel card (20 2E), one value byte.
        const std::vector<juce::uint8> expected { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, 0x7B, 0x7A, c.value, 0xF7 };
        EXPECT_EQ(lastBytesReceived(), expected);
    }
}

TEST_F(MenuBarInWindow, JingleResetRestoresTheFactoryJingles)
{
    const auto previous = currentJingleFolders();
    const auto folders = jingleFoldersUnder(folder.child("Korvel"), folder.child("factory"));
    // create() also makes the missing parent folders, which the text written next needs.
    ASSERT_TRUE(folders.factory.getChildFile("1/Bell.mp3").create());
    ASSERT_TRUE(folders.factory.getChildFile("1/Bell.mp3").replaceWithText("ding"));
    setJingleFoldersOverride(folders);
    std::map<int, juce::String> captions;
    viewHooks().setPadCaption = [&](int slot, const juce::String& name) { captions[slot] = name; };

    // A jingle of the user's own in slot 1; the reset has to remove it together with its folder.
    const auto mine = folders.working.getChildFile("1/Mine/7.mp3");
    ASSERT_TRUE(mine.create());
    ASSERT_TRUE(mine.replaceWithText("my own"));
    choose(1, { "Reset", "Reset jingles to factory default" });
    // Put back as soon as the item has run, so a failed check below cannot leave the override in
    // place.
    setJingleFoldersOverride(previous);

    EXPECT_FALSE(mine.getParentDirectory().exists());
    // The factory's 1/Bell.mp3 is restored into a folder named after it, 1/Bell, and the same name
    // becomes the pad's caption.
    const auto restored = folders.working.getChildFile("1/Bell").findChildFiles(juce::File::findFiles, false);
    ASSERT_EQ(restored.size(), 1);
    EXPECT_EQ(restored[0].loadFileAsString(), "ding");
    EXPECT_EQ(captions[1], "Bell");
    EXPECT_EQ(view->renewals, 1);
}

TEST_F(MenuBarInWindow, RenewalWhileAMenuIsOpenKeepsTheOldModelUntilTheMenuCloses)
{
    ASSERT_TRUE(openBarMenu(*view->bar, 0));
    juce::WeakReference<MyMenuBarModel> old = view->model.get();
    // The open window is kept by address, to look at it again after the model has been replaced.
    auto* menu = shownMenuWindows().front();

    // The flag does not always know: a press and drag opens a menu with it clear.
    gMenuOpen = false;
    // With the flag clear, the update renews the model although a menu is open; the bar moves to
    // the new model at once.
    view->updateDeviceView(true);
    ASSERT_EQ(view->renewals, 1);
    EXPECT_EQ(view->bar->getModel(), view->model.get());
    // The condition is never met, so the loop runs its full 300 ms. This gives a deletion that
    // came too early the time to happen before the old model is checked.
    runLoopUntil([] { return false; }, 300);
    ASSERT_NE(old, nullptr);
    // The open window still draws with the old model's look-and-feel, so deleting that model now
    // would leave the window with a dangling reference.
    EXPECT_EQ(&menu->getLookAndFeel(), &old->lookAndFeel);
    EXPECT_EQ(view->bar->retiredCount(), 1u);

    // The open menu still works; its item runs on the new model.
    ASSERT_TRUE(pickShownMenuItem("About Vexlo.."));
    ASSERT_TRUE(runLoopUntil([&] { return ! boxes.messages.isEmpty(); }, waitLimitMs()));
    EXPECT_EQ(boxes.titles[0], "Vexlo v0.76");
    // Once the menu has closed nothing needs the old model, and the bar lets go of it.
    EXPECT_TRUE(runLoopUntil([&] { return old == nullptr; }, waitLimitMs()));
    EXPECT_EQ(view->bar->retiredCount(), 0u);

    // With the flag set, the view's update leaves the model alone.
    gMenuOpen = true;
    view->updateDeviceView(true);
    EXPECT_EQ(view->renewals, 1);
}
