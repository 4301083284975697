/*
 * Sends each message either to an installed observer or to a blocking alert window. The observer
 * sits in a function-local static that showMessageBox() and setMessageBoxObserver() both reach
 * through observerSlot().
 */
#include "interface/MessageBox.h"

namespace NsVexlo
{
namespace
{
MessageBoxObserver& observerSlot()
{
    static MessageBoxObserver observer;
    return observer;
}
} // namespace

void showMessageBox(juce::MessageBoxIconType kind, const juce::String& title,
                    const juce::String& message, const juce::String& buttonText)
{
    if (auto& observer = observerSlot())
    {
        observer(message);
        return;
    }

    juce::AlertWindow::showMessageBox(kind, title, message, buttonText, nullptr);
}

void setMessageBoxObserver(MessageBoxObserver observer)
{
    observerSlot() = std::move(observer);
}

} // namespace NsVexlo
