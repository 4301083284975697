// Asks the X server whether the window manager holds a window's size, rewrites its size hints, and
// stops the same size request from going out twice in a row. Off Linux and BSD the first check
// rests on the peer's full-screen flag alone and the hint update does nothing. The define must
// precede the include, since the JUCE header reads it to decide whether to bring in the X11 types
// used below.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "interface/view/WindowManagerState.h"

#include <algorithm>

namespace NsVexlo
{
bool isSizeHeldByWindowManager(const juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    if (peer == nullptr)
        return false;
    if (peer->isFullScreen())
        return true;
#if JUCE_LINUX || JUCE_BSD
    auto* xws = juce::XWindowSystem::getInstanceWithoutCreating();
    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle());
    if (xws == nullptr || xws->getDisplay() == nullptr || window == 0)
        return false;

    auto* display = xws->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    using juce::XWindowSystemUtilities::Atoms;
    // None means no client has ever made this atom, so no window can carry the property.
    const auto state = Atoms::getIfExists(display, "_NET_WM_STATE");
    if (state == None)
        return false;
    const Atom held[] = { Atoms::getIfExists(display, "_NET_WM_STATE_MAXIMIZED_VERT"),
                          Atoms::getIfExists(display, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                          Atoms::getIfExists(display, "_NET_WM_STATE_FULLSCREEN") };

    juce::XWindowSystemUtilities::GetXProperty prop(display, window, state, 0, 64, false, XA_ATOM);
    if (! prop.success || prop.actualType != XA_ATOM || prop.actualFormat != 32)
        return false;
    // Xlib delivers 32-bit items as an array of long, even where long has 64 bits.
    const auto* atoms = reinterpret_cast<const long*>(prop.data);
    return std::any_of(atoms, atoms + prop.numItems, [&](long a) {
        // An unknown entry in held is None too, so None must not count as a match.
        return a != None && std::find(std::begin(held), std::end(held), static_cast<Atom>(a)) != std::end(held);
    });
#else
    return false;
#endif
}

void refreshWindowSizeHints(const juce::Component& topLevel)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = topLevel.getPeer();
    auto* xws = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || xws == nullptr || xws->getDisplay() == nullptr || peer->getNativeHandle() == nullptr)
        return;
    xws->updateConstraints((::Window) reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
#else
    juce::ignoreUnused(topLevel);
#endif
}

bool SizeRequests::mayAsk(juce::Point<int> from, juce::Point<int> to)
{
    // Only the latest pair is kept: 800x600 to 1000x700 is refused when repeated at once, but
    // allowed again after a different request.
    if (from == lastFrom && to == lastTo)
        return false;
    lastFrom = from;
    lastTo = to;
    return true;
}
} // namespace NsVexlo
