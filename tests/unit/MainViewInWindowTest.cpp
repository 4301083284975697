// The product's main view in the application's own window over a simulated
// card: the resize rule on the display it runs on, the product choice, the
// device-view update, the hidden keys as key events to the window (and as
// the X server makes them), the buttons' loads and the teardown.
#include "device/ControlIds.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/Host.h"
#include "device/LevelMeter.h"
#include "device/MidiInputHandler.h"
#include "device/SendQueue.h"
#include "device/ViewHooks.h"
#include "interface/controls/ComponentIds.h"
#include "interface/controls/Switch.h"
#include "interface/dialogs/Modal.h"
#include "interface/look/Language.h"
#include "interface/look/UiScale.h"
#include "interface/menus/MainViewLinks.h"
#include "interface/view/MainComp.h"
#include "shell/DemoRunnerApplication.h"
#include "support/ControlSupport.h"
#include "support/GestureSupport.h"
#include "support/MenuDriver.h"
#include "support/ProtocolCard.h"
#include "support/StateTreeFixture.h"
#include "support/TestEnvironment.h"
#include "support/XInput.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <vector>

using namespace NsVexlo;
using namespace vexlo::test;

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;
constexpr int kShiftCtrlAlt = ModifierKeys::shiftModifier | ModifierKeys::ctrlModifier | ModifierKeys::altModifier;

juce::Rectangle<int> userArea()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}

class MainViewInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDeviceState();
        viewHooks() = {};
        gUiScale = 1.0f;
        gSectionCanvasWidth = 1069;
        gSectionCanvasHeight = 691;
        host.getState() = loadShippedPreset();
        ASSERT_TRUE(host.getState().isValid());
        gHost = &host;
        gWantedProductId = kDefaultProductId;
        auto& seam = modalSeam();
        seam.fileToOpen = [this](const FileRequest& r) {
            requests.add(r.title);
            return chosenFile;
        };
        seam.fileToSave = seam.fileToOpen;
        seam.question = [](auto&&...) { return true; };
    }

    void TearDown() override
    {
        dismissShownMenus();
        window.reset();
        modalSeam() = {};
        host.midiInputHandler.reset();
        settle(20);
        gHost = nullptr;
        viewHooks() = {};
        gChineseUi = true;
        setLanguage(false);
        resetDeviceState();
    }

    // The application's window with the main view, shown and focused; the
    // first binding has run.
    void open()
    {
        window = std::make_unique<DemoRunnerApplication::MainAppWindow>("Vexlo");
        ASSERT_TRUE(window->hasProductView);
        view = gMainComp;
        ASSERT_NE(view, nullptr);
        window->toFront(true);
        runLoopUntil([] { return juce::Process::isForegroundProcess(); }, waitLimitMs());
        ASSERT_TRUE(runLoopUntil([this] { return window->hasKeyboardFocus(true); }, waitLimitMs()));
        // The start's first tick refreshes the view and lets the no-card veil
        // come back; a test that keeps the veil away must come after it.
        ASSERT_TRUE(runLoopUntil([] { return gFirstTickDone; }, waitLimitMs()));
        settle(100);
    }

    void connectCard()
    {
        card.plugIn();
        ASSERT_TRUE(runLoopUntil([] { return gDeviceSynced; }, waitLimitMs()));
        settle(stretched(400));
    }

    bool key(int code, int mods)
    {
        const bool used = gesture::key(*window, KeyPress(code, ModifierKeys(mods), 0));
        releaseKeys(*window);
        settle(50);
        return used;
    }

    juce::ValueTree ctl(int slot, int section, int id)
    {
        return host.getState()
            .getChildWithProperty(idId, slot)
            .getChildWithProperty(idId, section)
            .getChildWithProperty(idId, id);
    }

    juce::Rectangle<int> viewBounds() const { return view->getScreenBounds(); }

    ScopedSimulatedCard ports;
    ProtocolCard card { *ports, 4142, kAurelPort };
    Host host;
    MessageBoxRecorder boxes;
    juce::StringArray requests;
    juce::File chosenFile;
    TemporaryFolder folder;
    std::unique_ptr<DemoRunnerApplication::MainAppWindow> window;
    MainComp* view = nullptr;
};
} // namespace

TEST_F(MainViewInWindow, ResizeRuleOnThisDisplay)
{
    open();
    const auto area = userArea();
    const int maxW = area.getWidth() - 2, maxH = area.getHeight() - 32;

    // The start size is taken as it is; its width sets the scale.
    EXPECT_EQ(window->getWidth(), 1070);
    EXPECT_EQ(window->getHeight(), 687);
    EXPECT_FLOAT_EQ(gUiScale, 1070.0f / 1069.0f);
    EXPECT_EQ(view->getLocalBounds(), juce::Rectangle<int>(0, 0, 1070, 687));

    // Any other size below the limits: kept, with its width's scale.
    window->setSize(1200, 800);
    settle();
    EXPECT_EQ(window->getBounds().getWidth(), 1200);
    EXPECT_EQ(window->getBounds().getHeight(), 800);
    EXPECT_FLOAT_EQ(gUiScale, 1200.0f / 1069.0f);
    EXPECT_EQ(gSectionCanvasWidth, 1200);

    // As tall as the screen but narrower: back to the last size, same scale.
    window->setSize(1100, maxH - 2);
    settle();
    EXPECT_EQ(window->getWidth(), 1200);
    EXPECT_EQ(window->getHeight(), 800);
    EXPECT_FLOAT_EQ(gUiScale, 1200.0f / 1069.0f);

    // As wide as the screen minus 4: the largest canvas for the height, centred.
    window->setSize(maxW - 2, 700);
    settle();
    const int snappedW = roundToNearest(1069.0f * static_cast<float>(maxH) / 691.0f);
    EXPECT_EQ(window->getWidth(), snappedW);
    EXPECT_EQ(window->getHeight(), maxH);
    EXPECT_LE(std::abs(window->getBounds().getCentreX() - area.getCentreX()), 1);
    EXPECT_LE(std::abs(window->getBounds().getCentreY() - area.getCentreY()), 1);
    EXPECT_FLOAT_EQ(gUiScale, static_cast<float>(snappedW) / 1069.0f);
    EXPECT_EQ(view->getWidth(), snappedW);

    // The rows at that scale: menu bar, logo row, the tab below.
    const auto sc = [](int n) { return scaledSize(n); };
    EXPECT_EQ(view->menuBar->getBounds(), juce::Rectangle<int>(0, 0, snappedW, sc(24)));
    const int margin = static_cast<int>((static_cast<float>(snappedW)
                                         - static_cast<float>(sc(view->deviceImages[2].getWidth())))
                                        / 2.0f);
    EXPECT_EQ(view->korvelLogo.getBounds(), juce::Rectangle<int>(0, sc(24), sc(100), sc(28)));
    EXPECT_EQ(view->prodLogo.getPosition(), juce::Point<int>(margin, sc(24)));
    EXPECT_GT(view->prodLogo.getWidth(), 0);
    EXPECT_EQ(view->tabs.getBounds(), juce::Rectangle<int>(0, sc(24) + sc(30), snappedW, maxH - sc(24) - sc(30)));
    EXPECT_EQ(view->mixerSection.getWidth(), snappedW);
    for (auto& b : view->buttons)
        EXPECT_TRUE(b->getBounds().isEmpty());
}

