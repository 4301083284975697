#include "support/ControlSupport.h"

#include "device/AssetLocation.h"
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/MidiInputHandler.h"
#include "device/ViewHooks.h"
#include "interface/dialogs/Modal.h"
#include "support/TestEnvironment.h"

#include <memory>

namespace vexlo::test
{
juce::ValueTree loadShippedPreset()
{
    return juce::ValueTree::fromXml(readAssetAsString("Vexlo/preset/preset.xml", false));
}

//==============================================================================
void mouseThroughPeer(juce::Component& c, juce::Point<int> local, juce::ModifierKeys mods)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
    {
        ADD_FAILURE() << "not on the desktop: " << c.getName();
        return;
    }
    // The framework reads the live pointer position from the system for
    // hover and drag checks: the pointer goes where the event happens.
    juce::Desktop::setMousePosition(c.localPointToGlobal(local));
    // The platform layer first takes the keys and buttons the event carries
    // as the current ones, then hands the event on.
    juce::ModifierKeys::currentModifiers = mods;
    const auto inPeer = peer->getComponent().getLocalPoint(&c, local).toFloat();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
}

void pressThroughPeer(juce::Component& c, juce::Point<int> local, juce::ModifierKeys mods)
{
    mouseThroughPeer(c, local, mods.withoutMouseButtons());
    mouseThroughPeer(c, local, mods);
}

void releaseThroughPeer(juce::Component& c, juce::Point<int> local, juce::ModifierKeys keys)
{
    mouseThroughPeer(c, local, keys.withoutMouseButtons());
}

void releaseKeys(juce::Component& c)
{
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    if (auto* peer = c.getPeer())
        peer->handleModifierKeysChange();
}

void clickCentre(juce::Component& c, juce::ModifierKeys mods)
{
    const auto centre = c.getLocalBounds().getCentre();
    pressThroughPeer(c, centre, mods);
    releaseThroughPeer(c, centre, mods);
    releaseKeys(c);
    settle();
}

void dropFilesThroughPeer(juce::Component& c, juce::Point<int> local, const juce::StringArray& files)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
    {
        ADD_FAILURE() << "not on the desktop: " << c.getName();
        return;
    }
    juce::ComponentPeer::DragInfo info;
    info.files = files;
    info.position = peer->getComponent().getLocalPoint(&c, local);
    peer->handleDragMove(info);
    peer->handleDragDrop(info);
}

void settle(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

bool runPostedMessages()
{
    // Shared: the marker may run after a wait that gave up.
    auto reached = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([reached] { *reached = true; });
    return runLoopUntil([reached] { return *reached; }, waitLimitMs());
}

//==============================================================================
std::vector<juce::Component*> shownMenuWindows()
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->getName() == "menu" && c->isShowing())
            found.push_back(c);
    return found;
}

namespace
{
// The items of the shown menus, as the accessibility layer reports them.
std::vector<std::pair<juce::Component*, ShownMenuItem>> itemsOfShownMenus()
{
    std::vector<std::pair<juce::Component*, ShownMenuItem>> items;
    for (auto* menu : shownMenuWindows())
        for (auto* child : menu->getChildren())
            if (auto* handler = child->getAccessibilityHandler();
                handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                items.push_back({ child, { handler->getTitle(), handler->getCurrentState().isChecked() } });
    return items;
}
} // namespace

bool isMenuShowing() { return ! shownMenuWindows().empty(); }

std::vector<ShownMenuItem> shownMenuItems(int timeoutMs)
{
    runLoopUntil([] { return ! itemsOfShownMenus().empty(); }, timeoutMs < 0 ? waitLimitMs() : timeoutMs);
    std::vector<ShownMenuItem> out;
    for (auto& [component, item] : itemsOfShownMenus())
        out.push_back(item);
    return out;
}

bool pickShownMenuItem(const juce::String& text)
{
    shownMenuItems();
    for (auto& [component, item] : itemsOfShownMenus())
    {
        if (item.text != text)
            continue;
        auto* itemComponent = component;
        const auto centre = itemComponent->getLocalBounds().getCentre();
        mouseThroughPeer(*itemComponent, centre, {});
        // A press that the menu sees end within its first quarter second is
        // taken for the press that opened it, and the menu then waits for
        // another: and the framework reads the buttons back from the display
        // server (none held) whenever a late event of its own arrives. The
        // press comes once the menu is older than that.
        settle(300);
        mouseThroughPeer(*itemComponent, centre, juce::ModifierKeys::leftButtonModifier);
        // A release sooner than this after the menu opened is taken for the
        // end of the press that opened it.
        settle(320);
        mouseThroughPeer(*itemComponent, centre, {});
        return runLoopUntil([] { return ! isMenuShowing(); }, waitLimitMs());
    }
    return false;
}

void dismissShownMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    runLoopUntil([] { return ! isMenuShowing(); }, waitLimitMs());
}

