// The product's main view in the application's own window over a simulated
// card: the resize rule on the display it runs on, the product choice, the
// device-view update, the hidden keys as key events to the window, the
// buttons' loads and the teardown.
#include "device/ControlIds.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/Host.h"
#include "device/LevelMeter.h"
#include "device/MidiInputHandler.h"
#include "device/SendQueue.h"
#include "device/ViewHooks.h"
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

#include <gtest/gtest.h>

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
    settle(100);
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
    settle(100);
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.joinIntoString("|");
    EXPECT_EQ(requests[1], "Save Mapping");
    ctl(1, 1, kReverbTimeId).setProperty(idValue, 9.0, nullptr);
    view->buttons[MainComp::loadButton]->triggerClick();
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
    settle(100);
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

TEST_F(MainViewInWindow, TooltipWindowLivesOnlyWhileThePointerMoves)
{
    open();
    // The pointer moved by another client of the display server, as a mouse
    // would move it (the motion of a warp made by this process itself did
    // not reach the view here).
    const auto pointerTo = [](juce::Point<int> p) {
        juce::ChildProcess mover;
        ASSERT_TRUE(mover.start(juce::StringArray { "xdotool", "mousemove", juce::String(p.x), juce::String(p.y) }));
        mover.waitForProcessToFinish(3000);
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
