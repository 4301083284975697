/*
 * Builds and runs the main view: it lays out the window's contents, binds the mixer section to the
 * state held by gHost and handles keys, buttons and preset reloading. Slow work can be started
 * before the view exists; the constructor then claims the prepared client or makes one. The device
 * link calls in through hooks, whose refresh either updates the changed controls alone or falls
 * back to updateDeviceView. Product, mode, scale and canvas size are globals, so they are set
 * before controls are bound or placed. The destructor closes the ways in before it takes the view
 * apart.
 */
#include "interface/view/MainComp.h"

#include "device/AssetLocation.h"
#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/DreamRpc/DreamRpc.h"
#include "device/Host.h"
#include "device/JingleLibrary.h"
#include "device/LevelMeter.h"
#include "device/MidiInputHandler.h"
#include "device/ModeDump.h"
#include "device/Pending.h"
#include "device/SendQueue.h"
#include "device/StateFile.h"
#include "device/ViewHooks.h"
#include "device/WaitDispatching.h"
#include "interface/dialogs/DeviceSelect.h"
#include "interface/dialogs/Modal.h"
#include "interface/look/Language.h"
#include "interface/look/UiScale.h"
#include "interface/menus/MenuActions.h"
#include "interface/view/ProductViewFactory.h"
#include "interface/view/WindowManagerState.h"

