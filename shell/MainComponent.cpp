/*
 * Lays out the content area, menu button and side panel, and switches rendering engines. Callbacks
 * from the content and the panel update the docked width and the heavyweight flag, then call
 * resized, which reads both: the flag decides whether the panel pushes the content aside or lies
 * over it. Renderer choices pass through selectRenderer or, after a peer change, go straight to
 * applyRenderer.
 */
#include "shell/MainComponent.h"

#include "interface/view/ProductViewFactory.h"
#include "shell/DemoContentComponent.h"
#include "shell/DemoList.h"

namespace
{
constexpr int kMenuButtonWidth = 150;
constexpr int kLeftEdge = 12;
constexpr int kRelayoutDelayMs = 250;
const juce::String kOpenGLRenderer = "OpenGL Renderer";
} // namespace

MainComponent::MainComponent(ViewFactory productViewFactory)
{
    // resized dereferences content, so this callback must not fire before the assignment is
    // complete.
    content = std::make_unique<DemoContentComponent>(*this, [this](bool heavy) { onHeavyweightViewChanged(heavy); });
    // The panel owns the list and the header. It is declared after content and so destroyed before
    // it, which keeps the list's reference valid.
    sidePanel.setContent(new DemoList(*content), true);
    sidePanel.setTitleBarComponent(new SidePanelHeader(*this), true, true);

    addAndMakeVisible(*content);
    addAndMakeVisible(menuButton);
    addAndMakeVisible(sidePanel);

    menuButton.onClick = [this] { closePanel(); };
    sidePanel.onPanelMove = [this] { onSidePanelMoved(); };
    sidePanel.onPanelShowHide = [this](bool isShowing) { onSidePanelShownOrHidden(isShowing); };

    followDesktopMouseWhilePanelShows();

    auto view = productViewFactory != nullptr ? productViewFactory() : createVexloMainComp();
    productViewCreated = view != nullptr && content->setProductView(std::move(view));
}

MainComponent::~MainComponent()
{
    // The product view goes first, while everything around it still exists.
    content->clearView();
    openGLContext.detach();
}

void MainComponent::closePanel() { sidePanel.showOrHide(false); }

void MainComponent::onHeavyweightViewChanged(bool isHeavyweight)
{
    closePanel();
    // Must precede the flag change: applyRenderer ignores the OpenGL entry once
    // showingHeavyweightView is true.
    if (isHeavyweight)
        selectRenderer(1);
    showingHeavyweightView = isHeavyweight;
    resized();
}

// The panel listens to the whole desktop's mouse so that it can be dragged
// shut, which only matters while it shows; a global listener keeps the
// framework polling the pointer ten times a second, so the closed panel has
// none.
void MainComponent::followDesktopMouseWhilePanelShows()
{
    auto& desktop = juce::Desktop::getInstance();
    if (sidePanel.isPanelShowing())
        desktop.addGlobalMouseListener(&sidePanel);
    else
        desktop.removeGlobalMouseListener(&sidePanel);
}

void MainComponent::onSidePanelMoved()
{
    followDesktopMouseWhilePanelShows();
    // The panel is on the left, so its right edge is the width it covers: 80 docks 80 pixels,
    // while a negative edge (off screen) docks none.
    dockedPanelWidth = juce::jmax(0, sidePanel.getRight());
    if (showingHeavyweightView)
        resized();
}

void MainComponent::onSidePanelShownOrHidden(bool isShowing)
{
    followDesktopMouseWhilePanelShows();
    if (isShowing)
    {
        dockedPanelWidth = juce::jmax(0, sidePanel.getWidth());
        if (showingHeavyweightView)
            resized();
        return;
    }
    dockedPanelWidth = 0;
    if (showingHeavyweightView)
    {
        // The delayed call reads the state as it is by then, and the SafePointer is null if the
        // component was deleted meanwhile.
        juce::Component::SafePointer<MainComponent> self(this);
        juce::Timer::callAfterDelay(kRelayoutDelayMs, [self] {
            if (self != nullptr)
                self->resized();
        });
    }
}