TEST_F(MainViewInWindow, ProductChoiceShowsEachPictureAndBindsItsSlot)
{
    // A wanted model that is not supported gives way to the default one.
    gWantedProductId = 0;
    open();
    EXPECT_EQ(gWantedProductId, 4142);
    EXPECT_EQ(gDeviceProductId, 4142);
    // Hidden parts: the product choice, the firmware label, the test button,
    // "Connect" and "Send"; "Menu", "Save" and "Load" are shown at no size.
    EXPECT_FALSE(view->productBox->isVisible());
    EXPECT_FALSE(view->firmwareLabel->isVisible());
    EXPECT_FALSE(view->testComp->isVisible());
    EXPECT_FALSE(view->buttons[MainComp::connectButton]->isVisible());
    EXPECT_FALSE(view->buttons[MainComp::sendButton]->isVisible());
    for (auto i : { MainComp::menuButton, MainComp::saveButton, MainComp::loadButton })
        EXPECT_TRUE(view->buttons[static_cast<size_t>(i)]->isVisible());
    EXPECT_EQ(view->tabs.getTabbedButtonBar().getHeight(), 0);
    EXPECT_EQ(view->midiPage->getParentComponent(), nullptr);
    EXPECT_EQ(view->hotkeyPage->getParentComponent(), nullptr);

    // The first binding came from the constructor's pending change.
    EXPECT_EQ(view->productBox->getSelectedId(), 1);
    EXPECT_EQ(view->prodLogo.getImage(), view->deviceImages[0]);
    EXPECT_EQ(view->tabs.currentTabIndex, 0);
    EXPECT_EQ(view->tabs.getNumTabs(), 1);
    EXPECT_EQ(view->tabs.getTabNames()[0], "MAIN VIEW");

    const int ids[] = { 4142, 4115, 4141 };
    for (int i : { 1, 2, 0 })
    {
        view->productBox->setSelectedItemIndex(i, juce::sendNotificationSync);
        EXPECT_EQ(gWantedProductId, ids[i]);
        EXPECT_EQ(gDeviceProductId, ids[i]);
        EXPECT_EQ(view->prodLogo.getImage(), view->deviceImages[static_cast<size_t>(i)]);
        EXPECT_TRUE(view->deviceImages[static_cast<size_t>(i)].isValid());
        // Every knob now shows a node of that slot.
        const auto slot = host.getState().getChildWithProperty(idId, i + 1);
        int bound = 0;
        for (auto& knob : view->mixerSection.knobs)
            if (knob != nullptr && ! knob->nodes.isEmpty())
            {
                ++bound;
                EXPECT_TRUE(knob->nodes[0].isAChildOf(slot)) << "slot " << i + 1;
            }
        EXPECT_GT(bound, 20) << "slot " << i + 1;
    }
}

TEST_F(MainViewInWindow, DeviceViewUpdateShowsTheModelModeAndLanguage)
{
    open();
    struct Case
    {
        int wanted, deviceBefore, mode, expectedDevice;
    };
    const Case cases[] = {
        { 4115, 4142, 2, 4115 },
        { 4141, 4142, 5, 4141 },
        // Not a supported model: the device id stays; an unknown one shows the Aurel.
        { 0, 0, 1, 0 },
        { 77, 4115, 3, 4115 },
    };
    for (const auto& c : cases)
    {
        gWantedProductId = c.wanted;
        gDeviceProductId = c.deviceBefore;
        gCurrentMode = c.mode;
        auto* modelBefore = view->menuBarModel.get();
        // As the device watch does after a reply.
        refreshMainComp();
        const int index = juce::jmax(0, kSupportedProductIds.indexOf(c.expectedDevice));
        EXPECT_EQ(gDeviceProductId, c.expectedDevice);
        EXPECT_EQ(view->productBox->getSelectedItemIndex(), index);
        EXPECT_EQ(view->prodLogo.getImage(), view->deviceImages[static_cast<size_t>(index)]);
        EXPECT_EQ(static_cast<int>(host.getState()[idMode]), c.mode);
        const auto slot = host.getState().getChildWithProperty(idId, index + 1);
        const int basedOn = slot.getChildWithProperty(idId, c.mode).getProperty(idBasedOnId, 1);
        EXPECT_EQ(static_cast<int>(ctl(index + 1, 0, kModeSelectId)[idValue]), modeCode(c.mode, basedOn));
        for (int m = 0; m < 5; ++m)
            EXPECT_EQ(view->mixerSection.modeButtons[static_cast<size_t>(m)]->getToggleState(), m == c.mode - 1);
        EXPECT_NE(view->menuBarModel.get(), modelBefore) << "the menus are renewed";
    }

    // The slot's language control switches the language.
    gWantedProductId = 4142;
    ctl(1, 0, kLanguageId).setProperty(idValue, 1, nullptr);
    refreshMainComp();
    EXPECT_TRUE(gChineseUi);
    ctl(1, 0, kLanguageId).setProperty(idValue, 0, nullptr);
    refreshMainComp();
    EXPECT_FALSE(gChineseUi);
}

TEST_F(MainViewInWindow, UpdateWithAMenuOpenKeepsTheMenuAndItsModel)
{
    open();
    ASSERT_TRUE(openBarMenu(*view->menuBar, 0));
    ASSERT_TRUE(gMenuOpen);
    auto* modelBefore = view->menuBarModel.get();
    gWantedProductId = 4115;
    refreshMainComp();
    EXPECT_EQ(view->menuBarModel.get(), modelBefore);
    EXPECT_TRUE(isMenuShowing());
    EXPECT_EQ(view->productBox->getSelectedItemIndex(), 1);
    dismissShownMenus();
    settle();

    // Once the menus are closed (the bar's next click clears the mark), the
    // next refresh renews them, though nothing changed in between (as the
    // device watch refreshes: with sending off).
    gMenuOpen = false;
    gSendEnabled = false;
    refreshMainComp();
    EXPECT_NE(view->menuBarModel.get(), modelBefore);
}