namespace NsVexlo
{
namespace
{
// The layout resizes the window, which lays the view out again.
bool gInLayout = false;

const juce::Colour kViewBackground { 0xFFD3D3D3 };
constexpr int kRpcApiVersion = 256;
const char* const kPresetResource = "Vexlo/preset/preset.xml";

// The images the view and its mixer section show in their first frame.
const std::vector<const char*> kFirstFrameImages { "ui/icon/save.png",        "Vexlo/Vexlo.jpg",
                                                   "ui/fader/fader.jpg",      "ui/fader/faderHor.jpg",
                                                   "icon/Korvel Logo.png",    "Vexlo/aurel.png",
                                                   "Vexlo/brisa.png",         "Vexlo/brisa-pro.png" };

// Holds the client being made in the background, shared by startPreparingVexloMainComp, the
// constructor and dropUnclaimedViewPreparation. A future that is not valid means that no
// preparation is pending.
std::future<DreamRpc*>& preparedRpcClient()
{
    static std::future<DreamRpc*> client;
    return client;
}

// Whoever takes a client here must release it. Null sends the constructor to DreamRpc::create
// instead.
DreamRpc* takePreparedRpcClient() { return takePending(preparedRpcClient()); }

// Finds the product's slot in the host's state. The result refers to the same node, so setting a
// property on it or its children changes the state. Without a host or a matching slot it is an
// invalid tree; lookups in that give invalid trees again, so callers can chain them and check only
// the last.
juce::ValueTree slotNode(int productId)
{
    if (gHost == nullptr)
        return {};
    return gHost->getState().getChildWithProperty(idId, stateSlotForModel(productId));
}

// The mode code of a mode of the slot; an absent "basedOnId" counts as 1.
int modeCodeIn(const juce::ValueTree& slot, int mode)
{
    // A missing mode node gives an invalid tree, whose property also falls back to 1.
    const auto node = slot.getChildWithProperty(idId, mode);
    return modeCode(mode, static_cast<int>(node.getProperty(idBasedOnId, 1)));
}

// A preset the state can become: valid, with its three device slots.
juce::ValueTree parsePreset(const juce::String& text)
{
    if (text.isEmpty())
        return {};
    auto tree = readTreeFromXml(text);
    return tree.isValid() && tree.getNumChildren() >= 3 ? tree : juce::ValueTree();
}
} // namespace

//==============================================================================
MyTabComp::MyTabComp(juce::TabbedButtonBar::Orientation orientation)
    : juce::TabbedComponent(orientation)
{
}

MyTabComp::~MyTabComp() = default;

void MyTabComp::currentTabChanged(int newCurrentTabIndex, const juce::String&)
{
    currentTabIndex = newCurrentTabIndex;
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void MyTabComp::resized()
{
    // Each child placed while the tabs show makes the framework ask the window
    // system whether the window is minimised, a round trip to the X server for
    // every one (the mixer section has some two hundred). They are placed while
    // the tabs are hidden instead, and shown again before anything is painted;
    // not while the keyboard focus is inside, which hiding would move.
    if (! isVisible() || hasKeyboardFocus(true))
    {
        juce::TabbedComponent::resized();
        return;
    }
    // This point is reached only while the tabs are visible, so showing them again restores what
    // was found.
    setVisible(false);
    juce::TabbedComponent::resized();
    setVisible(true);
}

//==============================================================================
MainLayout computeMainLayout(juce::Rectangle<int> userArea, int width, int height, int previousWidth,
                             int previousHeight, float previousScale)
{
    MainLayout out;
    // A user area of 1920 by 1080 gives maxW 1918 and maxH 1048. A view 1916 or wider snaps, and
    // one narrower than that but 1046 or taller keeps the previous canvas.
    const int maxW = roundToNearest(static_cast<float>(userArea.getWidth() - 2));
    const int maxH = roundToNearest(static_cast<float>(userArea.getHeight() - 32));
    out.centre = userArea.getCentre();

    int w = width, h = height;
    out.snapped = w >= maxW - 2;
    if (out.snapped)
    {
        // A snapped canvas takes the full usable height, and its width follows from the design's
        // proportions, not from the width passed in.
        h = maxH;
        const float snapScale = static_cast<float>(maxH) / static_cast<float>(kCanvasHeight);
        w = roundToNearest(static_cast<float>(kCanvasWidth) * snapScale);
    }

    if (out.snapped || h < maxH - 2)
    {
        out.canvasWidth = w;
        out.canvasHeight = h;
        // The scale comes from the width alone; a window of another shape keeps its own height
        // without changing the scale.
        out.scale = static_cast<float>(w) / static_cast<float>(kCanvasWidth);
    }
    else
    {
        // As tall as the screen but not as wide: the last canvas stays.
        out.canvasWidth = previousWidth;
        out.canvasHeight = previousHeight;
        out.scale = previousScale;
    }
    return out;
}

//==============================================================================
MainComp::MainComp(int productId)
{
    // paint fills the whole area, as an opaque component must, so nothing behind the view needs
    // drawing.
    setOpaque(true);

    gMainComp = this;
    // A supported product that was already asked for wins over the argument, which is only the
    // fallback.
    if (! isSupportedModel(gWantedProductId))
        gWantedProductId = productId;
    gDeviceProductId = gWantedProductId;

    // A client prepared in the background saves the wait; otherwise it is made here, on the
    // calling thread. Either way the view owns it until the destructor releases it.
    rpcClient = takePreparedRpcClient();
    if (rpcClient == nullptr)
        rpcClient = DreamRpc::create(kRpcApiVersion);
    // Starts with an empty queue, so changes queued before this view was made are no longer in it.
    gSendQueue = juce::ValueTree("mode");

    installStartLanguage();
    gJingleSizes.fill(0);

    menuBar = std::make_unique<MyMenuBarComponent>();
    addAndMakeVisible(*menuBar);
    menuBarModel = std::make_unique<MyMenuBarModel>();
    // The bar keeps a plain pointer to the model, so the destructor clears it before the model
    // goes.
    menuBar->setModel(menuBarModel.get());
    menuBar->setLookAndFeel(&lookAndFeel);

    logoImage = loadAssetImage("icon/Korvel Logo.png", false);
    // The order must match the items of the product box: slots 1, 2 and 3 use images 0, 1 and 2.
    // The layout also takes image 2 as the widest one.
    deviceImages = { loadAssetImage("Vexlo/aurel.png", false), loadAssetImage("Vexlo/brisa.png", false),
                     loadAssetImage("Vexlo/brisa-pro.png", false) };
    addAndMakeVisible(korvelLogo);
    korvelLogo.setImage(logoImage);
    addAndMakeVisible(prodLogo);

    firmwareLabel = std::make_unique<juce::Label>("DSP firmware version", juce::String());
    addAndMakeVisible(*firmwareLabel);
    firmwareLabel->setText({}, juce::dontSendNotification);
    firmwareLabel->setColour(juce::Label::textColourId, juce::Colours::black);
    firmwareLabel->setColour(juce::Label::outlineColourId, juce::Colour(0xFF808080));
    firmwareLabel->setVisible(false);

    testComp = std::make_unique<TestComp>("^TestTest");
    addAndMakeVisible(*testComp);
    testComp->setVisible(false);

    productBox = std::make_unique<juce::ComboBox>("product");
    addAndMakeVisible(*productBox);
    productBox->addItem("Aurel", 1);
    productBox->addItem("Brisa", 2);
    productBox->addItem("Brisa Pro", 3);
    productBox->setVisible(false);
    productBox->addListener(this);
    // The first binding of the controls runs from the message loop, once the
    // view is complete.
    const int slot = stateSlotForModel(gDeviceProductId);
    productBox->setSelectedId(slot, juce::sendNotificationAsync);
    // The image is set directly because comboBoxChanged runs only later, from the message loop.
    prodLogo.setImage(deviceImages[static_cast<size_t>(slot - 1)]);

    addAndMakeVisible(tabs);
    tabs.setOrientation(juce::TabbedButtonBar::TabsAtTop);
    // With a depth of 0 there is no visible tab bar, and the content of the single tab fills the
    // whole component.
    tabs.setTabBarDepth(0);
    tabs.setOutline(0);
    tabs.setIndent(0);
    tabs.setColour(juce::TabbedComponent::outlineColourId, kPaletteGrey48Copy);
    tabs.setColour(juce::TabbedComponent::backgroundColourId, kViewBackground);
    // The false keeps ownership here: mixerSection is a member of the view, and the tabs must not
    // delete it.
    tabs.addTab(kTabNames[0], juce::Colour(0xFF87CEEB), &mixerSection, false, 0);
    tabs.setCurrentTabIndex(0, true);

    hotkeyPage = std::make_unique<HotkeyPage>();
    midiPage = std::make_unique<MidiPage>();
    hotkeyPage->setColour(0x1000100, juce::Colour(0xFF484848));
    midiPage->setColour(0x1000100, juce::Colour(0xFF484848));

    lookAndFeel.setOutlineColour(juce::Colour(0xFF131416));
    lookAndFeel.setActiveOutlineThickness(1.0f);

    // Text i labels button i, so this order must agree with the indices such as connectButton and
    // saveButton that buttonClicked compares with.
    const juce::String texts[] = { kMenuButtonText, kConnectButtonText, kSendButtonText, kSaveButtonText,
                                   kLoadButtonText };
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i] = std::make_unique<MappableButton>(texts[i]);
        addAndMakeVisible(*buttons[i]);
        buttons[i]->setColour(juce::TextButton::buttonColourId, kPaletteGrey48);
        buttons[i]->setColour(juce::TextButton::textColourOffId, juce::Colours::lightslategrey.brighter(1.6f));
        buttons[i]->setLookAndFeel(&lookAndFeel);
        buttons[i]->addListener(this);
    }
    buttons[connectButton]->setVisible(false);
    buttons[sendButton]->setVisible(false);

