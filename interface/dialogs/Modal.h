#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace NsVexlo
{
// What a file chooser is asked for.
struct FileRequest
{
    juce::String title;
    juce::File initial;   // folder or file to start at
    juce::String patterns; // e.g. "*.vexlo"; empty for every file
};

// Every modal thing the view shows goes through here, so that a test can
// answer it instead of a person. An empty entry shows the real window.
struct ModalSeam
{
    std::function<void(juce::MessageBoxIconType kind, const juce::String& title, const juce::String& message)>
        messageBox;
    // Two-button question; true for the first (OK) button.
    std::function<bool(const juce::String& title, const juce::String& message, const juce::String& okText,
                       const juce::String& cancelText)>
        question;
    // The chosen file, or an empty File when the user cancelled.
    std::function<juce::File(const FileRequest&)> fileToOpen;
    std::function<juce::File(const FileRequest&)> fileToSave;
    // The entered text, or nothing when the user cancelled.
    std::function<std::optional<juce::String>(const juce::String& title, const juce::String& message,
                                              const juce::String& initialText)>
        textEntry;
    // A dialog holding the given component (not owned); the button index it
    // was closed with (0 when dismissed).
    std::function<int(juce::Component& content, const juce::String& title)> dialog;
};

ModalSeam& modalSeam();

// Shows a modal message box with no associated component and returns once the
// user has closed it. An empty button text gives the framework's "OK".
void showMessageBox(juce::MessageBoxIconType kind, const juce::String& title,
                    const juce::String& message, const juce::String& buttonText);
// The same, drawn with the given look-and-feel.
void showMessageBox(juce::MessageBoxIconType kind, const juce::String& title,
                    const juce::String& message, const juce::String& buttonText, juce::LookAndFeel& look);

// The same without waiting: returns at once and the box stays until closed.
// Through the seam it is answered at once like the others.
void showMessageBoxAsync(juce::MessageBoxIconType kind, const juce::String& title, const juce::String& message);

bool askQuestion(const juce::String& title, const juce::String& message, const juce::String& okText,
                 const juce::String& cancelText);

juce::File chooseFileToOpen(const FileRequest& request);

// Asks before a chosen file that exists is overwritten: an empty File unless
// the user chose a new file or agreed to replace the old one.
juce::File chooseFileToSave(const FileRequest& request);

std::optional<juce::String> enterText(const juce::String& title, const juce::String& message,
                                      const juce::String& initialText);
// The same, drawn with the given look and the text in the given font; no key
// stands for a button, so Return and Escape stay with the text.
std::optional<juce::String> enterText(const juce::String& title, const juce::String& message,
                                      const juce::String& initialText, juce::LookAndFeel& look,
                                      const juce::Font& font);

int runDialog(juce::Component& content, const juce::String& title);

} // namespace NsVexlo