TEST_F(MainViewInWindow, HiddenKeysAsKeyEvents)
{
    open();
    // Plain I: one box with the language and the processor.
    key('i', 0);
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_EQ(boxes.messages[0], "Language: " + juce::SystemStats::getDisplayLanguage() + "\r\n\r\nCPU: "
                                     + juce::SystemStats::getCpuModel());
    EXPECT_EQ(boxes.titles[0], "");
    key('I', 0);
    EXPECT_EQ(boxes.messages.size(), 2);

    // Shift+Ctrl+Alt+T pins the no-card veil off and back; it is hidden after
    // each, and the device watch brings it back only once it is not pinned.
    auto& veil = *view->mixerSection.popupLabel;
    ASSERT_TRUE(runLoopUntil([&] { return veil.isVisible(); }, waitLimitMs()));
    EXPECT_EQ(veil.getBounds(), view->mixerSection.getLocalBounds());
    for (bool pinned : { true, false })
    {
        gOverlayHidden = false;
        // Looked at before the device watch's next tick can answer.
        gesture::key(*window, KeyPress('t', ModifierKeys(kShiftCtrlAlt), 0));
        releaseKeys(*window);
        EXPECT_EQ(gOverlayPinnedOff, pinned);
        EXPECT_TRUE(gOverlayHidden);
        // Unpinned, a tick of the device watch brings it back; pinned, it
        // stays away through a tick or two.
        if (pinned)
            settle(stretched(800));
        else
            runLoopUntil([&] { return veil.isVisible(); }, waitLimitMs());
        EXPECT_EQ(veil.isVisible(), ! pinned);
    }

    // Combinations that do nothing.
    const auto stateBefore = host.getState().createCopy();
    boxes.messages.clear();
    const struct
    {
        int code, mods;
    } nothing[] = { { 'i', kShiftCtrlAlt }, { 'i', ModifierKeys::ctrlModifier }, { 'r', ModifierKeys::ctrlModifier },
                    { 'r', 0 }, { 't', 0 }, { 't', ModifierKeys::shiftModifier | ModifierKeys::ctrlModifier },
                    { 'x', kShiftCtrlAlt } };
    for (const auto& k : nothing)
    {
        gOverlayHidden = false;
        EXPECT_FALSE(key(k.code, k.mods));
        EXPECT_FALSE(gOverlayHidden) << k.code << " " << k.mods;
        EXPECT_FALSE(gOverlayPinnedOff);
    }
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_TRUE(host.getState().isEquivalentTo(stateBefore));

    // From a control inside the view (the veil kept away) the key passes the view once.
    key('t', kShiftCtrlAlt);
    settle(stretched(800));
    auto& slider = *view->mixerSection.knobs[0]->slider;
    gesture::click(slider, slider.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE(slider.hasKeyboardFocus(true));
    key('i', 0);
    EXPECT_EQ(boxes.messages.size(), 1);
}

TEST_F(MainViewInWindow, PresetReloadKeepsSharedValuesAndWritesEveryModeToTheCard)
{
    open();
    connectCard();
    const auto preset = loadShippedPreset();
    const auto presetCtl = [&](int section, int id) {
        return preset.getChildWithProperty(idId, 1).getChildWithProperty(idId, section).getChildWithProperty(idId, id);
    };
    // A shared value and a mode value away from the preset.
    const auto mic = ctl(1, 0, kMic1Id);
    ctl(1, 0, kMic1Id).setProperty(idValue, 3.0, nullptr);
    ctl(1, 2, kReverbTimeId).setProperty(idValue, static_cast<double>(presetCtl(2, kReverbTimeId)[idValue]) + 1.0,
                                        nullptr);
    gCurrentMode = 2;
    ports->clearReceived();
    gSendEnabled = true;

    key('r', kShiftCtrlAlt);
    settle(stretched(300));
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.joinIntoString("|");

    EXPECT_DOUBLE_EQ(static_cast<double>(ctl(1, 0, kMic1Id)[idValue]), 3.0);
    EXPECT_EQ(ctl(1, 2, kReverbTimeId)[idValue], presetCtl(2, kReverbTimeId)[idValue]);
    EXPECT_FALSE(mic.isAChildOf(host.getState())) << "the tree is the preset's";
    for (int m = 1; m <= 5; ++m)
        EXPECT_FALSE(card.lastModeDumpReceived(m).empty()) << "mode " << m;
    // The mode select of the current mode went out after the dumps.
    ASSERT_TRUE(runLoopUntil([&] { return card.getModeByte() == modeCode(2, 1); }, waitLimitMs()));
    EXPECT_TRUE(gSendEnabled);
}

TEST_F(MainViewInWindow, PresetThatCannotBeReadLeavesTheStateAndSaysSo)
{
    open();
    auto& liveTree = host.getState();
    const auto before = liveTree.createCopy();
    const auto firstSlot = liveTree.getChild(0);
    for (const juce::String& text : { juce::String(), juce::String("<state ver="), juce::String("<state/>") })
    {
        boxes.messages.clear();
        EXPECT_FALSE(view->reloadPresetFrom(text));
        ASSERT_EQ(boxes.messages.size(), 1);
        EXPECT_TRUE(boxes.messages[0].startsWith("Error: "));
        EXPECT_TRUE(host.getState().isEquivalentTo(before));
        EXPECT_EQ(host.getState().getChild(0), firstSlot) << "the same nodes, not a copy";
    }
}

TEST_F(MainViewInWindow, LoadButtonReportsAFailedLoadAndChangesNothing)
{
    open();
    chosenFile = folder.child("broken.vexlo");
    ASSERT_TRUE(chosenFile.replaceWithText("not a project"));
    const auto before = host.getState().createCopy();

    view->buttons[MainComp::loadButton]->triggerClick();
    ASSERT_TRUE(runLoopUntil([&] { return requests.size() == 1 && boxes.messages.size() == 1; }, waitLimitMs()));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0], "Load Mapping");
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0].startsWith("Error: ")) << boxes.messages[0];
    EXPECT_TRUE(host.getState().isEquivalentTo(before));

    // A good file saved by the Save button loads back.
    boxes.messages.clear();
    chosenFile = folder.child("good.vexlo");
    ctl(1, 1, kReverbTimeId).setProperty(idValue, 5.0, nullptr);
    view->buttons[MainComp::saveButton]->triggerClick();
    ASSERT_TRUE(runLoopUntil([&] { return requests.size() == 2 && chosenFile.existsAsFile(); }, waitLimitMs()));
    settle(100);
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.joinIntoString("|");
    EXPECT_EQ(requests[1], "Save Mapping");
    ctl(1, 1, kReverbTimeId).setProperty(idValue, 9.0, nullptr);
    view->buttons[MainComp::loadButton]->triggerClick();
    ASSERT_TRUE(runLoopUntil([&] { return requests.size() == 3 && static_cast<double>(ctl(1, 1, kReverbTimeId)[idValue]) == 5.0; },
                             waitLimitMs()));
    settle(100);
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.joinIntoString("|");
    EXPECT_DOUBLE_EQ(static_cast<double>(ctl(1, 1, kReverbTimeId)[idValue]), 5.0);
}