    // The hooks come after the controls because they reach into the label and the mixer section,
    // which must exist by the first call.
    installViewHooks();
    setMainViewLinks(this);

    scanJingleLibrary(false);
    updateTranslatedMessages();
}

MainComp::~MainComp()
{
    // Nothing may call into the view once its teardown has begun: the timers
    // stop first, then every way in is closed.
    if (gPeakTimer != nullptr)
        gPeakTimer->stopTimer();
    if (gMyTimer != nullptr)
        gMyTimer->stopTimer();
    // Most hooks hold a bare pointer to this view, so a hook left in place would call into a
    // destroyed object.
    viewHooks() = {};
    setMainViewLinks(nullptr);
    // The selection is sent asynchronously and may still be pending. Without the listener it
    // cannot reach a view that is being destroyed.
    productBox->removeListener(this);
    // No menu outlives the models and looks it was built from.
    juce::PopupMenu::dismissAllActiveMenus();
    // windowKeys belongs to the view, and the window would otherwise keep a pointer to it.
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener(&windowKeys);

    if (gHost != nullptr)
        gHost->saveState();
    gMainCompAlive = false;
    tryConnectDevice(false, gMainCompAlive, {}, [](int port) { return port == 1; });

    // Gives back the client, whether it was prepared early or made in the constructor.
    if (rpcClient != nullptr)
        rpcClient->release();
    rpcClient = nullptr;

    // The timers belong to the view's life: a later view makes its own.
    endDeviceTimers();
    // A newer view may already have put itself here, and its pointer must stay.
    if (gMainComp == this)
        gMainComp = nullptr;

    // Components hold their look and feel by plain pointer, so they are detached before
    // lookAndFeel is destroyed.
    for (auto& b : buttons)
        b->setLookAndFeel(nullptr);
    menuBar->setLookAndFeel(nullptr);
    menuBar->setModel(nullptr);
    // Takes mixerSection out of the tabs while both still exist; it is not deleted, since the tabs
    // do not own it.
    tabs.clearTabs();
}

