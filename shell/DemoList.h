#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DemoContentComponent;
class MainComponent;

// The side panel's list: the registry's categories, or the entries of the one
// that was opened, under a header row that leads back.
class DemoList : public juce::Component, public juce::ListBoxModel
{
public:
    class Header;

    explicit DemoList(DemoContentComponent& content);
    ~DemoList() override;

    void resized() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    int getNumRows() override;
    void selectedRowsChanged(int lastRowSelected) override;

    void openCategory(const juce::String& name);
    const juce::String& getSelectedCategory() const { return selectedCategory; }
    juce::ListBox& getListBox() { return list; }

    // The text of a row, empty beyond the list.
    juce::String rowText(int row) const;

private:
    juce::String selectedCategory;
    DemoContentComponent& content;
    juce::ListBox list;
};

class DemoList::Header : public juce::Component
{
public:
    explicit Header(DemoList& owner);
    ~Header() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

private:
    DemoList& owner;
};

// The side panel's title bar: title, "Home" and a hidden "Settings" button.
class SidePanelHeader : public juce::Component
{
public:
    explicit SidePanelHeader(MainComponent& owner);
    ~SidePanelHeader() override;

    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::ShapeButton& getHomeButton() { return homeButton; }
    juce::ShapeButton& getSettingsButton() { return settingsButton; }

private:
    MainComponent& owner;
    juce::Label titleLabel;
    juce::ShapeButton homeButton, settingsButton;
};