TEST_F(MainViewInWindow, DeviceMenuResetsTheCardIdAndRefreshes)
{
    open();
    gWantedProductId = 4141;
    gDeviceProductId = 4141;
    view->showMenu();
    const auto items = shownMenuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "RESET TO DEFAULT");
    EXPECT_EQ(items[1].text, "REMOVE THIS DAW");
    ASSERT_TRUE(pickShownMenuItem("RESET TO DEFAULT"));
    runLoopUntil([&] { return static_cast<int>(host.getState()[idPid]) == 4141; }, waitLimitMs());
    EXPECT_EQ(static_cast<int>(host.getState()[idPid]), 4141);
    EXPECT_EQ(view->productBox->getSelectedItemIndex(), 2);
}

TEST_F(MainViewInWindow, PopupClickOnTheMixerOpensTheDeviceMenuAndDismissingItChangesNothing)
{
    open();
    // The veil kept away, as the hidden key does, so the section gets the press.
    gOverlayPinnedOff = gOverlayHidden = true;
    auto& mixer = view->mixerSection;
    ASSERT_TRUE(runLoopUntil([&] { return ! mixer.popupLabel->isVisible(); }, waitLimitMs()));

    // Where the section's own background shows between or below its panels.
    juce::Point<int> bare { -1, -1 };
    for (int y = mixer.getHeight() - 1; y >= 0 && bare.x < 0; --y)
        for (int x = 0; x < mixer.getWidth() && bare.x < 0; x += 3)
            if (mixer.getComponentAt(x, y) == &mixer)
                bare = { x, y };
    ASSERT_GE(bare.x, 0) << "no part of the section's background is open to the mouse";

    const auto stateBefore = host.getState().createCopy();
    const int queuedBefore = gSendQueue.getNumChildren();
    auto* modelBefore = view->menuBarModel.get();
    const struct
    {
        const char* what;
        ModifierKeys mods;
        bool opens;
    } presses[] = { { "right button", ModifierKeys::rightButtonModifier, true },
                    { "left button", ModifierKeys::leftButtonModifier, false },
                    { "right button again", ModifierKeys::rightButtonModifier, true } };
    for (const auto& p : presses)
    {
        SCOPED_TRACE(p.what);
        ASSERT_FALSE(mixer.popupLabel->isVisible()) << "the veil came back";
        gesture::click(mixer, bare.toFloat(), p.mods);
        releaseKeys(mixer);
        if (! p.opens)
        {
            settle(stretched(300));
            EXPECT_FALSE(isMenuShowing());
            continue;
        }
        const auto items = shownMenuItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].text, "RESET TO DEFAULT");
        EXPECT_EQ(items[1].text, "REMOVE THIS DAW");
        settle(stretched(300));
        pressKey(*window, KeyPress(KeyPress::escapeKey));
        ASSERT_TRUE(runLoopUntil([] { return ! isMenuShowing(); }, waitLimitMs()));
        settle(100);
    }
    EXPECT_TRUE(host.getState().isEquivalentTo(stateBefore));
    EXPECT_EQ(gSendQueue.getNumChildren(), queuedBefore);
    EXPECT_EQ(view->menuBarModel.get(), modelBefore) << "no action of the menu ran";
}

TEST_F(MainViewInWindow, TeardownStoresTheStateClosesThePortsAndLeavesNothingBehind)
{
    open();
    connectCard();
    ASSERT_GT(ports->openOutputCount(), 0);
    ASSERT_NE(mainViewLinks(), nullptr);
    ctl(1, 0, kMic1Id).setProperty(idValue, 7.0, nullptr);
    auto* store = host.getSettings().store();
    ASSERT_NE(store, nullptr);
    store->removeValue("state");
    store->saveIfNeeded();

    const auto& hooks = viewHooks();
    const auto allSet = [&] {
        return hooks.refresh && hooks.setOverlayVisible && hooks.setTitle && hooks.showLevel && hooks.setPadButton
               && hooks.showFirmwareVersion && hooks.bindControls && hooks.setPadCaption && hooks.showMessage;
    };
    EXPECT_TRUE(allSet());

    window.reset();

    EXPECT_EQ(gMainComp, nullptr);
    EXPECT_EQ(mainViewLinks(), nullptr);
    EXPECT_EQ(gMyTimer, nullptr);
    EXPECT_EQ(gPeakTimer, nullptr);
    EXPECT_FALSE(gMainCompAlive);
    EXPECT_EQ(ports->openOutputCount(), 0);
    EXPECT_EQ(ports->startedInputCount(), 0);
    EXPECT_FALSE(hooks.refresh || hooks.setOverlayVisible || hooks.setTitle || hooks.showLevel || hooks.setPadButton
                 || hooks.showFirmwareVersion || hooks.bindControls || hooks.setPadCaption || hooks.showMessage);

    // Stored in the file itself, with the last value.
    juce::PropertiesFile reread(store->getFile(), juce::PropertiesFile::Options());
    auto saved = juce::ValueTree::fromXml(*reread.getXmlValue("state"));
    ASSERT_TRUE(saved.isValid());
    EXPECT_DOUBLE_EQ(static_cast<double>(controlNode(saved, 1, 0, kMic1Id)[idValue]), 7.0);
}