// Every way the device link reaches the view, set here and cleared in the
// destructor.
void MainComp::installViewHooks()
{
    auto& hooks = viewHooks();
    hooks.refresh = [this] { refreshFromState(); };
    hooks.setTitle = [this](const juce::String& title) {
        // Outside a window the view is its own top level component, and its name is then left
        // alone.
        if (auto* top = getTopLevelComponent(); top != this)
            top->setName(title);
    };
    hooks.showMessage = [](const juce::String& title, const juce::String& message) {
        showMessageBox(juce::MessageBoxIconType::InfoIcon, title, message, {});
    };
    hooks.showFirmwareVersion = [this](const juce::String& version) {
        firmwareLabel->setText(version, juce::dontSendNotification);
    };
    hooks.bindControls = [this](int slot, int mode, bool repaintThem) { bindControlsToState(slot, mode, repaintThem); };
    hooks.setOverlayVisible = [this](bool visible) { mixerSection.popupLabel->setVisible(visible); };
    hooks.showLevel = [this](float decibels) {
        // Without a notification the slider's listeners do not take a measured level for a
        // movement by the user.
        mixerSection.knobs[MixerSection::kLevelMeterKnob]->slider->setValue(decibels, juce::dontSendNotification);
    };
    hooks.setPadButton = [this](int pad, bool on) {
        if (isWithin(pad, 0, MixerSection::kPadCount - 1))
            mixerSection.jinglePads[static_cast<size_t>(pad)]->setToggleState(on, juce::dontSendNotification);
    };
    hooks.setPadCaption = [this](int slot, const juce::String& name) {
        // Captions count slots from 1 while setPadButton counts pads from 0, so slot 1 and pad 0
        // are the same button. Numbers outside the range are ignored.
        if (isWithin(slot, 1, MixerSection::kPadCount))
            mixerSection.jinglePads[static_cast<size_t>(slot - 1)]->setBaseText(name);
    };
}

//==============================================================================
void MainComp::paint(juce::Graphics& g)
{
    g.fillAll(kViewBackground);
    // Translated at each paint, so the repaint that ends a full updateDeviceView also brings the
    // tooltip into the current language.
    korvelLogo.setTooltip(TRANS("About.."));
    for (auto& b : buttons)
        b->setMapped(false);
}

