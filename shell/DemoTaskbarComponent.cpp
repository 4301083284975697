#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "shell/DemoTaskbarComponent.h"

#include "device/AssetLocation.h"
#include "shell/MainComponent.h"

namespace
{
constexpr int kMenuDelayMs = 50;
constexpr int kDefaultIconSide = 22;

#if JUCE_LINUX || JUCE_BSD
::Display* xDisplay()
{
    auto* xws = juce::XWindowSystem::getInstanceWithoutCreating();
    return xws != nullptr ? xws->getDisplay() : nullptr;
}
#endif

void flushDisplay()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* display = xDisplay())
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        juce::X11Symbols::getInstance()->xFlush(display);
    }
#endif
}

// The side of the icon in the tray: what the tray announces on its selection
// owner, else 22; 0 with no tray, which then never takes the icon and whose
// window is best left at the framework's 1 x 1 in the screen's corner.
int iconSide()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = xDisplay();
    if (display == nullptr)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x = juce::X11Symbols::getInstance();
    using juce::XWindowSystemUtilities::Atoms;
    const auto screen = x->xDefaultScreen(display);
    const auto selection = Atoms::getCreating(display, ("_NET_SYSTEM_TRAY_S" + juce::String(screen)).toRawUTF8());
    const auto owner = x->xGetSelectionOwner(display, selection);
    if (owner == None)
        return 0;
    const auto sizeAtom = Atoms::getIfExists(display, "_NET_SYSTEM_TRAY_ICON_SIZE");
    if (sizeAtom != None)
    {
        juce::XWindowSystemUtilities::GetXProperty prop(display, owner, sizeAtom, 0, 1, false, XA_CARDINAL);
        if (prop.success && prop.actualType == XA_CARDINAL && prop.actualFormat == 32 && prop.numItems >= 1)
        {
            const auto announced = *reinterpret_cast<const long*>(prop.data);
            if (announced >= 8 && announced <= 512)
                return static_cast<int>(announced);
        }
    }
#endif
    return kDefaultIconSide;
}
} // namespace

DemoTaskbarComponent::DemoTaskbarComponent(MainComponent* main) : mainComponent(main), side(iconSide())
{
    auto colour = loadAssetImage("icon/Korvel-big256.png", false);
    auto templ = loadAssetImage("icon/Korvel-big256-template.png", false);
    if (! colour.isValid())
        colour = fallbackIcon();
    // The framework maps the icon's window itself; as a temporary window the
    // window manager leaves it alone, so the tray can take it even when the
    // window manager is quicker. The window takes its size from the
    // component, which nothing resizes after this.
    if (side > 0)
        setSize(side, side);
    addToDesktop(juce::ComponentPeer::windowIsTemporary);
    // The framework's first paint of a window writes its size hints again.
    // Done before the tray sees the window, the tray reads only hints of the
    // icon's size: a tray that meets a 1 x 1 icon on the way may keep its
    // own window at that size.
    if (auto* peer = getPeer())
    {
        peer->repaint(getLocalBounds());
        peer->performAnyPendingRepaintsNow();
    }
    holdSizeHints();
    setIconImage(colour, templ);
    setIconTooltip("Vexlo");
    holdSizeHints();
}

DemoTaskbarComponent::~DemoTaskbarComponent() { stopTimer(); }

// A tray built on GtkSocket sizes the icon from its size hints (minimum,
// else base size, else 1 x 1). The framework writes hints with neither at
// every change of bounds and at the window's first paint, so they are put
// back after each of these.
void DemoTaskbarComponent::holdSizeHints()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = xDisplay();
    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint>(getWindowHandle());
    if (display == nullptr || window == 0 || side <= 0)
        return;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x = juce::X11Symbols::getInstance();
    {
        // Hints already right are not written again: each write makes the
        // tray lay out its icons anew.
        juce::XWindowSystemUtilities::GetXProperty prop(display, window, XA_WM_NORMAL_HINTS, 0, 18, false,
                                                        XA_WM_SIZE_HINTS);
        if (prop.success && prop.actualFormat == 32 && prop.numItems >= 18)
        {
            const auto* v = reinterpret_cast<const long*>(prop.data);
            if ((v[0] & (PMinSize | PBaseSize)) == (PMinSize | PBaseSize) && v[5] == side && v[6] == side
                && v[15] == side && v[16] == side)
                return;
        }
    }
    if (auto* hints = x->xAllocSizeHints())
    {
        hints->flags = PSize | PMinSize | PBaseSize;
        hints->width = hints->min_width = hints->base_width = side;
        hints->height = hints->min_height = hints->base_height = side;
        x->xSetWMNormalHints(display, window, hints);
        x->xFree(hints);
        x->xFlush(display);
    }
