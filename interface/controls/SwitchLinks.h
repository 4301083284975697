#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace NsVexlo
{
class Switch;
class MappableButton;

// A knob as a section switch sees it when it brings its section into line:
// the nodes it is bound to, and a quiet way to show a value (the knob's own
// value handler does not run, so nothing is queued).
class SwitchedKnob
{
public:
    virtual ~SwitchedKnob() = default;

    // Bound nodes, the primary one first; empty while the knob is unbound.
    virtual juce::Array<juce::ValueTree> getBoundNodes() const = 0;
    // The knob's component ID as a number (0 when unset).
    virtual int getKnobId() const = 0;
    // The slider shows values negated.
    virtual bool isSignInverted() const = 0;
    virtual void setKnobEnabled(bool enabled) = 0;
    virtual void showValueQuietly(double sliderValue) = 0;
};

// What the section switches reach beyond themselves: the other tune switch,
// the key and scale buttons they light, the knobs of their panels. The mixer
// section provides it; with none installed a switch only writes and queues
// its own nodes.
class SwitchLinks
{
public:
    virtual ~SwitchLinks() = default;

    // The section switch with this component ID (33 "VOCAL TUNE", 37 "HARMONY").
    virtual Switch* findSectionSwitch(int switchId) = 0;
    // Key button 1 ("C") to 12 ("B").
    virtual MappableButton* findKeyButton(int key) = 0;
    // The scale button "SC".
    virtual MappableButton* findScaleButton() = 0;
    // The mixer section's knob by its index (0..27).
    virtual SwitchedKnob* findKnob(int knobIndex) = 0;
};

// The links the switches use; null until the mixer section installs its own,
// and null again when it goes.
SwitchLinks* switchLinks();
void setSwitchLinks(SwitchLinks* links);

} // namespace NsVexlo