TEST_F(MainViewInWindow, CardUnpluggedWhileABoxIsOpenIsSeenAndComesBack)
{
    open();
    connectCard();
    // The box runs its own loop, as a modal box does; the card goes meanwhile.
    bool sawItGo = false;
    modalSeam().messageBox = [&](juce::MessageBoxIconType, const juce::String&, const juce::String&) {
        card.unplug();
        sawItGo = runLoopUntil([&] { return window->getName().endsWith("."); }, waitLimitMs());
    };
    key('i', 0);
    EXPECT_TRUE(sawItGo) << window->getName();
    EXPECT_FALSE(gDeviceSynced);
    EXPECT_TRUE(runLoopUntil([&] { return view->mixerSection.popupLabel->isVisible(); }, waitLimitMs()));

    // Back in the main loop: the card is found again and synchronised.
    card.plugIn();
    EXPECT_TRUE(runLoopUntil([] { return gDeviceSynced; }, waitLimitMs()));
    EXPECT_TRUE(runLoopUntil([&] { return ! view->mixerSection.popupLabel->isVisible(); }, waitLimitMs()));
    EXPECT_FALSE(window->getName().endsWith("."));
}

TEST_F(MainViewInWindow, EveryHookOfTheDeviceLinkReachesTheView)
{
    open();
    auto& hooks = viewHooks();
    auto& mixer = view->mixerSection;

    hooks.setTitle("Vexlo v0.76 - test,");
    EXPECT_EQ(window->getName(), "Vexlo v0.76 - test,");
    hooks.showFirmwareVersion("1.23");
    EXPECT_EQ(view->firmwareLabel->getText(), "1.23");
    EXPECT_FALSE(view->firmwareLabel->isVisible());
    hooks.showMessage({}, "INFO: hello");
    EXPECT_EQ(boxes.messages.joinIntoString("|"), "INFO: hello");

    hooks.setOverlayVisible(false);
    EXPECT_FALSE(mixer.popupLabel->isVisible());
    hooks.setOverlayVisible(true);
    EXPECT_TRUE(mixer.popupLabel->isVisible());
    // Pads outside 0..8 (captions outside 1..9) are no pads.
    hooks.setPadButton(4, true);
    hooks.setPadButton(9, true);
    hooks.setPadButton(-1, true);
    for (int i = 0; i < MixerSection::kPadCount; ++i)
        EXPECT_EQ(mixer.jinglePads[static_cast<size_t>(i)]->getToggleState(), i == 4) << i;
    const auto lastCaption = mixer.jinglePads[8]->getButtonText();
    hooks.setPadCaption(1, "Intro");
    hooks.setPadCaption(10, "None");
    hooks.setPadCaption(0, "None");
    EXPECT_EQ(mixer.jinglePads[0]->getButtonText(), "Intro");
    EXPECT_EQ(mixer.jinglePads[8]->getButtonText(), lastCaption);
    hooks.showLevel(-20.0f);
    EXPECT_EQ(mixer.knobs[MixerSection::kLevelMeterKnob]->slider->getValue(), -20.0);

    // A refresh is the device-view update, and the pads stay as they are.
    gWantedProductId = 4115;
    hooks.refresh();
    EXPECT_EQ(view->productBox->getSelectedItemIndex(), 1);
    hooks.bindControls(3, 1, false);
    const auto slot3 = host.getState().getChildWithProperty(idId, 3);
    EXPECT_TRUE(mixer.knobs[0]->nodes[0].isAChildOf(slot3));
}

TEST_F(MainViewInWindow, SendButtonSendsWhatIsQueuedAndSaysSo)
{
    open();
    connectCard();
    gMyTimer->stopTimer(); // the button, not the device watch, sends this time
    auto mic = ctl(1, 0, kMic1Id);
    mic.setProperty(idValue, 4.0, nullptr);
    queueControlChange(mic, true, true);
    ASSERT_EQ(gSendQueue.getNumChildren(), 1);
    ports->clearReceived();

    view->buttons[MainComp::sendButton]->triggerClick();
    settle(stretched(200));
    EXPECT_EQ(gSendQueue.getNumChildren(), 0);
    ASSERT_EQ(ports->receivedCount(), 1u);
    EXPECT_EQ(ports->received()[0].bytes()[0], 0xF0);
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_EQ(boxes.titles[0], "Send Mapping");
    EXPECT_EQ(boxes.messages[0], "Done!");
    EXPECT_EQ(boxes.kinds[0], juce::MessageBoxIconType::WarningIcon);
}

TEST_F(MainViewInWindow, TeardownWithAMenuOfTheBarOpen)
{
    open();
    ASSERT_TRUE(openBarMenu(*view->menuBar, 1));
    ASSERT_TRUE(hoverShownMenuItem(TRANS("Language")));
    ASSERT_GE(shownMenuWindows().size(), 2u);
    window.reset();
    EXPECT_EQ(gMainComp, nullptr);
    // The menus go with the bar they belong to, drawing nothing on the way.
    EXPECT_TRUE(runLoopUntil([] { return ! isMenuShowing(); }, waitLimitMs()));
}

TEST_F(MainViewInWindow, ModeSwitchWhileTheQueueDrainsSendsEveryChangeOnce)
{
    open();
    connectCard();
    ASSERT_EQ(gSendQueue.getNumChildren(), 0);

    // Enough changes for several ticks of the device watch, each with its pauses.
    std::map<int, int> wanted; // the wire's parameter number -> sends expected
    const auto wireNumber = [](int nrpn) { return ((nrpn / 256) & 0x7F) * 256 + (nrpn & 0x7F); };
    for (auto [section, id] : std::vector<std::pair<int, int>> { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 5 }, { 0, 7 },
                                                                 { 0, 35 }, { 0, 51 }, { 0, 52 }, { 0, 53 },
                                                                 { 1, 14 }, { 1, 15 }, { 1, 21 }, { 1, 22 },
                                                                 { 1, 23 } })
    {
        auto node = ctl(1, section, id);
        ASSERT_TRUE(node.isValid()) << id;
        wanted[wireNumber(node[idNrpn])] = 1;
        queueControlChange(node, true, true);
    }
    const int modeSelect = wireNumber(ctl(1, 0, kModeSelectId)[idNrpn]);
    ports->clearReceived();

    // The click lands inside a pause of the send, as a user's click would.
    struct ClickDuringSend : juce::Timer
    {
        std::function<void()> act;
        void timerCallback() override { act(); }
    } clicker;
    bool clicked = false;
    int queuedAtClick = 0;
    auto& ktv = *view->mixerSection.modeButtons[1];
    clicker.act = [&] {
        if (clicked || ! gConnectBusy || ports->receivedCount() < 2)
            return;
        clicked = true;
        queuedAtClick = gSendQueue.getNumChildren();
        gesture::click(ktv, ktv.getLocalBounds().getCentre().toFloat());
    };
    clicker.startTimer(5);

    ASSERT_TRUE(runLoopUntil([&] { return clicked && gSendQueue.getNumChildren() == 0 && ! gConnectBusy; }, waitLimitMs()));
    settle(stretched(500));
    clicker.stopTimer();

    EXPECT_GT(queuedAtClick, 0) << "the click came while changes were waiting";
    EXPECT_EQ(gCurrentMode, 2);
    EXPECT_TRUE(ktv.getToggleState());
    std::map<int, int> sent;
    for (const auto& m : ports->received())
    {
        const auto b = m.bytes();
        if (b.size() >= 9 && b[1] == 0x00 && b[2] == 0x02 && b[3] == 0x4E)
            ++sent[b[6] * 256 + b[7]];
    }
    for (const auto& [number, count] : wanted)
        EXPECT_EQ(sent[number], count) << "parameter " << number;
    EXPECT_EQ(sent[modeSelect], 1) << "the mode select";
    EXPECT_EQ(card.getModeByte(), modeCode(2, 1));
}