#endif
}

void DemoTaskbarComponent::paint(juce::Graphics& g)
{
    juce::SystemTrayIconComponent::paint(g);
    holdSizeHints();
}

// The framework maps the icon's window right after asking the tray to take
// it, mostly before the tray has. A GtkSocket then sees its own unmapping of
// the window, before moving it in, as the window's, takes the icon for hidden
// and asks no size for it (1 x 1). The embedding's info, written again once
// the window is inside the tray, tells the tray the icon is shown.
void DemoTaskbarComponent::announceShownInsideTray()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = xDisplay();
    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint>(getWindowHandle());
    if (display == nullptr || window == 0)
        return;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x = juce::X11Symbols::getInstance();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (x->xQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return;
    if (children != nullptr)
        x->xFree(children);
    if (parent == 0 || parent == root || parent == trayParent)
        return;
    trayParent = parent;
    const auto infoAtom = juce::XWindowSystemUtilities::Atoms::getCreating(display, "_XEMBED_INFO");
    const long info[] = { 0, 1 /* mapped */ };
    x->xChangeProperty(display, window, infoAtom, infoAtom, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(info), 2);
    x->xFlush(display);
#endif
}

// Moving into the tray reaches the component as a move or a resize.
void DemoTaskbarComponent::resized()
{
    announceShownInsideTray();
    holdSizeHints();
}

void DemoTaskbarComponent::moved()
{
    announceShownInsideTray();
    holdSizeHints();
}

juce::Image DemoTaskbarComponent::fallbackIcon()
{
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    juce::Graphics g(image);
    g.setColour(juce::Colour(0xFF484848));
    g.fillRoundedRectangle(2.0f, 2.0f, 60.0f, 60.0f, 12.0f);
    g.setColour(juce::Colour(0xFF87CEEB));
    g.setFont(juce::Font(44.0f, juce::Font::bold));
    g.drawText("V", image.getBounds(), juce::Justification::centred);
    return image;
}

void DemoTaskbarComponent::mouseDown(const juce::MouseEvent&)
{
    juce::Process::makeForegroundProcess();
    startTimer(kMenuDelayMs);
}

juce::PopupMenu DemoTaskbarComponent::createMenu()
{
    juce::PopupMenu menu;
    menu.addItem(showItem, "Show");
    menu.addItem(hideItem, "Hide");
    menu.addItem(quitItem, "Quit");
    return menu;
}

void DemoTaskbarComponent::timerCallback()
{
    stopTimer();
    createMenu().showMenuAsync(juce::PopupMenu::Options(),
                               juce::ModalCallbackFunction::forComponent(handleMenuResult, this));
}

void DemoTaskbarComponent::handleMenuResult(int result, DemoTaskbarComponent* tray)
{
    auto* window = tray != nullptr && tray->mainComponent != nullptr ? tray->mainComponent->getParentComponent()
                                                                      : nullptr;
    switch (result)
    {
        case showItem:
            // Mapped first, as for a second start: the front request flushes the map.
            if (window != nullptr)
            {
                window->setVisible(true);
                window->toFront(true);
            }
            break;
        case hideItem:
            if (window != nullptr)
            {
                window->setVisible(false);
                // The framework leaves the unmap in Xlib's buffer; picked with the
                // mouse, no later X request sends it until some timer talks to the
                // server, seconds later.
                flushDisplay();
            }
            break;
        case quitItem:
            if (auto* app = juce::JUCEApplication::getInstance())
                app->systemRequestedQuit();
            break;
        default:
            break;
    }
}
