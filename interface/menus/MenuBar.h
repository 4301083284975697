#pragma once

#include "interface/look/TesselLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace NsVexlo
{
// Item ids of the two menus (reported with the top-level index 0 or 1).
enum FileMenuItem
{
    kSaveProjectItem = 1,
    kLoadProjectItem = 2,
    kAboutItem = 3,
    kCheckForUpdateItem = 4,
    kQuitItem = 5,
};

enum SettingMenuItem
{
    kEnglishItem = 1,
    kChineseItem = 2,
    kResetJinglesItem = 8,
};

// The "File" and "Setting" menus, built afresh every time one opens, so that
// their texts follow the current language. The bar takes the menu names when
// a model is attached: a language change shows by attaching a new model.
class MyMenuBarModel : public juce::MenuBarModel
{
public:
    MyMenuBarModel();
    ~MyMenuBarModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;

    // True while one of its items is being carried out.
    bool isCarryingOutItem() const { return itemsRunning > 0; }
    // True while a menu or box drawn with its look is on the screen.
    bool isShowingSomething() const;

    // The look of its menus and of the About box.
    TesselLookAndFeel lookAndFeel;

private:
    void fileItem(int id);
    void settingItem(int id);

    int itemsRunning = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE(MyMenuBarModel)
    JUCE_DECLARE_NON_COPYABLE(MyMenuBarModel)
};

// The menu bar; tells gMenuOpen whether one of its menus may be open: a press
// on the bar clears it, the release sets it.
class MyMenuBarComponent : public juce::MenuBarComponent
{
public:
    MyMenuBarComponent();
    ~MyMenuBarComponent() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // Takes a model that this bar no longer shows and destroys it as soon as
    // no menu or box drawn with it is showing and none of its items runs.
    void retire(std::unique_ptr<MyMenuBarModel> oldModel);
    size_t retiredCount() const { return retired.size(); }

private:
    void destroyIdleRetired();

    struct RetryTimer : juce::Timer
    {
        explicit RetryTimer(MyMenuBarComponent& b) : bar(b) {}
        void timerCallback() override;
        MyMenuBarComponent& bar;
    };

    std::vector<std::unique_ptr<MyMenuBarModel>> retired;
    RetryTimer retryTimer { *this };
};

// Attaches a new model to the bar and puts it in the owner's pointer; the old
// model goes to the bar, which destroys it once nothing of it is in use.
void renewMenuModel(MyMenuBarComponent& bar, std::unique_ptr<MyMenuBarModel>& model);

} // namespace NsVexlo
