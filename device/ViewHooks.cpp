/*
 * Keeps the single hook table, created empty on first use.
 */
#include "device/ViewHooks.h"

namespace NsVexlo
{
ViewHooks& viewHooks()
{
    static ViewHooks hooks;
    return hooks;
}

} // namespace NsVexlo
