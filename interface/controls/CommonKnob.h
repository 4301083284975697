#pragma once

#include "interface/controls/MySlider.h"
#include "interface/controls/SwitchLinks.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace NsVexlo
{
// The labelled value control of the mixer: a caption and a slider, styled as
// a rotary knob or a fader. Bound to one control node of the state tree (two
// for the "Intensity" knob that vocal tune and harmony share): when the user
// turns it, the value is snapped to what the card can hold, written to the
// node's "value" and a copy of the node is queued for the card.
class CommonKnob : public juce::Component, public SwitchedKnob
{
public:
    CommonKnob(juce::String caption, double minimum, double maximum);
    ~CommonKnob() override;

    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // Layout, relative to the knob's width or height; negative values enlarge
    // the slider's area instead of shrinking it.
    void setLabelOnTop(bool v) { labelOnTop = v; }
    void setLabelHeightRatio(float v) { labelHeightRatio = v; }
    void setLeftTrimRatio(float v) { leftTrimRatio = v; }
    void setBottomTrimRatio(float v) { bottomTrimRatio = v; }
    void setReduceRatio(float v) { reduceXRatio = reduceYRatio = v; }
    void setReduceXRatio(float v) { reduceXRatio = v; }
    void setReduceYRatio(float v) { reduceYRatio = v; }
    void setTextBoxWidthRatio(float v) { textBoxWidthRatio = v; }
    void setTextBoxHeightRatio(float v) { textBoxHeightRatio = v; }

    const juce::String& getCaption() const { return caption; }

    // The value in display units; the knobs that can be switched off give
    // their node's "off" value at their lowest position.
    float getDisplayValue() const;
    float getScaledValue() const;

    // Runs on every value change the slider notifies (drag, wheel, key,
    // double-click, typed text).
    void onKnobValueChange();

    // As the section switches see it.
    juce::Array<juce::ValueTree> getBoundNodes() const override { return nodes; }
    int getKnobId() const override { return getComponentID().getIntValue(); }
    bool isSignInverted() const override { return slider->isSignInverted(); }
    void setKnobEnabled(bool enabled) override { setEnabled(enabled); }
    void showValueQuietly(double sliderValue) override { slider->setValue(sliderValue, juce::dontSendNotification); }

    std::unique_ptr<juce::Label> label;
    // Multiplier of the knobs that show kilohertz; it cancels out of what is written.
    juce::int32 valueScale = 1;
    // Position 1 (index 0) the primary node, position 2 an alternate; filled by the binding.
    juce::Array<juce::ValueTree> nodes;
    // The control's display-to-card converter; sending converts through the node itself.
    std::function<int(float)> deviceConverter;
    std::unique_ptr<MySlider> slider;

private:
    bool isAtOffPosition() const;
    bool isPressed() const;
    float sign() const { return isSignInverted() ? -1.0f : 1.0f; }

    juce::String caption;
    bool labelOnTop = false;
    bool pressed = false;
    float labelHeightRatio = 0.1f;
    float leftTrimRatio = 0.0f;
    float bottomTrimRatio = 0.0f;
    float reduceXRatio = 0.0f;
    float reduceYRatio = 0.0f;
    float textBoxWidthRatio = 0.54f;
    float textBoxHeightRatio = 0.12f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CommonKnob)
};

} // namespace NsVexlo