void MainComp::resized()
{
    if (gInLayout)
        return;
    // The flag is restored on every way out, including the early return after the first layout. If
    // it stayed set, no later resize would lay anything out.
    const juce::ScopedValueSetter<bool> inLayout(gInLayout, true);

    auto* top = getTopLevelComponent();
    if (top == this)
        top = nullptr;

    // The primary display's user area; with none (no screen at all) any size fits.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getPrimaryDisplay();
    const auto userArea = display != nullptr ? display->userArea : juce::Rectangle<int>(1 << 20, 1 << 20);

    // While the window manager holds the window (maximised, full screen), or
    // when it has answered this very request with a size of its own, the view
    // takes the size it is given as any other size it keeps, and asks nothing.
    bool takeGivenSize = top != nullptr && isSizeHeldByWindowManager(*top);
    // The last canvas and scale go in because one case returns them unchanged.
    auto layout = computeMainLayout(userArea, getWidth(), getHeight(), gSectionCanvasWidth, gSectionCanvasHeight,
                                    gUiScale);
    if (top != nullptr && ! takeGivenSize)
    {
        const juce::Point<int> wanted { layout.canvasWidth, layout.canvasHeight };
        const juce::Point<int> current { top->getWidth(), top->getHeight() };
        // A snapped window can have the right size and still be off centre, which is reason enough
        // for a request.
        const bool moves = layout.snapped && top->getBounds().getCentre() != layout.centre;
        // mayAsk comes last in the test, so it is asked only about requests that would change the
        // window.
        if ((wanted != current || moves) && ! windowSizeRequests.mayAsk(current, wanted))
            takeGivenSize = true;
    }
    // Makes the canvas exactly the size of the view. As in computeMainLayout, the scale follows
    // from the width, so a height out of proportion only changes the room left for the tabs.
    const auto sizeAsGiven = [this] {
        MainLayout l;
        l.canvasWidth = getWidth();
        l.canvasHeight = getHeight();
        l.scale = static_cast<float>(getWidth()) / static_cast<float>(kCanvasWidth);
        return l;
    };
    if (takeGivenSize)
        layout = sizeAsGiven();

    // The globals are set first, since the bounds below are cut from the canvas size and scaled by
    // gUiScale. Rows are then taken from the top in order, and the tabs get whatever is left.
    const auto layOut = [this](const MainLayout& l, int width) {
        gSectionCanvasWidth = l.canvasWidth;
        gSectionCanvasHeight = l.canvasHeight;
        gUiScale = l.scale;

        auto area = juce::Rectangle<int>(0, 0, gSectionCanvasWidth, gSectionCanvasHeight);
        menuBar->setBounds(area.removeFromTop(scaledSize(24)));
        auto row = area.removeFromTop(scaledSize(30));

        const auto& widest = deviceImages[2];
        // Half of the space beside the widest image, so that image ends up centred: a canvas of
        // 1000 and a scaled image of 400 give a margin of 300. Narrower images start at the same
        // left edge.
        const int margin = truncateToInt((static_cast<float>(gSectionCanvasWidth)
                                          - static_cast<float>(scaledSize(widest.getWidth())))
                                         / 2.0f);
        auto left = row.removeFromLeft(margin);
        korvelLogo.setBounds(left.removeFromLeft(scaledSize(100)).removeFromTop(scaledSize(28)));
        prodLogo.setBounds((widest.getBounds() * gUiScale).withPosition(row.getPosition()));
        // The box gets a ninth of the given width at the right end of the row, such as 100 of 900,
        // less a scaled border.
        productBox->setBounds(
            row.removeFromRight(truncateToInt(static_cast<float>(width) / 9.0f)).reduced(scaledSize(3)));
        tabs.setBounds(area);
    };

    // When the previous canvas is kept, the view's width and the canvas width can differ; the
    // product box then follows the view.
    layOut(layout, layout.snapped ? layout.canvasWidth : getWidth());

    if (top == nullptr || takeGivenSize)
        return;
    // This can call resized again at once, and gInLayout ends that nested call. The layout is
    // therefore already done here, and a size the window did not accept is handled by the check
    // below.
    top->setSize(gSectionCanvasWidth, gSectionCanvasHeight);
    if (layout.snapped)
        top->setCentrePosition(layout.centre);

    // The window keeps its own limits: the view then fits the size it got.
    if (getWidth() != gSectionCanvasWidth || getHeight() != gSectionCanvasHeight)
        layOut(sizeAsGiven(), getWidth());
}

void MainComp::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();
    if (top == this)
        top = nullptr;
    // Moves within the same window also arrive here; leaving early keeps the listener registered
    // with its one window.
    if (top == keyWindow.getComponent())
        return;
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener(&windowKeys);
    keyWindow = top;
    if (top != nullptr)
        top->addKeyListener(&windowKeys);
}

bool MainComp::WindowKeys::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // From inside the view the key has already passed the view on its way up.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || (focused != &view && ! view.isParentOf(focused)))
        view.handleKey(key);
    // False lets the key go on to other handlers even when it has triggered a shortcut.
    return false;
}

//==============================================================================
namespace
{
// X reports the Alt key as Meta once Shift is held, and the framework then
// leaves Alt out of the modifiers; the key itself is still seen going down.
// Only asked with Shift held, where the modifiers cannot tell.
bool altKeyIsDown()
{
#if JUCE_LINUX || JUCE_BSD
    constexpr int altLeft = 0xffe9, altRight = 0xffea; // the X key symbols Alt_L and Alt_R
    return juce::KeyPress::isKeyCurrentlyDown(altLeft) || juce::KeyPress::isKeyCurrentlyDown(altRight);
#else
    return false;
#endif
}
} // namespace

bool MainComp::keyPressed(const juce::KeyPress& key)
{
    // The shortcut is handled first, and the base class then leaves the key unconsumed. It travels
    // on to the window, where WindowKeys skips it because the focus is inside the view.
    handleKey(key);
    return juce::Component::keyPressed(key);
}