TEST_F(MainViewInWindow, CardReplyDuringAKnobDragLeavesCardAndViewAgreeing)
{
    open();
    connectCard();
    ASSERT_TRUE(runLoopUntil([&] { return ! view->mixerSection.popupLabel->isVisible(); }, waitLimitMs()));
    auto& knob = *view->mixerSection.knobs[0];
    ASSERT_EQ(knob.getCaption(), "MIC1");
    auto& slider = *knob.slider;
    const auto centre = slider.getLocalBounds().getCentre();
    const int number = ctl(1, 0, kMic1Id)[idNrpn];

    pressThroughPeer(slider, centre);
    mouseThroughPeer(slider, centre.translated(0, -15), ModifierKeys::leftButtonModifier);
    settle(stretched(400));
    // The card reports a value of its own while the button is still held.
    card.setValue(0, number, 3);
    card.sendValue(number, 3);
    settle(stretched(800));
    const float afterReply = ctl(1, 0, kMic1Id)[idValue];
    mouseThroughPeer(slider, centre.translated(0, -40), ModifierKeys::leftButtonModifier);
    releaseThroughPeer(slider, centre.translated(0, -40));
    ASSERT_TRUE(runLoopUntil([] { return gSendQueue.getNumChildren() == 0 && ! gConnectBusy; }, waitLimitMs()));
    settle(stretched(800));

    // What the knob shows is what the tree holds and what the card has.
    const float shown = knob.getDisplayValue();
    const auto node = ctl(1, 0, kMic1Id);
    EXPECT_FLOAT_EQ(shown, static_cast<float>(node[idValue]));
    const auto wire = buildControlMessage(node, gWantedProductId, gDeviceProductId);
    juce::String log;
    for (const auto& m : ports->received())
    {
        const auto b = m.bytes();
        if (b.size() >= 10 && b[6] == wire.bytes[6] && b[7] == wire.bytes[7])
            log << juce::String(b[8]) << " ";
    }
    EXPECT_EQ(card.getValue(0, number), wire.bytes[8])
        << "shown " << shown << ", sent " << log << "; after the reply " << afterReply;
}

// Keys as the X server makes them, each pressed down in the order a hand
// might press them, then let go: once Shift is held, X calls Alt "Meta".
TEST_F(MainViewInWindow, HiddenKeysFromTheKeyboardInEveryOrderOfTheModifiers)
{
    if (! xinput::available())
        GTEST_SKIP() << "the display has no XTest";
    open();
    const auto keysLetGo = [] {
        return runLoopUntil([] { return ! ModifierKeys::currentModifiers.isAnyModifierKeyDown(); }, waitLimitMs());
    };
    const double shipped = loadShippedPreset()
                               .getChildWithProperty(idId, 1)
                               .getChildWithProperty(idId, 2)
                               .getChildWithProperty(idId, kReverbTimeId)[idValue];
    const juce::StringArray orders[] = { { "Shift_L", "Control_L", "Alt_L" },
                                         { "Control_L", "Shift_L", "Alt_L" },
                                         { "Alt_L", "Shift_L", "Control_L" },
                                         { "Control_L", "Alt_L", "Shift_L" } };
    for (const auto& order : orders)
    {
        SCOPED_TRACE(order.joinIntoString("+"));
        auto keys = order;

        // T pins the veil off (and back on the next press).
        const bool pinned = gOverlayPinnedOff;
        keys.add("t");
        ASSERT_TRUE(xinput::chord(keys));
        EXPECT_TRUE(runLoopUntil([&] { return gOverlayPinnedOff != pinned; }, waitLimitMs()));
        EXPECT_TRUE(keysLetGo());

        // R puts the shipped preset back: a mode value away from it returns.
        ctl(1, 2, kReverbTimeId).setProperty(idValue, shipped + 1.0, nullptr);
        keys.set(keys.size() - 1, "r");
        ASSERT_TRUE(xinput::chord(keys));
        EXPECT_TRUE(runLoopUntil([&] { return static_cast<double>(ctl(1, 2, kReverbTimeId)[idValue]) == shipped; },
                                 3000));
        EXPECT_TRUE(keysLetGo());
    }
    EXPECT_FALSE(gOverlayPinnedOff);

    // Without Alt, T does nothing.
    gOverlayHidden = false;
    ASSERT_TRUE(xinput::chord({ "Shift_L", "Control_L", "t" }));
    EXPECT_TRUE(keysLetGo());
    settle(200);
    EXPECT_FALSE(gOverlayHidden);
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.joinIntoString("|");
}

