#include "shell/DemoList.h"

#include "shell/DemoContentComponent.h"
#include "shell/DemoRegistry.h"
#include "shell/MainComponent.h"

//==============================================================================
DemoList::DemoList(DemoContentComponent& c) : content(c)
{
    list.setModel(this);
    list.setRowHeight(40);
    addAndMakeVisible(list);
}

DemoList::~DemoList() { list.setModel(nullptr); }

void DemoList::resized() { list.setBounds(getLocalBounds()); }

int DemoList::getNumRows()
{
    if (selectedCategory.isEmpty())
        return demoCategoryList().size();
    return findOrAddCategory(selectedCategory).entries.size();
}

juce::String DemoList::rowText(int row) const
{
    if (selectedCategory.isEmpty())
    {
        const auto& categories = demoCategoryList();
        return juce::isPositiveAndBelow(row, categories.size()) ? categories.getReference(row).name : juce::String();
    }
    const auto& entries = findOrAddCategory(selectedCategory).entries;
    return juce::isPositiveAndBelow(row, entries.size()) ? entries.getReference(row).file.getFileName()
                                                         : juce::String();
}

void DemoList::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    juce::Rectangle<int> area(0, 0, width, height);
    const auto lineColour = findColour(juce::Label::textColourId).withAlpha(0.4f);
    g.setColour(lineColour);
    if (row == 0)
        g.fillRect(area.removeFromTop(2).reduced(7, 0));
    g.fillRect(area.removeFromBottom(2).reduced(7, 0));

    auto textColour = findColour(juce::Label::textColourId);
    if (selected)
    {
        g.setColour(findColour(juce::TextEditor::highlightColourId).withAlpha(0.4f));
        g.fillRect(area);
        textColour = findColour(juce::TextEditor::highlightedTextColourId);
    }

    g.setColour(textColour);
    g.drawFittedText(rowText(row), area, juce::Justification::centred, 1, 0.0f);
}

void DemoList::selectedRowsChanged(int lastRowSelected)
{
    if (lastRowSelected < 0)
        return;
    if (selectedCategory.isEmpty())
        openCategory(rowText(lastRowSelected));
    else
        content.showEntry(selectedCategory, lastRowSelected);
}

void DemoList::openCategory(const juce::String& name)
{
    selectedCategory = name;
    list.deselectAllRows();
    if (name.isNotEmpty())
        list.setHeaderComponent(std::make_unique<Header>(*this));
    list.updateContent();
}

//==============================================================================
DemoList::Header::Header(DemoList& o) : owner(o) { setSize(0, 30); }
DemoList::Header::~Header() = default;

void DemoList::Header::mouseDown(const juce::MouseEvent&) { owner.openCategory({}); }

void DemoList::Header::paint(juce::Graphics& g)
{
    g.setColour(findColour(juce::Label::textColourId));
    g.drawFittedText("<", getLocalBounds().reduced(20, 0), juce::Justification::centredLeft, 1);
}

//==============================================================================
namespace
{
juce::Path homeShape()
{
    juce::Path p;
    p.startNewSubPath(0.0f, 10.0f);
    p.lineTo(10.0f, 0.0f);
    p.lineTo(20.0f, 10.0f);
    p.lineTo(17.0f, 10.0f);
    p.lineTo(17.0f, 20.0f);
    p.lineTo(12.0f, 20.0f);
    p.lineTo(12.0f, 13.0f);
    p.lineTo(8.0f, 13.0f);
    p.lineTo(8.0f, 20.0f);
    p.lineTo(3.0f, 20.0f);
    p.lineTo(3.0f, 10.0f);
    p.closeSubPath();
    return p;
}

juce::Path gearShape()
{
    juce::Path p;
    const juce::Point<float> centre(10.0f, 10.0f);
    constexpr int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(i) / (teeth * 2);
        const float radius = (i % 2 == 0) ? 10.0f : 7.5f;
        const auto point = centre.getPointOnCircumference(radius, angle);
        if (i == 0)
            p.startNewSubPath(point);
        else
            p.lineTo(point);
    }
    p.closeSubPath();
    p.addEllipse(6.5f, 6.5f, 7.0f, 7.0f);
    p.setUsingNonZeroWinding(false);
    return p;
}

constexpr juce::uint32 kTransparent = 0x00000000;
} // namespace

SidePanelHeader::SidePanelHeader(MainComponent& o)
    : owner(o),
      homeButton("Home", juce::Colour(kTransparent), juce::Colour(kTransparent), juce::Colour(kTransparent)),
      settingsButton("Settings", juce::Colour(kTransparent), juce::Colour(kTransparent), juce::Colour(kTransparent))
{
    setOpaque(true);
    homeButton.setShape(homeShape(), true, true, false);
    settingsButton.setShape(gearShape(), true, true, false);
    titleLabel.setText(owner.getListPanel().getTitleText(), juce::dontSendNotification);

    addAndMakeVisible(titleLabel);
    addAndMakeVisible(homeButton);
    addAndMakeVisible(settingsButton);
    homeButton.onClick = [this] { owner.returnToIntroScreen(); };
    settingsButton.onClick = [this] { owner.openSettingsTab(); };
    settingsButton.setVisible(false);
    lookAndFeelChanged();
}

SidePanelHeader::~SidePanelHeader() = default;

void SidePanelHeader::lookAndFeelChanged()
{
    auto& panel = owner.getListPanel();
    if (auto* lf = dynamic_cast<juce::SidePanel::LookAndFeelMethods*>(&panel.getLookAndFeel()))
    {
        titleLabel.setFont(lf->getSidePanelTitleFont(panel));
        titleLabel.setJustificationType(lf->getSidePanelTitleJustification(panel));
    }
    titleLabel.setColour(juce::Label::textColourId, owner.findColour(juce::SidePanel::titleTextColour));

    const auto normal = panel.findColour(juce::SidePanel::dismissButtonNormalColour);
    const auto over = panel.findColour(juce::SidePanel::dismissButtonOverColour);
    const auto down = panel.findColour(juce::SidePanel::dismissButtonDownColour);
    homeButton.setColours(normal, over, down);
    settingsButton.setColours(normal, over, down);
}

void SidePanelHeader::paint(juce::Graphics& g) { g.fillAll(owner.getListPanel().findColour(juce::SidePanel::backgroundColour)); }

void SidePanelHeader::resized()
{
    const int h = owner.getListPanel().getTitleBarHeight();
    auto area = getLocalBounds();
    area.removeFromLeft(10);
    homeButton.setBounds(area.removeFromLeft(h).reduced(7));
    settingsButton.setBounds(area.removeFromLeft(h).reduced(7));
    area.removeFromLeft(10);
    area.removeFromRight(10);
    titleLabel.setBounds(area);
}
