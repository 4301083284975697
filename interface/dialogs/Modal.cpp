#include "interface/dialogs/Modal.h"

namespace NsVexlo
{
ModalSeam& modalSeam()
{
    static ModalSeam seam;
    return seam;
}

void showMessageBox(juce::MessageBoxIconType kind, const juce::String& title,
                    const juce::String& message, const juce::String& buttonText)
{
    if (auto& answer = modalSeam().messageBox)
    {
        answer(kind, title, message);
        return;
    }

    juce::AlertWindow::showMessageBox(kind, title, message, buttonText, nullptr);
}

} // namespace NsVexlo