// Under a German locale the information key reads the display language, and
// the numbers of the knobs still read and show with a point.
TEST_F(MainViewInWindow, InformationKeyLeavesTheNumberFormatAsItWas)
{
    if (! xinput::available())
        GTEST_SKIP() << "the display has no XTest";
    TemporaryFolder locales;
    {
        juce::ChildProcess localedef;
        if (! localedef.start(juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8",
                                                  locales.child("de_DE.UTF-8").getFullPathName() }))
            GTEST_SKIP() << "localedef (Debian's locales) is missing";
        const auto output = localedef.readAllProcessOutput();
        ASSERT_EQ(localedef.getExitCode(), 0u) << output;
    }
    const std::string before = std::setlocale(LC_ALL, nullptr);
    {
        ScopedEnv path("LOCPATH", locales.get().getFullPathName());
        ScopedEnv all("LC_ALL", "de_DE.UTF-8");
        open();
        connectCard();
        auto& mixer = view->mixerSection;
        ASSERT_TRUE(runLoopUntil([&] { return ! mixer.popupLabel->isVisible(); }, waitLimitMs()));

        ASSERT_TRUE(xinput::tap("i"));
        ASSERT_TRUE(runLoopUntil([&] { return boxes.messages.size() == 1; }, waitLimitMs()));
        EXPECT_TRUE(boxes.messages[0].startsWith("Language: German-Germany")) << boxes.messages[0];
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);

        // The De-Esser switched on, and its frequency typed with a point.
        auto& slider = *mixer.knobs[5]->slider;
        auto* deEsser = mixer.findSectionSwitch(ComponentId::deEsserSwitch);
        ASSERT_NE(deEsser, nullptr);
        if (! slider.isEnabled())
        {
            ASSERT_TRUE(xinput::clickAt(deEsser->getScreenBounds().getCentre()));
        }
        ASSERT_TRUE(runLoopUntil([&] { return slider.isEnabled(); }, waitLimitMs()));
        auto* box = gesture::valueBoxOf(slider);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(xinput::clickAt(box->getScreenBounds().getCentre()));
        ASSERT_TRUE(runLoopUntil([box] { return box->getCurrentTextEditor() != nullptr; }, waitLimitMs()));
        ASSERT_TRUE(xinput::typeLine("6.5"));
        ASSERT_TRUE(runLoopUntil([box] { return box->getCurrentTextEditor() == nullptr; }, waitLimitMs()));
        EXPECT_DOUBLE_EQ(slider.getValue(), 6.5);
        EXPECT_EQ(box->getText(), "6.5 kHz");
        // And another knob shows its value as it did.
        auto& other = *mixer.knobs[8]->slider;
        EXPECT_EQ(other.getTextFromValue(other.getValue()), juce::String(other.getValue(), 1) + " kHz");
    }
    std::setlocale(LC_ALL, before.c_str());
}

// A pressed jingle pad comes to the front of the section, yet the no-card
// veil lies over it once the card goes, and takes its clicks.
TEST_F(MainViewInWindow, PressedPadStaysBelowTheVeil)
{
    if (! xinput::available())
        GTEST_SKIP() << "the display has no XTest";
    open();
    connectCard();
    auto& mixer = view->mixerSection;
    auto& veil = *mixer.popupLabel;
    ASSERT_TRUE(runLoopUntil([&] { return ! veil.isVisible(); }, waitLimitMs()));

    auto& pad = *mixer.jinglePads[4];
    const int placeBefore = mixer.getIndexOfChildComponent(&pad);
    ASSERT_LT(placeBefore, mixer.getNumChildComponents() - 2);
    const auto at = pad.getScreenBounds().getCentre();
    ASSERT_TRUE(xinput::clickAt(at));
    ASSERT_TRUE(runLoopUntil([&] { return mixer.getIndexOfChildComponent(&pad) > placeBefore; }, waitLimitMs()));
    ASSERT_TRUE(runLoopUntil([&] { return ! pad.isMouseButtonDown(); }, waitLimitMs()));

    card.unplug();
    ASSERT_TRUE(runLoopUntil([&] { return veil.isVisible(); }, waitLimitMs()));
    EXPECT_EQ(mixer.getChildComponent(mixer.getNumChildComponents() - 1), &veil) << "painted last";
    EXPECT_EQ(mixer.getComponentAt(mixer.getLocalPoint(nullptr, at)), &veil);

    boxes.messages.clear();
    ASSERT_TRUE(xinput::clickAt(at));
    ASSERT_TRUE(runLoopUntil([&] { return ! boxes.messages.isEmpty(); }, waitLimitMs()));
    EXPECT_EQ(boxes.messages, juce::StringArray { veil.message });
}

TEST_F(MainViewInWindow, TooltipWindowLivesOnlyWhileThePointerMoves)
{
    open();
    // The pointer moved by another client of the display server, as a mouse
    // would move it (the motion of a warp made by this process itself did
    // not reach the view here).
    const auto pointerTo = [](juce::Point<int> p) {
        juce::ChildProcess mover;
        ASSERT_TRUE(mover.start(juce::StringArray { "xdotool", "mousemove", juce::String(p.x), juce::String(p.y) }));
        mover.waitForProcessToFinish(waitLimitMs());
        settle(30);
    };
    const auto glide = [&](juce::Point<int> from, juce::Point<int> to) {
        for (int i = 1; i <= 4; ++i)
            pointerTo(from + (to - from) * i / 4);
    };
    const auto shown = [this] {
        auto* w = view->tooltips.window();
        return w != nullptr && w->isVisible();
    };
    const auto released = [this] { return view->tooltips.window() == nullptr; };

    // At rest on a part without a tip: no tooltip window.
    const auto bar = view->menuBar->getScreenBounds();
    const juce::Point<int> plain(bar.getRight() - 10, bar.getCentreY());
    pointerTo(plain);
    ASSERT_TRUE(runLoopUntil(released, HoverTooltips::kReleaseAfterMs + waitLimitMs()));

    // Onto the logo: the window comes and the tip shows, inside the view.
    const auto logo = view->korvelLogo.getScreenBounds().getCentre();
    glide(plain, logo);
    ASSERT_TRUE(runLoopUntil(shown, waitLimitMs()));
    EXPECT_EQ(view->tooltips.window()->getParentComponent(), view);
    EXPECT_TRUE(view->getLocalBounds().contains(view->tooltips.window()->getBounds()));

    // Resting on the control keeps the tip; on a part without one, the tip
    // goes and the window is released a few seconds later.
    settle(HoverTooltips::kReleaseAfterMs + 600);
    ASSERT_TRUE(shown());
    glide(logo, plain);
    EXPECT_TRUE(runLoopUntil(released, HoverTooltips::kReleaseAfterMs + waitLimitMs()));

    // Back to the logo after the release: the tip shows again.
    glide(plain, logo);
    EXPECT_TRUE(runLoopUntil(shown, waitLimitMs()));
}

