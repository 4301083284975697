/*
 * Builds the File and Setting menus, passes a chosen item to its handler and replaces the bar's
 * model when asked. A replaced model may still have a menu on screen or an item running, so the
 * bar takes ownership of it and destroys it only once both have ended. gMenuOpen is shared with
 * other code and follows the presses, releases and choices made here.
 */
#include "interface/menus/MenuBar.h"

#include "device/Constants.h"
#include "device/DeviceState.h"
#include "interface/look/Language.h"

#include <algorithm>
#include <utility>

namespace NsVexlo
{
namespace
{
// Calls use(c) for each window on the screen drawn with the given look, until
// it returns false.
template <typename Use>
void forEachWindowDrawnWith(const juce::LookAndFeel& look, Use&& use)
{
    // The look is compared by address, so windows using another model's look are left alone.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent(i); c != nullptr && &c->getLookAndFeel() == &look)
            if (! use(*c))
                return;
}
} // namespace

MyMenuBarModel::MyMenuBarModel() = default;

MyMenuBarModel::~MyMenuBarModel()
{
    // Whatever still draws with this look falls back to the default one.
    forEachWindowDrawnWith(lookAndFeel, [](juce::Component& c) {
        c.setLookAndFeel(nullptr);
        return true;
    });
}

bool MyMenuBarModel::isShowingSomething() const
{
    bool showing = false;
    forEachWindowDrawnWith(lookAndFeel, [&](juce::Component&) {
        showing = true;
        return false;
    });
    return showing;
}

juce::StringArray MyMenuBarModel::getMenuBarNames() { return { TRANS("File"), TRANS("Setting") }; }

// Texts are translated each time a menu is built, so an opened menu follows the current language.
// The two language names are fixed, and the tick follows the table really installed, not the one
// last asked for.
juce::PopupMenu MyMenuBarModel::getMenuForIndex(int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    if (topLevelMenuIndex == 1)
    {
        juce::PopupMenu language;
        language.addItem(kEnglishItem, "English", true, ! gChineseUi);
        language.addItem(kChineseItem, juce::String::fromUTF8(u8"\u4e2d\u6587"), true, gChineseUi);
        juce::PopupMenu reset;
        reset.addItem(kResetJinglesItem, TRANS("Reset jingles to factory default"), true, false);
        menu.addSubMenu(TRANS("Language"), language, true);
        menu.addSubMenu(TRANS("Reset"), reset, true);
    }
    else
    {
        menu.addItem(kSaveProjectItem, TRANS("Save project as") + gMsgSuffix, true, false);
        menu.addItem(kLoadProjectItem, TRANS("Load project") + gMsgSuffix, true, false);
        menu.addSeparator();
        menu.addItem(kAboutItem, TRANS("About") + " " + kProductName + gMsgSuffix, true, false);
        menu.addItem(kCheckForUpdateItem, TRANS("Check for update") + gMsgSuffix, true, false);
        menu.addSeparator();
        // Only a label: the main window owns the key.
        menu.addItem(kQuitItem, TRANS("Quit") + " (Ctrl+Q)", true, false);
    }
    // This ties the open menu's window to this model, which is how isShowingSomething finds it.
    menu.setLookAndFeel(&lookAndFeel);
    return menu;
}

void MyMenuBarModel::menuItemSelected(int menuItemID, int topLevelMenuIndex)
{
    // Cleared before the item runs, so that its action does not take the menu just closed for an
    // open one.
    gMenuOpen = false;
    // The model may be renewed while its item runs; the bar keeps it until then.
    const juce::ScopedValueSetter<int> running(itemsRunning, itemsRunning + 1);
    // The index must match the order of getMenuBarNames: 0 is File, 1 is Setting.
    if (topLevelMenuIndex == 0)
        fileItem(menuItemID);
    else if (topLevelMenuIndex == 1)
        settingItem(menuItemID);
}

//==============================================================================
MyMenuBarComponent::MyMenuBarComponent()
    : juce::MenuBarComponent(nullptr)
{
}

MyMenuBarComponent::~MyMenuBarComponent() = default;

void MyMenuBarComponent::mouseDown(const juce::MouseEvent& e)
{
    gMenuOpen = false;
    juce::MenuBarComponent::mouseDown(e);
}

void MyMenuBarComponent::mouseUp(const juce::MouseEvent& e)
{
    gMenuOpen = true;
    juce::MenuBarComponent::mouseUp(e);
}

void MyMenuBarComponent::retire(std::unique_ptr<MyMenuBarModel> oldModel)
{
    if (oldModel == nullptr)
        return;
    // The bar must already have another model, because the old one can be destroyed before this
    // call returns.
    jassert(getModel() != oldModel.get());
    retired.push_back(std::move(oldModel));
    destroyIdleRetired();
    // A model still in use is looked at again every 100 ms until the list is empty.
    if (! retired.empty())
        retryTimer.startTimer(100);
}

void MyMenuBarComponent::RetryTimer::timerCallback()
{
    bar.destroyIdleRetired();
    if (bar.retired.empty())
        stopTimer();
}

void MyMenuBarComponent::destroyIdleRetired()
{
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [](const std::unique_ptr<MyMenuBarModel>& m) {
                                     // Both must be over: a running item would return into a
                                     // destroyed model, and an open menu would lose the look it
                                     // draws with.
                                     return ! m->isCarryingOutItem() && ! m->isShowingSomething();
                                 }),
                  retired.end());
}

void renewMenuModel(MyMenuBarComponent& bar, std::unique_ptr<MyMenuBarModel>& model)
{
    auto fresh = std::make_unique<MyMenuBarModel>();
    // The new model is attached before the old one is handed over, as retire requires. Moving the
    // pointer afterwards leaves the object where it is, so the bar's pointer stays valid, and a
    // null old model is simply ignored.
    bar.setModel(fresh.get());
    bar.retire(std::exchange(model, std::move(fresh)));
}

} // namespace NsVexlo
