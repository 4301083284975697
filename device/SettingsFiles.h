#pragma once

#include <functional>

namespace NsVexlo
{
// How a settings-file load binds the product view's controls to the new tree
// (slot id, mode number, repaint). The mixer section installs it; without it
// a load binds nothing.
void setStateBinder(std::function<void(int slot, int mode, bool repaint)> binder);

} // namespace NsVexlo
