/*
 * Runs the program's message boxes, questions, file choosers, text prompts and dialogs. The
 * functions that show something first look at their entry in the shared ModalSeam: a filled entry
 * answers at once and no window appears, an empty one leads to the JUCE window. chooseFileToSave
 * adds a second step, passing an existing file on to askQuestion, which consults its own entry.
 * The JUCE windows belong on the message thread, and apart from the async box they hold the caller
 * until closed.
 */
#include "interface/dialogs/Modal.h"

namespace NsVexlo
{
ModalSeam& modalSeam()
{
    // Built at the first call and shared by all callers, so an entry stays in force until it is
    // replaced or cleared.
    static ModalSeam seam;
    return seam;
}

void showMessageBox(juce::MessageBoxIconType kind, const juce::String& title,
                    const juce::String& message, const juce::String& buttonText)
{
    // Bound by reference, so the stored function is tested and called in place without a copy.
    if (auto& answer = modalSeam().messageBox)
    {
        answer(kind, title, message);
        return;
    }

    juce::AlertWindow::showMessageBox(kind, title, message, buttonText, nullptr);
}

void showMessageBox(juce::MessageBoxIconType kind, const juce::String& title,
                    const juce::String& message, const juce::String& buttonText, juce::LookAndFeel& look)
{
    if (auto& answer = modalSeam().messageBox)
    {
        // The seam gets neither the button text nor the look; an answer cannot tell the two
        // overloads apart.
        answer(kind, title, message);
        return;
    }

    juce::AlertWindow window(title, message, kind);
    // The window only points to the look, which must outlive the modal loop below.
    window.setLookAndFeel(&look);
    window.addButton(buttonText.isEmpty() ? TRANS("OK") : buttonText, 1);
    window.runModalLoop();
}

void showMessageBoxAsync(juce::MessageBoxIconType kind, const juce::String& title, const juce::String& message)
{
    if (auto& answer = modalSeam().messageBox)
    {
        answer(kind, title, message);
        return;
    }

    juce::AlertWindow::showMessageBoxAsync(kind, title, message);
}

bool askQuestion(const juce::String& title, const juce::String& message, const juce::String& okText,
                 const juce::String& cancelText)
{
    if (auto& answer = modalSeam().question)
        return answer(title, message, okText, cancelText);

    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, title, message,
                                              okText, cancelText, nullptr, nullptr);
}

juce::File chooseFileToOpen(const FileRequest& request)
{
    if (auto& answer = modalSeam().fileToOpen)
        return answer(request);

    juce::FileChooser chooser(request.title, request.initial, request.patterns, true);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

juce::File chooseFileToSave(const FileRequest& request)
{
    juce::File chosen;
    if (auto& answer = modalSeam().fileToSave)
    {
        chosen = answer(request);
    }
    else
    {
        // The framework's own overwrite box would bypass the seam; ours asks below.
        juce::FileChooser chooser(request.title, request.initial, request.patterns, true);
        // False switches off the chooser's own overwrite warning, so the user is asked once, by
        // askQuestion.
        if (chooser.browseForFileToSave(false))
            chosen = chooser.getResult();
    }

    // A cancelled choice and a new file name both leave here without a question. A file supplied
    // by the seam takes the same path as one from the chooser.
    if (chosen == juce::File() || ! chosen.exists())
        return chosen;

    // The name replaces FLNM after translation, so a translated sentence can put it where its
    // grammar needs it.
    const auto replace = askQuestion(TRANS("File already exists"),
                                     TRANS("There's already a file called: FLNM")
                                             .replace("FLNM", chosen.getFullPathName())
                                         + "\n\n" + TRANS("Are you sure you want to overwrite it?"),
                                     TRANS("Overwrite"), TRANS("Cancel"));
    return replace ? chosen : juce::File();
}

std::optional<juce::String> enterText(const juce::String& title, const juce::String& message,
                                      const juce::String& initialText)
{
    if (auto& answer = modalSeam().textEntry)
        return answer(title, message, initialText);

    juce::AlertWindow window(title, message, juce::MessageBoxIconType::NoIcon);
    window.addTextEditor("text", initialText);
    window.addButton(TRANS("OK"), 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton(TRANS("Cancel"), 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // Return gives 1 and Escape 0. Cancelling yields nullopt, which callers can tell from an empty
    // text confirmed with OK.
    if (window.runModalLoop() != 1)
        return std::nullopt;
    return window.getTextEditorContents("text");
}

std::optional<juce::String> enterText(const juce::String& title, const juce::String& message,
                                      const juce::String& initialText, juce::LookAndFeel& look,
                                      const juce::Font& font)
{
    if (auto& answer = modalSeam().textEntry)
        return answer(title, message, initialText);

    juce::AlertWindow window(title, message, juce::MessageBoxIconType::NoIcon);
    window.setLookAndFeel(&look);
    window.addTextEditor("text", initialText);
    if (auto* editor = window.getTextEditor("text"))
        editor->applyFontToAllText(font);
    window.addButton(TRANS("OK"), 1);
    window.addButton(TRANS("Cancel"), 2);
    const int result = window.runModalLoop();
    // Detaches the caller's look before the window is destroyed. The text is read afterwards from
    // the editor, which the window still holds.
    window.setLookAndFeel(nullptr);
    if (result != 1)
        return std::nullopt;
    return window.getTextEditorContents("text");
}

int runDialog(juce::Component& content, const juce::String& title)
{
    if (auto& answer = modalSeam().dialog)
        return answer(content, title);

    juce::DialogWindow::LaunchOptions options;
    // Non-owned, so the caller keeps the component and can read its state after the run.
    options.content.setNonOwned(&content);
    options.dialogTitle = title;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    return options.runModal();
}

} // namespace NsVexlo