void MainComponent::returnToIntroScreen()
{
    if (auto* list = dynamic_cast<DemoList*>(sidePanel.getContent()))
        list->openCategory({});

    if (content != nullptr && ! content->isIntroScreenShown())
    {
        content->showIntroScreen();
        if (showingHeavyweightView)
        {
            showingHeavyweightView = false;
            resized();
        }
    }
}

void MainComponent::openSettingsTab()
{
    if (content != nullptr)
        content->setCurrentTabIndex(2, true);
}

void MainComponent::selectRenderer(int index)
{
    if (index != currentRenderingEngineIndex)
        applyRenderer(index);
}

void MainComponent::applyRenderer(int index)
{
    // OpenGL is the last entry, as parentHierarchyChanged adds it after the peer's own: with one
    // native engine, 0 is native and 1 is OpenGL.
    if (index != renderingEngines.size() - 1)
    {
        openGLContext.detach();
        // Without a peer there is no engine to set; the choice is kept for
        // when one comes.
        if (lastPeer != nullptr)
            lastPeer->setCurrentRenderingEngine(index);
        currentRenderingEngineIndex = index;
        return;
    }
    if (showingHeavyweightView)
        return;
    if (auto* top = getTopLevelComponent())
        openGLContext.attachTo(*top);
    currentRenderingEngineIndex = index;
}

void MainComponent::parentHierarchyChanged()
{
    auto* peer = getPeer();
    if (peer == lastPeer)
        return;

    lastPeer = peer;
    // Remembered by name because positions shift between peers: OpenGL at 1 after one native
    // engine moves to 2 after two. The initial -1 yields an empty string, which leads to the
    // peer's current engine.
    const auto remembered = renderingEngines[currentRenderingEngineIndex];

    renderingEngines.clear();
    if (peer != nullptr)
        renderingEngines = peer->getAvailableRenderingEngines();
    renderingEngines.add(kOpenGLRenderer);

    currentRenderingEngineIndex = renderingEngines.indexOf(remembered);
    if (currentRenderingEngineIndex < 0)
        currentRenderingEngineIndex = peer != nullptr ? peer->getCurrentRenderingEngine() : 0;

    // Not selectRenderer, which would compare the index with itself and do nothing for the new
    // peer.
    applyRenderer(currentRenderingEngineIndex);
}

// Runs on pointer queries, not just clicks. The branches only decide whether to close the panel;
// the result is the base class's. The empty branch keeps a point over the panel from reaching the
// ones below.
bool MainComponent::hitTest(int x, int y)
{
    // Every way of reaching the panel asks it to close.
    if (menuButton.getBounds().contains(x, y))
    {
        if (! sidePanel.isPanelShowing())
            closePanel();
    }
    else if (sidePanel.getBounds().contains(x, y))
    {
    }
    else if (x > kLeftEdge)
    {
        if (sidePanel.isPanelShowing())
            closePanel();
    }
    else if (! sidePanel.isPanelShowing())
    {
        closePanel();
    }
    return juce::Component::hitTest(x, y);
}

void MainComponent::paint(juce::Graphics& g) { g.fillAll(findColour(juce::ResizableWindow::backgroundColourId)); }

void MainComponent::resized()
{
    menuButton.setBounds(0, 0, kMenuButtonWidth, content->getTabBarDepth());
    auto area = getLocalBounds();
    if (showingHeavyweightView)
    {
        area.removeFromLeft(dockedPanelWidth);
        // The indent covers just the part of the button beyond the docked panel: a width of 60
        // leaves 90, and 200 leaves 0.
        content->setTabBarIndent(juce::jmax(0, kMenuButtonWidth - dockedPanelWidth));
    }
    else
    {
        content->setTabBarIndent(kMenuButtonWidth);
    }
    content->setBounds(area);
}
