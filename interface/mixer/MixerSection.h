#pragma once

#include "interface/controls/CommonKnob.h"
#include "interface/controls/MappableButton.h"
#include "interface/controls/MappableDragButton.h"
#include "interface/controls/PopupLabel.h"
#include "interface/controls/SwitchLinks.h"
#include "interface/look/KeptPaint.h"
#include "interface/look/TesselLookAndFeel.h"
#include "interface/panels/SubView.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace NsVexlo
{
// The card's control surface: fourteen titled panels of knobs, faders,
// switches and buttons, and the no-device veil over them. Making one also
// brings the device link and its two timers to life and tells the device
// watch that the controls exist. Every control is bound to its nodes of the
// state tree by bindControlsToState; the section answers its buttons' clicks
// and the choices of their popups.
class MixerSection : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener,
                     public SwitchLinks,
                     public BackgroundSource
{
public:
    MixerSection();
    ~MixerSection() override;

    void mouseMove(const juce::MouseEvent&) override;
    // A popup-menu click (as the platform counts one) opens the main view's
    // device menu, when there is a main view.
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    void paintBackgroundAt(juce::Graphics&, juce::Point<int> origin) override;
    std::uint32_t backgroundVersion() const override { return backgroundKey.version; }

    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;

    // An item picked in one of the popups the buttons open; button is the one
    // whose popup was open.
    void handlePopupChoice(int choice, juce::Button* button);

    // Shows slot (1..3; below 1 taken as 1) and mode (1..5) of the state tree
    // in every bound control.
    void bindControlsToState(int slot, int mode, bool repaint);

    // Shows again, in the controls that show them, the nodes that changed
    // since the last binding, when that is all a new binding would change;
    // otherwise does nothing and returns false. It does nothing when the
    // binding would pick other nodes (another tree, slot, mode or shown
    // model, a node added or removed), when a node changed that no control
    // shows, or one that decides which alternate the tune controls show.
    bool showChangedNodes(int slot, int mode);

    // What the section switches reach.
    Switch* findSectionSwitch(int switchId) override;
    MappableButton* findKeyButton(int key) override;
    MappableButton* findScaleButton() override;
    SwitchedKnob* findKnob(int knobIndex) override;

    static constexpr int kPanelCount = 14;
    static constexpr int kModeButtonCount = 5;
    static constexpr int kSaveButtonCount = 2;
    static constexpr int kPadCount = 9;
    static constexpr int kControlButtonCount = 17;
    static constexpr int kKnobCount = 28;

    // Indexes into the arrays below.
    enum Panel
    {
        presetsPanel, jinglesPanel, mixerPanel, masterPanel, deEsserPanel, filtersPanel, eqPanel,
        exciterPanel, compressorPanel, reverbPanel, vocalTunePanel, harmonyPanel, bgmPitchPanel,
        voiceOverPanel
    };
    enum ControlButton
    {
        noiseReductionButton = 0, micMuteButton = 1, micMonitorButton = 2, scaleButton = 3,
        firstKeyButton = 4, lastKeyButton = 15, vocalRemoverButton = 16
    };
    static constexpr int kLevelMeterKnob = 18;

    // Members in this order: the looks outlive every control that uses them.
    TesselLookAndFeel popupLook;  // popup menus, the "PRESETS" and "JINGLES" title switches
    TesselLookAndFeel toggleLook; // "SC" and "VR"
    TesselLookAndFeel modeLook;   // "CHAT", "KTV", "PRO"
    TesselLookAndFeel saveLook;   // the user modes' save buttons
    juce::Image saveImage;
    std::unique_ptr<PopupLabel> popupLabel; // the no-device veil
    std::array<std::unique_ptr<SubView>, kPanelCount> panels;
    // The button clicked last; the popup choices act on it. Not owned.
    MappableButton* popupButton = nullptr;
    std::array<std::unique_ptr<MappableButton>, kModeButtonCount> modeButtons;
    std::array<std::unique_ptr<MappableButton>, kSaveButtonCount> saveButtons;
    std::array<std::unique_ptr<MappableDragButton>, kPadCount> jinglePads;
    std::array<std::unique_ptr<MappableButton>, kPadCount> padMenuButtons;
    std::array<std::unique_ptr<MappableButton>, kControlButtonCount> controlButtons;
    std::array<std::unique_ptr<CommonKnob>, kKnobCount> knobs;

private:
    // The grey and the picture at the section's size, kept at the context's pixel scale.
    struct BackgroundKey
    {
        int width = 0, height = 0;
        float pixelScale = 0.0f;
        std::uint32_t version = 0;
    };
    void paintBackground(juce::Graphics&);
    void paintBackgroundAfresh(juce::Graphics&);

    CountedImage keptBackground;
    BackgroundKey backgroundKey;

    void buildPanels();
    void buildKnobs();
    void buildButtons();

    // The nodes of the state tree that changed since the last binding.
    class ChangedNodes : private juce::ValueTree::Listener
    {
    public:
        ~ChangedNodes() override;
        void watch(const juce::ValueTree& root);
        void clear();
        const juce::ValueTree& getRoot() const { return root; }
        // False once more changed than are kept, or the tree's shape changed.
        bool isComplete() const { return complete; }
        const std::vector<juce::ValueTree>& get() const { return nodes; }

    private:
        void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { complete = false; }
        void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { complete = false; }
        void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override { complete = false; }
        void valueTreeParentChanged(juce::ValueTree&) override { complete = false; }
        void valueTreeRedirected(juce::ValueTree&) override { complete = false; }

        juce::ValueTree root;
        std::vector<juce::ValueTree> nodes;
        bool complete = false;
    };

    // What the last binding was made for.
    struct Bound
    {
        int slot = 0, mode = 0, productId = 0, currentMode = 0;
        juce::ValueTree vocalTune, harmony; // the nodes that pick the tune alternate
    };

    ChangedNodes changedNodes;
    Bound bound;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MixerSection)
};

// Which alternate the controls shared by vocal tune and harmony show, from the
// current mode of the shown model: 1 while vocal tune is on, else 2 while
// harmony is on, else 0.
int tuneAlternateSelector();

// Knob k (0 to 27) of the section's knob array, made and configured as the
// section makes it, not yet bound or placed.
std::unique_ptr<CommonKnob> makeSectionKnob(int k);

// Store a node in a control's list at position (1 the primary, 2 the
// alternate) and show it. A position past the end by more than one, or
// below 1, does nothing.
void bindKnobToState(CommonKnob& knob, juce::ValueTree node, int position);
void bindButtonToState(MappableButton& button, juce::ValueTree node, int position);
void bindSectionSwitchToState(SubView& panel, juce::ValueTree node, int position);

} // namespace NsVexlo
