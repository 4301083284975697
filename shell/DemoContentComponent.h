#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

class MainComponent;

// Holds the one view shown in the content area.
class DemoContent : public juce::Component
{
public:
    DemoContent();
    ~DemoContent() override;

    void resized() override;

    // Takes ownership; the previous view is deleted. Null leaves it empty.
    void setView(std::unique_ptr<juce::Component> newView);
    juce::Component* getView() const { return view.get(); }
    void showIntroScreen();

private:
    std::unique_ptr<juce::Component> view;
};

// A read-only, syntax-coloured view of an entry's file.
class CodeContent : public juce::Component
{
public:
    CodeContent();
    ~CodeContent() override;

    void lookAndFeelChanged() override;
    void resized() override;

    void showWelcomeText();
    void showText(const juce::String& text);

    juce::CodeDocument document;
    juce::CPlusPlusCodeTokeniser tokeniser;
    juce::CodeEditorComponent editor;
};

// The content area: one tab with no visible bar, showing the product view,
// a registered view or the intro screen.
class DemoContentComponent : public juce::TabbedComponent
{
public:
    DemoContentComponent(MainComponent& owner, std::function<void(bool)> heavyweightCallback);
    ~DemoContentComponent() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void resized() override;

    bool setProductView(std::unique_ptr<juce::Component> view);
    void showEntry(const juce::String& category, int index);
    void showIntroScreen();
    void clearView();
    bool isIntroScreenShown() const;
    void selectFirstTabIfLastSelected();
    void setTabBarIndent(int pixels) { tabBarIndent = pixels; }

    juce::Component* getView() const { return demoContent->getView(); }
    // Made when first asked for: its editor measures a monospaced face, which
    // makes the framework scan every installed font, and it is never part of
    // the first frame.
    CodeContent& getCodeContent();
    const juce::String& getCurrentCategory() const { return currentCategory; }
    int getCurrentEntryIndex() const { return currentEntryIndex; }

    // The window follows its content for its first layouts only.
    static void resetRecentringCount();

private:
    std::function<void(bool)> heavyweightCallback;
    std::unique_ptr<DemoContent> demoContent;
    std::unique_ptr<CodeContent> codeContent;
    juce::String currentCategory;
    int currentEntryIndex = -1;
    int tabBarIndent = 0;
};

// The text with the metadata block cut off: the marker line, what precedes it
// and the two lines after it. Unchanged when there is no marker line.
juce::String stripMetadataHeader(const juce::String& text);
