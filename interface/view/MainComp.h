#pragma once

#include "interface/controls/MappableButton.h"
#include "interface/logos/Logos.h"
#include "interface/look/TesselLookAndFeel.h"
#include "interface/menus/MainViewLinks.h"
#include "interface/menus/MenuBar.h"
#include "interface/mixer/MixerSection.h"
#include "interface/pages/HotkeyPage.h"
#include "interface/pages/MidiPage.h"
#include "interface/view/HoverTooltips.h"
#include "interface/view/WindowManagerState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

class DreamRpc;

namespace NsVexlo
{
// The view's tab component; its one tab shows the mixer section.
class MyTabComp : public juce::TabbedComponent
{
public:
    explicit MyTabComp(juce::TabbedButtonBar::Orientation orientation);
    ~MyTabComp() override;

    void currentTabChanged(int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void resized() override;

    int currentTabIndex = -1;
};

// Where the view lays itself out: the canvas size and scale for a view of
// width x height on a screen whose user area is given, and the window's new
// size and centre. previous is the canvas of the last layout.
struct MainLayout
{
    int canvasWidth = 0, canvasHeight = 0;
    float scale = 1.0f;
    bool snapped = false;         // the window is also centred on the user area
    juce::Point<int> centre;      // of the user area
};
MainLayout computeMainLayout(juce::Rectangle<int> userArea, int width, int height, int previousWidth,
                             int previousHeight, float previousScale);

// The product's main view: the menu bar, the maker's logo, the picture of the
// chosen card, the hidden product choice and the tab with the mixer section.
// Making it sets up what the device link needs from the view; destroying it
// stops the timers, stores the state and closes the card's ports.
class MainComp : public juce::Component,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public MainViewLinks
{
public:
    // productId: the model to show when the wanted one is not supported.
    explicit MainComp(int productId);
    ~MainComp() override;

    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox*) override;
    void buttonClicked(juce::Button*) override;
    void parentHierarchyChanged() override;

    // MainViewLinks
    void bindControlsToState(int slot, int mode, bool repaint) override;
    void updateDeviceView(bool renew) override;
    // The device watch's refresh after replies: updateDeviceView(true), or,
    // when only nodes that controls show have changed since the last one,
    // just those controls.
    void refreshFromState();
    void renewMenuModel() override;
    void repaintView() override;

    // The small popup menu of the mixer section: reset the card id, or refresh.
    void showMenu();
    void handleDeviceMenu(int choice);

    // The jingle pads go dark without telling anyone.
    void untoggleDragButtons();

    // The state tree back to the shipped preset, keeping the shared controls'
    // values, and the whole preset written to the card. False (and the user
    // told) when the preset cannot be read: the state then stays as it was.
    bool reloadPreset();
    // The same from a preset's text.
    bool reloadPresetFrom(const juce::String& presetText);

    enum ButtonIndex
    {
        menuButton,
        connectButton,
        sendButton,
        saveButton,
        loadButton,
        buttonCount
    };

    // Declared first so that it outlives everything drawn with it.
    TesselLookAndFeel lookAndFeel;
    DreamRpc* rpcClient = nullptr;
    std::unique_ptr<juce::ComboBox> productBox;
    std::unique_ptr<MyMenuBarModel> menuBarModel;
    std::unique_ptr<MyMenuBarComponent> menuBar;
    std::unique_ptr<juce::Label> firmwareLabel;
    std::unique_ptr<TestComp> testComp;
    MyTabComp tabs { juce::TabbedButtonBar::TabsAtTop };
    MixerSection mixerSection;
    std::unique_ptr<MidiPage> midiPage;
    std::unique_ptr<HotkeyPage> hotkeyPage;
    HoverTooltips tooltips { *this, 333 };
    juce::Image logoImage;
    std::array<juce::Image, 3> deviceImages;
    KorvelLogo korvelLogo;
    ProdLogo prodLogo;
    std::array<std::unique_ptr<MappableButton>, buttonCount> buttons;

private:
    void installViewHooks();
    // The picture, product choice and mode buttons for the model at index i.
    void showModelAndMode(int i);

    // What the last full refresh showed.
    struct Refreshed
    {
        juce::ValueTree root;
        int productId = 0, mode = 0;
        bool chinese = false;
    };
    std::optional<Refreshed> refreshed;
    void handleKey(const juce::KeyPress&);

    // The view's keys also while the focus is on the window itself (or on
    // nothing inside the view), as after a dialog has closed.
    struct WindowKeys : juce::KeyListener
    {
        explicit WindowKeys(MainComp& v) : view(v) {}
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override;
        MainComp& view;
    };
    WindowKeys windowKeys { *this };
    juce::Component::SafePointer<juce::Component> keyWindow;
    SizeRequests windowSizeRequests;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComp)
};

// Opens the main view's popup menu, when there is a main view.
void showMainCompMenu();

} // namespace NsVexlo