void MainComp::handleKey(const juce::KeyPress& key)
{
    // The mask drops mouse button flags. The remaining modifiers are compared as a whole below, so
    // a shortcut does not fire with an extra modifier held.
    int mods = key.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;
    if ((mods & juce::ModifierKeys::shiftModifier) != 0 && altKeyIsDown())
        mods |= juce::ModifierKeys::altModifier;
    // X11 gives letters as typed.
    const auto letter = juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode()));
    constexpr int shiftCtrlAlt = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                 | juce::ModifierKeys::altModifier;

    if (mods == 0 && letter == 'I')
    {
        showMessageBox(juce::MessageBoxIconType::NoIcon, {},
                       "Language: " + displayLanguage() + juce::newLine + juce::newLine
                           + "CPU: " + juce::SystemStats::getCpuModel(),
                       {});
    }
    else if (mods == shiftCtrlAlt && letter == 'R')
    {
        reloadPreset();
    }
    else if (mods == shiftCtrlAlt && letter == 'T')
    {
        // Each press flips the pin, while the hidden flag is set whichever way it turns.
        gOverlayPinnedOff = ! gOverlayPinnedOff;
        gOverlayHidden = true;
    }
}

bool MainComp::reloadPreset() { return reloadPresetFrom(readAssetAsString(kPresetResource, false)); }

// Replaces the whole state with the preset but carries over the values of the shared controls,
// then binds the controls again and sends the current device's mode settings to the output.
// Without a host or with an invalid preset it returns false before anything has changed. A missing
// output does not make it fail: the dumps are then just not sent.
bool MainComp::reloadPresetFrom(const juce::String& presetText)
{
    if (gHost == nullptr)
        return false;
    auto preset = parsePreset(presetText);
    if (! preset.isValid())
    {
        showMessageBox(juce::MessageBoxIconType::NoIcon, {},
                       "Error: the preset " + juce::String(kPresetResource) + " is missing or not valid; nothing was changed",
                       {});
        return false;
    }

    auto& state = gHost->getState();
    // The old values are copied before the assignment below makes the preset the host's state.
    // Nodes taken from the old tree no longer belong to the state after that, so the controls are
    // bound again further down.
    const auto old = state.createCopy();
    state = preset;

    for (auto device : state)
    {
        const int id = device.getProperty(idId, 0);
        if (! device.isValid() || id == 0)
            continue;
        const auto oldDevice = old.getChildWithProperty(idId, id);
        // The child with id 0 holds the controls shared by all modes, and only these keep their
        // old values. The mode nodes stay as the preset has them.
        auto shared = device.getChildWithProperty(idId, 0);
        const auto oldShared = oldDevice.getChildWithProperty(idId, 0);
        if (! oldDevice.isValid() || ! shared.isValid() || ! oldShared.isValid())
            continue;
        for (auto control : shared)
        {
            // Controls are matched by their idNrpn property and not by position, so a preset with
            // another order or with added controls still finds the old values. A control that is
            // new in the preset keeps the preset's value.
            const auto oldControl = oldShared.getChildWithProperty(idNrpn, control.getProperty(idNrpn, -1));
            if (! oldControl.isValid())
                continue;
            // -999 stands for a missing property. Value and last value are tested separately, so
            // one can be carried over without the other.
            const float value = oldControl.getProperty(idValue, -999.0f);
            const float last = oldControl.getProperty(idLast, -999.0f);
            if (value != -999.0f)
                control.setProperty(idValue, static_cast<double>(value), nullptr);
            if (last != -999.0f)
                control.setProperty(idLast, static_cast<double>(last), nullptr);
        }
    }

    // With sending on, binding could queue nodes as if they were changes. Sending stays off
    // through the dumps too, whose pauses let other messages run, and the earlier setting is put
    // back at the end.
    const bool wasEnabled = gSendEnabled;
    gSendEnabled = false;
    bindControlsToState(stateSlotForModel(gDeviceProductId), gCurrentMode, false);

    auto slot = state.getChildWithProperty(idId, stateSlotForModel(gDeviceProductId));
    if (slot.isValid())
    {
        // Modes count from 1 because id 0 is the shared node. Modes that the preset lacks are
        // skipped.
        for (int m = 1; m <= kModeCodes.size(); ++m)
        {
            const auto mode = slot.getChildWithProperty(idId, m);
            if (! mode.isValid())
                continue;
            // The dump is built from a copy, so building it cannot alter the state.
            const auto dump = buildModeSettingsDump(mode.createCopy(), 1);
            // Looked up for each dump: the pause runs the message loop.
            if (auto* out = currentOutput())
            {
                out->sendMessageNow(dump);
                waitDispatching(kPauseAfterMessageMs);
            }
        }
        auto modeSelect = slot.getChildWithProperty(idId, 0).getChildWithProperty(idId, kModeSelectId);
        if (modeSelect.isValid())
        {
            // The preset brought its own mode selection; it is overwritten with the code of the
            // mode in use before it is queued.
            modeSelect.setProperty(idValue, modeCodeIn(slot, gCurrentMode), nullptr);
            queueControlChange(modeSelect, true, true);
        }
    }
    untoggleDragButtons();
    gSendEnabled = wasEnabled;
    return true;
}

