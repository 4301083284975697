#pragma once

#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>

class DemoContentComponent;

// The main window's content: the content area with the product view, a side
// panel that lists the registered views (built, kept closed), a "Menu" button
// with no height and the switch between rendering engines.
class MainComponent : public juce::Component
{
public:
    using ViewFactory = std::function<std::unique_ptr<juce::Component>()>;

    // The factory makes the product view; the product's own by default.
    explicit MainComponent(ViewFactory productViewFactory = {});
    ~MainComponent() override;

    void parentHierarchyChanged() override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::SidePanel& getListPanel() { return sidePanel; }
    DemoContentComponent* getContent() const { return content.get(); }
    juce::TextButton& getMenuButton() { return menuButton; }

    void returnToIntroScreen();
    void openSettingsTab();
    void selectRenderer(int index);
    void applyRenderer(int index);

    const juce::StringArray& getRenderingEngines() const { return renderingEngines; }
    int getCurrentRenderingEngineIndex() const { return currentRenderingEngineIndex; }
    bool isOpenGLAttached() const { return openGLContext.isAttached(); }
    bool isShowingHeavyweightView() const { return showingHeavyweightView; }
    int getDockedPanelWidth() const { return dockedPanelWidth; }

    bool productViewCreated = false;

private:
    void onHeavyweightViewChanged(bool isHeavyweight);
    void onSidePanelMoved();
    void onSidePanelShownOrHidden(bool isShowing);
    void closePanel();
    void followDesktopMouseWhilePanelShows();

    std::unique_ptr<DemoContentComponent> content;
    juce::SidePanel sidePanel { {}, 200, true, nullptr, true };
    juce::OpenGLContext openGLContext;
    juce::StringArray renderingEngines;
    juce::ComponentPeer* lastPeer = nullptr;
    int currentRenderingEngineIndex = -1;
    juce::TextButton menuButton { "Menu" };
    int dockedPanelWidth = 0;
    bool showingHeavyweightView = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(MainComponent)
};