namespace
{
// Everything the bound controls of the mixer section show, and the nodes
// they hold, one line a control.
juce::StringArray shownByControls(MixerSection& m)
{
    const auto nodesOf = [](const juce::Array<juce::ValueTree>& nodes) {
        juce::String s;
        for (const auto& n : nodes)
            s << (n.isValid() ? n.getParent()[idId].toString() + "/" + n[idId].toString() : "-") << " ";
        return s;
    };
    juce::StringArray out;
    for (auto& k : m.knobs)
        out.add("knob " + k->getCaption() + ": " + juce::String(k->slider->getValue()) + " default "
                + juce::String(k->slider->getDoubleClickReturnValue()) + (k->isEnabled() ? " on" : " off")
                + (k->isVisible() ? " shown " : " hidden ") + nodesOf(k->nodes));
    for (auto& b : m.controlButtons)
        out.add("button " + b->getBaseText() + ": " + (b->getToggleState() ? "on " : "off ")
                + juce::String(b->stateNumber) + " "
                + b->findColour(juce::TextButton::buttonColourId).toString() + " "
                + b->findColour(juce::TextButton::buttonOnColourId).toString() + " " + nodesOf(b->nodes));
    for (auto& p : m.panels)
    {
        auto& sw = *p->titleBar->sectionSwitch;
        out.add("switch " + sw.getComponentID() + ": " + sw.value.toString() + (sw.showText ? " text " : " ")
                + nodesOf(sw.nodes));
    }
    for (auto& b : m.modeButtons)
        out.add(juce::String("mode button ") + (b->getToggleState() ? "on" : "off"));
    return out;
}
} // namespace

// The device watch's refresh shows only what changed when it can; whatever a
// reply changed, the controls then show what binding them all would show.
// Each refresh of the watch's ticks is followed at once, inside the tick, by
// a full update of the view, and what the controls show is compared.
TEST_F(MainViewInWindow, AfterEveryRefreshEachControlShowsItsNode)
{
    open();
    connectCard();
    const auto nrpnOf = [](int id) { return static_cast<int>(kParamNumbers[id - 1]); };
    const char* step = "";
    int refreshes = 0, shownAlone = 0;
    viewHooks().refresh = [&] {
        auto* menus = view->menuBarModel.get();
        view->refreshFromState();
        shownAlone += view->menuBarModel.get() == menus ? 1 : 0;
        const auto afterRefresh = shownByControls(view->mixerSection);
        view->updateDeviceView(true);
        const auto full = shownByControls(view->mixerSection);
        for (int i = 0; i < full.size(); ++i)
            EXPECT_EQ(afterRefresh[i], full[i]) << step;
        ++refreshes;
    };
    const auto replyAndRefresh = [&](const char* what, int id, int cardValue) {
        step = what;
        const int before = refreshes;
        card.sendValue(nrpnOf(id), cardValue);
        return runLoopUntil([&] { return refreshes > before && ! gUiRefreshPending; }, waitLimitMs());
    };

    struct Reply
    {
        const char* what;
        int id, cardValue;
    };
    const Reply replies[] = {
        { "EQ Low", 21, 90 },         { "MIC1", 1, 17 },           { "MIC MUTE on", 54, 1 },
        { "EQ switch", 20, 1 },       { "vocal tune on", 39, 1 },  { "key", 40, 5 },
        { "harmony on", 45, 1 },      { "vocal tune off", 39, 0 }, { "MIC MUTE off", 54, 0 },
        { "noise reduction", 9, 1 },  { "vocal remover", 36, 1 },  { "EQ Low again", 21, 20 },
    };
    for (const auto& r : replies)
    {
        ASSERT_TRUE(replyAndRefresh(r.what, r.id, r.cardValue)) << r.what;
        settle(stretched(300)); // the switches answer their new values from the loop
    }

    // What the Low fader shows is its node, as the card reported it.
    ASSERT_TRUE(replyAndRefresh("EQ Low shown", 21, 40));
    EXPECT_EQ(view->mixerSection.knobs[19]->slider->getValue(),
              static_cast<double>(ctl(1, gCurrentMode, 21)[idValue]));

    // A dump of the current mode with other values, a change of mode, and of model.
    step = "dump";
    int before = refreshes;
    card.setValue(gCurrentMode, nrpnOf(22), 99);
    card.setValue(gCurrentMode, nrpnOf(39), 1);
    card.sendModeDump(gCurrentMode);
    ASSERT_TRUE(runLoopUntil([&] { return refreshes > before && ! gUiRefreshPending; }, waitLimitMs()));
    settle(stretched(300));

    const int modeBefore = gCurrentMode;
    ASSERT_TRUE(replyAndRefresh("mode", kModeSelectId, modeBefore == 3 ? 1 : 2));
    EXPECT_NE(gCurrentMode, modeBefore);
    settle(stretched(300));
    ASSERT_TRUE(replyAndRefresh("EQ Low in the new mode", 21, 70));

    step = "model";
    before = refreshes;
    gWantedProductId = 4115;
    gUiRefreshPending = true;
    ASSERT_TRUE(runLoopUntil([&] { return refreshes > before && ! gUiRefreshPending; }, waitLimitMs()));
    EXPECT_EQ(view->productBox->getSelectedItemIndex(), 1);
    // Most replies were shown by their controls alone (the full update renews
    // the menus).
    EXPECT_GE(shownAlone, 8);
}

// A resize places the section's controls without changing what shows or
// where the keyboard focus is: the section, its panels and controls show as
// before, at the new scale, and a control inside that holds the focus keeps it.
TEST_F(MainViewInWindow, AResizeKeepsWhatShowsAndTheFocus)
{
    open();
    auto& m = view->mixerSection;
    const auto showing = [&m] {
        juce::Array<bool> out;
        for (auto* c : m.getChildren())
            out.add(c->isShowing());
        return out;
    };
    const auto before = showing();
    ASSERT_TRUE(view->tabs.isShowing());
    ASSERT_TRUE(m.isShowing());

    auto& slider = *m.knobs[0]->slider;
    slider.setWantsKeyboardFocus(true);
    slider.grabKeyboardFocus();
    ASSERT_TRUE(runLoopUntil([&] { return slider.hasKeyboardFocus(false); }, waitLimitMs()));
    const auto knobBefore = m.knobs[0]->getBounds();

    // Checked before the loop runs again: other windows on a shared display
    // may take the window's focus at any time.
    window->setSize(1200, 771);
    EXPECT_TRUE(slider.hasKeyboardFocus(false));
    EXPECT_NE(m.knobs[0]->getBounds(), knobBefore);
    settle();

    // The focus elsewhere: the controls are placed with nothing inside focused.
    slider.giveAwayKeyboardFocus();
    ASSERT_TRUE(runLoopUntil([&] { return ! view->tabs.hasKeyboardFocus(true); }, waitLimitMs()));
    window->setSize(1100, 707);
    settle();
    EXPECT_TRUE(view->tabs.isShowing());
    EXPECT_TRUE(m.isShowing());
    EXPECT_EQ(showing(), before);
    EXPECT_EQ(m.getWidth(), 1100);
    EXPECT_FLOAT_EQ(gUiScale, 1100.0f / 1069.0f);
}
