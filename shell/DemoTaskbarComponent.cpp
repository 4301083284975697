#include "shell/DemoTaskbarComponent.h"

#include "device/AssetLocation.h"
#include "shell/MainComponent.h"

namespace
{
constexpr int kMenuDelayMs = 50;
} // namespace

DemoTaskbarComponent::DemoTaskbarComponent(MainComponent* main) : mainComponent(main)
{
    auto colour = loadAssetImage("icon/Korvel-big256.png", false);
    auto templ = loadAssetImage("icon/Korvel-big256-template.png", false);
    if (! colour.isValid())
        colour = fallbackIcon();
    // The framework maps the icon's window itself; as a temporary window the
    // window manager leaves it alone, so the tray can take it even when the
    // window manager is quicker.
    addToDesktop(juce::ComponentPeer::windowIsTemporary);
    setIconImage(colour, templ);
    setIconTooltip("Vexlo");
}

DemoTaskbarComponent::~DemoTaskbarComponent() { stopTimer(); }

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
                window->setVisible(false);
            break;
        case quitItem:
            if (auto* app = juce::JUCEApplication::getInstance())
                app->systemRequestedQuit();
            break;
        default:
            break;
    }
}
