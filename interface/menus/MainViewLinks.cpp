/*
 * Keeps a plain pointer to the registered view without owning it.
 */
#include "interface/menus/MainViewLinks.h"

namespace NsVexlo
{
namespace
{
MainViewLinks* registered = nullptr;
}

MainViewLinks* mainViewLinks() { return registered; }
void setMainViewLinks(MainViewLinks* view) { registered = view; }

} // namespace NsVexlo
