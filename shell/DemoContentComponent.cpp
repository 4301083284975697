#include "shell/DemoContentComponent.h"

#include "shell/DemoRegistry.h"
#include "shell/IntroScreen.h"

namespace
{
int recentringLayouts = 0; // message thread only
constexpr int kRecentringLayouts = 5;
} // namespace

//==============================================================================
DemoContent::DemoContent() = default;
DemoContent::~DemoContent() = default;

void DemoContent::resized()
{
    if (view != nullptr)
        view->setBounds(getLocalBounds());
}

void DemoContent::setView(std::unique_ptr<juce::Component> newView)
{
    view = std::move(newView);
    if (view != nullptr)
    {
        addAndMakeVisible(*view);
        resized();
    }
}

void DemoContent::showIntroScreen() { setView(createIntroScreen()); }

//==============================================================================
CodeContent::CodeContent() : editor(document, &tokeniser)
{
    addAndMakeVisible(editor);
    editor.setReadOnly(true);
    editor.setScrollbarThickness(8);
    lookAndFeelChanged();
}

CodeContent::~CodeContent() = default;

void CodeContent::lookAndFeelChanged()
{
    auto* v4 = dynamic_cast<juce::LookAndFeel_V4*>(&juce::Desktop::getInstance().getDefaultLookAndFeel());
    const bool dark = v4 != nullptr && v4->getCurrentColourScheme() != juce::LookAndFeel_V4::getLightColourScheme();
    editor.setColourScheme(dark ? darkCodeEditorScheme() : lightCodeEditorScheme());
}

void CodeContent::resized() { editor.setBounds(getLocalBounds()); }

void CodeContent::showText(const juce::String& text)
{
    document.replaceAllContent(text);
    editor.scrollToLine(0);
}

void CodeContent::showWelcomeText()
{
    document.replaceAllContent(juce::String("\n/") + juce::String::repeatedString("*", 79) + "\n"
                               + juce::String::repeatedString(" ", 10)
                               + "Select one of the Tessels from the side panel on the left to see\n"
                               + juce::String::repeatedString(" ", 12)
                               + "its notes here and an instance running in the first tab!\n"
                               + juce::String::repeatedString("*", 79) + "/\n");
}

//==============================================================================
juce::String stripMetadataHeader(const juce::String& text)
{
    auto lines = juce::StringArray::fromLines(text);
    const int marker = lines.indexOf(" END_JUCE_PIP_METADATA");
    if (marker < 0)
        return text;
    lines.removeRange(0, marker + 3);
    return lines.joinIntoString("\n");
}

//==============================================================================
DemoContentComponent::DemoContentComponent(MainComponent&, std::function<void(bool)> callback)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), heavyweightCallback(std::move(callback))
{
    demoContent = std::make_unique<DemoContent>();
    addTab(" ", juce::Colours::transparentBlack, demoContent.get(), false);
    setTabBarDepth(0);
    // With no bar the framework's outline would still take a pixel from every
    // side of the view, and a window that follows its view would shrink at
    // every layout.
    setOutline(0);
    lookAndFeelChanged();
}

DemoContentComponent::~DemoContentComponent()
{
    // The tab refers to the holder; let the tabs go before the holder does.
    clearTabs();
}

void DemoContentComponent::mouseDown(const juce::MouseEvent& e) { juce::Component::mouseDown(e); }

void DemoContentComponent::lookAndFeelChanged()
{
    juce::TabbedComponent::lookAndFeelChanged();
    const auto background = findColour(juce::ResizableWindow::backgroundColourId);
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour(i, background);
}

void DemoContentComponent::resized()
{
    juce::TabbedComponent::resized();
    if (tabBarIndent > 0)
        getTabbedButtonBar().setBounds(getTabbedButtonBar().getBounds().withTrimmedLeft(tabBarIndent));

    if (recentringLayouts < kRecentringLayouts)
    {
        ++recentringLayouts;
        if (auto* top = getTopLevelComponent(); top != this)
            top->centreWithSize(top->getWidth(), top->getHeight());
    }
}

CodeContent& DemoContentComponent::getCodeContent()
{
    if (codeContent == nullptr)
        codeContent = std::make_unique<CodeContent>();
    return *codeContent;
}

void DemoContentComponent::resetRecentringCount() { recentringLayouts = 0; }

bool DemoContentComponent::setProductView(std::unique_ptr<juce::Component> view)
{
    demoContent->setView(std::move(view));
    return true;
}

void DemoContentComponent::showEntry(const juce::String& category, int index)
{
    if (category == currentCategory && index == currentEntryIndex)
        return;

    const auto entry = findOrAddCategory(category).entries[index];
    getCodeContent().showText(stripMetadataHeader(entry.file.loadFileAsString()));
    demoContent->setView(entry.create != nullptr ? entry.create() : nullptr);
    if (heavyweightCallback != nullptr)
        heavyweightCallback(entry.isHeavyweight);
    selectFirstTabIfLastSelected();
    currentCategory = category;
    currentEntryIndex = index;
}

void DemoContentComponent::showIntroScreen()
{
    demoContent->showIntroScreen();
    getCodeContent().showWelcomeText();
    if (heavyweightCallback != nullptr)
        heavyweightCallback(false);
    selectFirstTabIfLastSelected();
    resized();
    currentCategory = {};
    currentEntryIndex = -1;
}

void DemoContentComponent::clearView()
{
    demoContent->setView(nullptr);
    if (heavyweightCallback != nullptr)
        heavyweightCallback(false);
}

bool DemoContentComponent::isIntroScreenShown() const
{
    return isIntroScreen(demoContent->getView()) && getCurrentTabIndex() == 0;
}

void DemoContentComponent::selectFirstTabIfLastSelected()
{
    if (getCurrentTabIndex() == getNumTabs() - 1)
        setCurrentTabIndex(0, true);
}