//==============================================================================
Stage::Stage(int width, int height)
{
    setName("stage");
    setBounds(100, 100, width, height);
}

Stage::~Stage() { dismissShownMenus(); }

void Stage::show()
{
    // The display's own pointer out of the way: left where an earlier test
    // put it, it would send its own moves to a menu that opens under it.
    juce::Desktop::setMousePosition({ 0, 0 });
    addToDesktop(0);
    setVisible(true);
    EXPECT_TRUE(runLoopUntil([this] { return isShowing() && getPeer() != nullptr; }, waitLimitMs()));
    // The framework closes menus of an application without the focus.
    toFront(true);
    runLoopUntil([] { return juce::Process::isForegroundProcess(); }, waitLimitMs());
    settle();
}

MessageBoxRecorder::MessageBoxRecorder()
{
    NsVexlo::modalSeam().messageBox = [this](juce::MessageBoxIconType kind, const juce::String& title,
                                             const juce::String& message) {
        messages.add(message);
        kinds.push_back(kind);
        titles.add(title);
    };
}

MessageBoxRecorder::~MessageBoxRecorder() { NsVexlo::modalSeam().messageBox = {}; }

//==============================================================================
void CardFixture::SetUp()
{
    NsVexlo::resetDeviceState();
    NsVexlo::viewHooks() = {};
    host.getState() = loadShippedPreset();
    ASSERT_TRUE(host.getState().isValid());
    NsVexlo::gHost = &host;
    NsVexlo::gSendQueue = juce::ValueTree("mode");
    NsVexlo::gWantedProductId = NsVexlo::kDefaultProductId;
    NsVexlo::gDeviceProductId = NsVexlo::kDefaultProductId;

    card->plugIn("Aurel 1");
    host.setDeviceName("Aurel 1");
    ASSERT_TRUE(NsVexlo::tryConnectDevice(true, true, [](int) { return true; }, [](int p) { return p == 1; }));
    NsVexlo::gDeviceSynced = true;
    NsVexlo::gSendEnabled = true;
    NsVexlo::gMixerReady = true;
    NsVexlo::viewHooks().showMessage = [this](const juce::String&, const juce::String& message) {
        shownMessages.add(message);
    };
}

void CardFixture::TearDown()
{
    host.midiInputHandler.reset();
    NsVexlo::gHost = nullptr;
    NsVexlo::viewHooks() = {};
    NsVexlo::resetDeviceState();
}

juce::ValueTree CardFixture::ctl(int section, int id)
{
    return host.getState()
        .getChildWithProperty(NsVexlo::idId, 1)
        .getChildWithProperty(NsVexlo::idId, section)
        .getChildWithProperty(NsVexlo::idId, id);
}

std::vector<Bytes> CardFixture::sendToCard()
{
    const auto before = card->receivedCount();
    while (NsVexlo::gSendQueue.getNumChildren() > 0)
    {
        const auto result = host.sendQueuedChanges(NsVexlo::gDeviceProductId);
        if (result.failed())
        {
            ADD_FAILURE() << result.getErrorMessage();
            break;
        }
    }
    std::vector<Bytes> out;
    const auto log = card->received();
    for (size_t i = before; i < log.size(); ++i)
        out.push_back(log[i].bytes());
    return out;
}

} // namespace vexlo::test
