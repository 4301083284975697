/*
 * Pictures the menu bar, its menus, the About box with the menu's look, the device dialog and two
 * settings pages. Popup menus go through shownMenu(), which opens the real window, copies it into
 * an image and closes it, so the result no longer depends on the menu or its model. The other
 * scenes return live components.
 */
#include "RenderScenes.h"

#include "device/Constants.h"
#include "device/DeviceState.h"
#include "interface/dialogs/DeviceSelect.h"
#include "interface/logos/AboutBox.h"
#include "interface/pages/HotkeyPage.h"
#include "interface/pages/MidiPage.h"
#include "support/ControlSupport.h"
#include "support/MainViewStandIn.h"
#include "support/SimulatedCard.h"

namespace vexlo::render
{
namespace
{
// A popup menu as its window draws it: shown, drawn at once, closed again.
std::unique_ptr<juce::Component> shownMenu(juce::PopupMenu menu, juce::LookAndFeel& look)
{
    // Only borrowed, so the look must last until the snapshot below is taken.
    menu.setLookAndFeel(&look);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({ 100, 100, 1, 1 }));
    juce::Image image;
    // Takes the last window listed. With none, the image stays null and the component gets size 0
    // x 0.
    if (const auto menus = test::shownMenuWindows(); ! menus.empty())
        image = menus.back()->createComponentSnapshot(menus.back()->getLocalBounds(), true, 1.0f);
    juce::PopupMenu::dismissAllActiveMenus();
    auto shown = std::make_unique<juce::ImageComponent>();
    shown->setImage(image);
    shown->setSize(image.getWidth(), image.getHeight());
    return shown;
}

// The index counts each item the iterator yields, separators included. Returns a copy, or an empty
// menu if the index is past the end or the item there has no submenu.
juce::PopupMenu subMenu(const juce::PopupMenu& menu, int index)
{
    juce::PopupMenu::MenuItemIterator items(menu);
    for (int i = 0; items.next(); ++i)
        if (i == index && items.getItem().subMenu != nullptr)
            return *items.getItem().subMenu;
    return {};
}

// A menu of the bar's model (sub: its submenu at that index, or -1).
std::unique_ptr<juce::Component> modelMenu(int topLevel, int sub)
{
    // A local model is enough: it outlives the call to shownMenu(), which returns only a picture.
    NsVexlo::MyMenuBarModel model;
    auto menu = model.getMenuForIndex(topLevel, {});
    return shownMenu(sub < 0 ? menu : subMenu(menu, sub), model.lookAndFeel);
}

// The File menu's About box, drawn with the menu model's look (the model,
// a base, outlives the box).
struct ModelHolder
{
    NsVexlo::MyMenuBarModel model;
};

// The model is a base listed first and not a member, because members are destroyed before the
// AlertWindow base, and the look would go with them.
class MenuAboutBox : private ModelHolder, public juce::AlertWindow
{
public:
    explicit MenuAboutBox(const NsVexlo::AboutText& about)
        : juce::AlertWindow(about.title, about.message, juce::MessageBoxIconType::NoIcon)
    {
        setLookAndFeel(&model.lookAndFeel);
        addButton(TRANS("OK"), 1);
    }
    ~MenuAboutBox() override { setLookAndFeel(nullptr); }
};

// The dialog's content on the dialog's default background, listing cards.
class DeviceDialogScene : public juce::Component
{
public:
    DeviceDialogScene()
    {
        // The simulated ports last only until the constructor ends, so the cards are plugged in
        // and the content is built within it.
        test::ScopedSimulatedCard ports;
        for (const char* name : { "Korvel Aurel", "Korvel Aurel 2", "Stage Aurel", "Korvel Brisa" })
            ports->plugIn(name);
        // Set before the content is built, and left at this value afterwards.
        NsVexlo::gWantedProductId = NsVexlo::kDefaultProductId;
        content = std::make_unique<NsVexlo::DeviceSelectComponent>("Stage Aurel");
        addAndMakeVisible(*content);
        // Comes last, because setSize calls resized(), which already uses content.
        setSize(content->getWidth(), content->getHeight());
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::lightgrey); }
    void resized() override { content->setBounds(getLocalBounds()); }

private:
    std::unique_ptr<NsVexlo::DeviceSelectComponent> content;
};
} // namespace

std::vector<RenderScene> menuScenes()
{
    // In modelMenu(1, 0) and modelMenu(1, 1) the second number picks the first and second item of
    // the same menu; -1 shows the menu itself.
    return {
        { "menubar", 300, 24, [] { return std::make_unique<test::MainViewStandIn>(); } },
        { "menu-file", 0, 0, [] { return modelMenu(0, -1); } },
        { "menu-setting", 0, 0, [] { return modelMenu(1, -1); } },
        { "menu-language", 0, 0, [] { return modelMenu(1, 0); } },
        { "menu-reset", 0, 0, [] { return modelMenu(1, 1); } },
        { "about-menu", 0, 0,
          [] {
              return std::make_unique<MenuAboutBox>(NsVexlo::makeAboutText(
                  NsVexlo::buildDate(), NsVexlo::buildTime(), NsVexlo::NoticeYears::buildYear));
          } },
        { "device-dialog", 0, 0, [] { return std::make_unique<DeviceDialogScene>(); } },
        { "hotkey-page", 400, 300, [] { return std::make_unique<NsVexlo::HotkeyPage>(); } },
        { "midi-page", 400, 400, [] { return std::make_unique<NsVexlo::MidiPage>(); } },
    };
}

} // namespace vexlo::render