//==============================================================================
void MainComp::buttonClicked(juce::Button* button)
{
    if (button == buttons[connectButton].get())
    {
        chooseCardDevice();
    }
    else if (button == buttons[sendButton].get())
    {
        if (gHost == nullptr)
            return;
        // Failure and success end in the same message box, with the error text in place of
        // "Done!".
        const auto result = gHost->sendQueuedChanges(gWantedProductId);
        showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Send Mapping",
                            result.failed() ? result.getErrorMessage() : juce::String("Done!"));
    }
    else if (button == buttons[saveButton].get())
    {
        saveProjectFile("Save Mapping", false);
    }
    else if (button == buttons[loadButton].get())
    {
        loadProjectFile("Load Mapping", false);
    }
}

// Runs for a choice in the product box and for the asynchronous selection made by the constructor,
// which gives the controls their first binding. showModelAndMode selects without a notification
// and so does not come back here.
void MainComp::comboBoxChanged(juce::ComboBox* box)
{
    const int i = box->getSelectedItemIndex();
    gWantedProductId = kSupportedProductIds[i];
    gDeviceProductId = gWantedProductId;
    if (juce::isPositiveAndBelow(i, static_cast<int>(deviceImages.size())))
        prodLogo.setImage(deviceImages[static_cast<size_t>(i)]);
    // Slots count from 1 and list items from 0, so the second item binds slot 2.
    bindControlsToState(i + 1, gCurrentMode, false);
}

// Brings the view in line with the state: it adopts the wanted product, writes the current mode
// into the state, shows model and mode, binds the controls and sets the language. With renew it
// also rebuilds the menus and repaints. The mode is stored before the binding, so the controls
// read the current code.
void MainComp::updateDeviceView(bool renew)
{
    if (isSupportedModel(gWantedProductId))
        gDeviceProductId = gWantedProductId;

    const int i = supportedModelIndex(gDeviceProductId);
    // Without a host this is an invalid tree, and the lookups below then find nothing and fall
    // back to their defaults.
    auto slot = slotNode(gDeviceProductId);
    const auto shared = slot.getChildWithProperty(idId, 0);
    if (gHost != nullptr && gHost->getState().isValid())
        gHost->getState().setProperty(idMode, gCurrentMode, nullptr);
    auto modeSelect = shared.getChildWithProperty(idId, kModeSelectId);
    if (modeSelect.isValid())
        modeSelect.setProperty(idValue, modeCodeIn(slot, gCurrentMode), nullptr);

    showModelAndMode(i);
    bindControlsToState(i + 1, gCurrentMode, false);

    const auto language = shared.getChildWithProperty(idId, kLanguageId);
    // A missing language node counts as 0; a value other than 0 passes true.
    setLanguage(static_cast<int>(language.getProperty(idValue, 0)) != 0);

    if (! renew)
        return;
    // With a menu open the menus are not renewed: the next refresh is a full one.
    refreshed.reset();
    if (! gMenuOpen)
    {
        renewMenuModel();
        // Remembers what the menus were built for. Copies of a ValueTree share one node, so
        // comparing the root later tells whether the state was replaced, not whether a value
        // inside it changed.
        refreshed = Refreshed { gHost != nullptr ? gHost->getState() : juce::ValueTree(), gDeviceProductId,
                                gCurrentMode, gChineseUi };
    }
    repaint();
}

void MainComp::showModelAndMode(int i)
{
    // The index is limited to the three images, so one below 0 shows the first.
    prodLogo.setImage(deviceImages[static_cast<size_t>(juce::jlimit(0, 2, i))]);
    productBox->setSelectedItemIndex(i, juce::dontSendNotification);
    // Button m stands for mode m + 1: mode 2 lights button 1 and turns the others off. No
    // notification is sent, so showing the mode does not act as a press.
    for (size_t m = 0; m < mixerSection.modeButtons.size(); ++m)
        if (auto& b = mixerSection.modeButtons[m])
            b->setToggleState(static_cast<int>(m) == gCurrentMode - 1, juce::dontSendNotification);
}

