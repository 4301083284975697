/*
 * Keeps the one shared hook table and passes user messages through it.
 */
#include "device/ViewHooks.h"

namespace NsVexlo
{
ViewHooks& viewHooks()
{
    static ViewHooks hooks;
    return hooks;
}

void tellUser(const juce::String& message)
{
    if (auto& show = viewHooks().showMessage)
        show({}, message);
}

} // namespace NsVexlo
