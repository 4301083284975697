#pragma once

namespace NsVexlo
{
// What the menus, the device dialog and the pages need from the main view.
// The main view implements it and registers itself for its whole life; while
// none is registered, the actions skip the parts that reach the view.
class MainViewLinks
{
public:
    virtual ~MainViewLinks() = default;

    // Binds the mixer section's controls to a slot (1..3) and mode (1..5) of
    // the state tree.
    virtual void bindControlsToState(int slot, int mode, bool repaint) = 0;

    // Shows the state tree's card, mode and language again; with renew, the
    // menu model is renewed (unless a menu may be open) and the view repainted.
    virtual void updateDeviceView(bool renew) = 0;

    // Gives the menu bar a new model (see renewMenuModel).
    virtual void renewMenuModel() = 0;

    virtual void repaintView() = 0;
};

// The registered main view, or null.
MainViewLinks* mainViewLinks();
void setMainViewLinks(MainViewLinks* view);

} // namespace NsVexlo