void MainComp::refreshFromState()
{
    // A reply that changed only values the controls show (the common case,
    // one at a time) is shown by those controls alone: the model, the mode,
    // the language and the menus are as the last refresh left them, and the
    // controls repaint themselves. With sending on, a binding may queue
    // nodes, so it runs in full.
    if (isSupportedModel(gWantedProductId))
        gDeviceProductId = gWantedProductId;
    const int i = supportedModelIndex(gDeviceProductId);
    // showChangedNodes stands last because it does the work as well as answering: it runs only
    // when product, mode, language and state tree are unchanged. If it returns false, the full
    // update follows.
    if (refreshed.has_value() && ! gSendEnabled && gHost != nullptr && gHost->getState() == refreshed->root
        && gDeviceProductId == refreshed->productId && gCurrentMode == refreshed->mode
        && gChineseUi == refreshed->chinese && mixerSection.showChangedNodes(i + 1, gCurrentMode))
    {
        showModelAndMode(i);
        return;
    }
    updateDeviceView(true);
}

void MainComp::bindControlsToState(int slot, int mode, bool repaintThem)
{
    mixerSection.bindControlsToState(slot, mode, repaintThem);
}

// The qualifier is needed: the member hides the free function of the same name.
void MainComp::renewMenuModel() { NsVexlo::renewMenuModel(*menuBar, menuBarModel); }

void MainComp::repaintView() { repaint(); }

void MainComp::untoggleDragButtons()
{
    // The pads are switched off without a notification, so this does not count as the user
    // releasing them.
    for (auto& pad : mixerSection.jinglePads)
        if (pad != nullptr)
            pad->setToggleState(false, juce::dontSendNotification);
}

void MainComp::showMenu()
{
    juce::PopupMenu menu;
    // The menu is answered later, when the view may be gone. The safe pointer then reads null and
    // the choice is dropped.
    juce::Component::SafePointer<MainComp> self(this);
    menu.addItem("RESET TO DEFAULT", true, false, [self] {
        if (self != nullptr)
            self->handleDeviceMenu(1);
    });
    menu.addItem("REMOVE THIS DAW", true, false, [self] {
        if (self != nullptr)
            self->handleDeviceMenu(2);
    });
    menu.showMenuAsync({});
}

void MainComp::handleDeviceMenu(int choice)
{
    if (choice == 1)
    {
        if (gHost != nullptr && gHost->getState().isValid())
            gHost->getState().setProperty(idPid, gDeviceProductId, nullptr);
        updateDeviceView(true);
    }
    else if (choice == 2)
    {
        updateDeviceView(true);
    }
}

void showMainCompMenu()
{
    // Null before a view is made and after the current one is destroyed; the call then does
    // nothing.
    if (gMainComp != nullptr)
        gMainComp->showMenu();
}

} // namespace NsVexlo

// Starts slow work ahead of the view: reading the state, fingerprinting jingles, loading the first
// images and making the client. createVexloMainComp works without it, at least for the client,
// which the constructor can make itself.
void startPreparingVexloMainComp()
{
    using namespace NsVexlo;
    startReadingState();
    startFingerprintingJingles();
    preloadAssetImages(kFirstFrameImages);
    // A pending client is kept on a second call. Replacing its future would wait for the running
    // task and lose the client it made, with nobody left to release it.
    if (! preparedRpcClient().valid())
        preparedRpcClient() = std::async(std::launch::async, [] { return DreamRpc::create(kRpcApiVersion); });
}

// The counterpart of startPreparingVexloMainComp, for results that no view has claimed. A client
// already taken by a view is released by that view's destructor and not here.
void dropUnclaimedViewPreparation()
{
    using namespace NsVexlo;
    dropUnclaimedStateRead();
    dropUnclaimedJingleFingerprints();
    finishAssetImagePreload();
    if (auto* client = takePreparedRpcClient())
        client->release();
}

std::unique_ptr<juce::Component> createVexloMainComp()
{
    // The default product counts only if gWantedProductId does not already name a supported one.
    return std::make_unique<NsVexlo::MainComp>(NsVexlo::kDefaultProductId);
}
