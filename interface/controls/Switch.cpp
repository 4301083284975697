#include "interface/controls/Switch.h"

#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/SendQueue.h"
#include "interface/controls/ComponentIds.h"
#include "interface/controls/MappableButton.h"
#include "interface/controls/SwitchLinks.h"
#include "interface/dialogs/Modal.h"
#include "interface/look/Fonts.h"
#include "interface/look/UiScale.h"

#include <cmath>
#include <vector>

namespace NsVexlo
{
namespace
{
constexpr int kPresetsSwitch = ComponentId::presetsSwitch;
constexpr int kJinglesSwitch = ComponentId::jinglesSwitch;
constexpr int kVocalTuneSwitch = ComponentId::vocalTuneSwitch;
constexpr int kHarmonySwitch = ComponentId::harmonySwitch;
constexpr int kBgmPitchSwitch = ComponentId::bgmPitchSwitch;

constexpr int kKeyCount = 12;

bool isTuneSwitch(int id) { return id == kVocalTuneSwitch || id == kHarmonySwitch; }

// The knobs (mixer section indexes) each switch brings into line.
std::vector<int> knobsOfSwitch(int id)
{
    switch (id)
    {
        case ComponentId::deEsserSwitch: return { 6, 5 };
        case ComponentId::filtersSwitch: return { 7, 8 };
        case ComponentId::eqSwitch: return { 19, 20, 21 };
        case ComponentId::exciterSwitch: return { 22 };
        case ComponentId::compressorSwitch: return { 23, 24, 25 };
        case ComponentId::reverbSwitch: return { 9, 10, 26, 27 };
        case kVocalTuneSwitch: return { 11, 12 };
        case kHarmonySwitch: return { 12, 13 };
        case kBgmPitchSwitch: return { 14 };
        case ComponentId::voiceOverSwitch: return { 15, 16, 17 };
        default: return {};
    }
}


int controlValue(const juce::ValueTree& mode, int controlId)
{
    return mode.getChildWithProperty(idId, controlId).getProperty(idValue, 0);
}

// Lights the key of the active tune, or darkens and locks all keys when no
// tune is on (selector 0).
void showKeys(SwitchLinks& links, const juce::ValueTree& mode, int selector)
{
    int key = 0;
    if (selector != 0)
    {
        const auto keyControl = mode.getChildWithProperty(
            idId, selector == 1 ? kVocalTuneKeyId : kHarmonyKeyId);
        key = truncateToInt(static_cast<float>(keyControl.getProperty(idValue, 1.0f))) % 16;
    }
    for (int k = 1; k <= kKeyCount; ++k)
    {
        if (auto* button = links.findKeyButton(k))
        {
            button->setEnabled(selector != 0);
            button->setToggleState(selector != 0 && k == key, juce::dontSendNotification);
        }
    }
}

// The value a knob shows after its switch changed; the "BGM PITCH" shift is
// parked in "last" while the switch is off and comes back when it is on again.
float switchedKnobValue(int switchId, bool on, juce::ValueTree node)
{
    if (switchId != kBgmPitchSwitch)
        return node.getProperty(idValue, 0.0f);

    const float off = node.getProperty(idOff, 0.0f);
    const float cur = node.getProperty(idValue, 0.0f);
    float v = off;
    if (on)
        v = cur == off ? static_cast<float>(node.getProperty(idLast, 0.0f)) : cur;
    else
        node.setProperty(idLast, cur, nullptr);
    node.setProperty(idValue, v, nullptr);
    return v;
}

void refreshKnob(SwitchedKnob& knob, int switchId, bool on, int selector)
{
    const auto bound = knob.getBoundNodes();
    if (bound.isEmpty())
        return;

    const double sign = knob.isSignInverted() ? -1.0 : 1.0;
    const int position = knob.getKnobId() == ComponentId::sharedIntensityKnob ? selector : 1;
    float v = 0.0f;
    if (position == 0)
    {
        knob.setKnobEnabled(false);
        v = bound.getReference(0).getProperty(idOff, 0.0f);
    }
    else
    {
        const auto node = bound[position - 1];
        const int nodeId = node.getProperty(idId, 0);
        const bool sharedIntensity = nodeId == kVocalTuneIntensityId || nodeId == kHarmonyIntensityId;
        knob.setKnobEnabled(sharedIntensity ? selector != 0 : on);
        v = switchedKnobValue(switchId, on, node);
    }
    knob.showValueQuietly(static_cast<double>(v) * sign);
}
} // namespace

Switch::Switch(bool isOn, juce::String switchText, bool shouldShowText, float rotation)
    : juce::TextButton(switchText), textRotation(rotation), showText(shouldShowText), on(isOn)
{
    setEnabled(on);
    value.addListener(this);
}

Switch::~Switch() { value.removeListener(this); }

bool Switch::isMenuSwitch() const
{
    const int id = getComponentID().getIntValue();
    return id == kPresetsSwitch || id == kJinglesSwitch;
}

void Switch::mouseDown(const juce::MouseEvent& e)
{
    // The press itself acts; the button's own press handling never runs.
    const int id = getComponentID().getIntValue();
    if (id == kJinglesSwitch)
    {
        showMenu(juce::translate("Import device jingles"));
        return;
    }
    if (id == kPresetsSwitch)
    {
        showMenu(juce::translate("Preset Manager"));
        return;
    }
    // A popup-menu press (right button, or Ctrl with the left one, as on the
    // card's home platform) changes nothing.
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
        return;

    const bool newOn = ! on;
    const bool enaQ = nodes.isEmpty() || static_cast<bool>(nodes.getReference(0).getProperty(idEnaQ, true));
    // A node that forbids it keeps the switch off; switching off always works.
    if (enaQ || ! newOn)
        on = newOn;
    setEnabled(on);
    value = isTuneSwitch(id) ? (on ? 1 : 0) : (on ? 127 : 0);
}

void Switch::showMenu(const juce::String& itemText)
{
    juce::PopupMenu menu;
    menu.addItem(itemText, true, false, [safe = juce::Component::SafePointer<Switch>(this)] {
        if (safe != nullptr)
            safe->handleMenuChoice(1, *safe);
    });
    menu.setLookAndFeel(&menuLookAndFeel);
    menu.showMenuAsync(juce::PopupMenu::Options());
}

void Switch::handleMenuChoice(int choice, Switch& source)
{
    const int id = source.getComponentID().getIntValue();
    if ((id == kJinglesSwitch && (choice == 1 || choice == 2)) || (id == kPresetsSwitch && choice == 1))
        showMessageBox(juce::MessageBoxIconType::NoIcon, {}, gMsgDeveloping, {});
}

void Switch::valueChanged(juce::Value&) { handleClick(); }

void Switch::handleClick()
{
    const int id = getComponentID().getIntValue();
    bool isOn = static_cast<int>(value.getValue()) != 0;
    const auto mode = shownModeNode();

    // Which tune the shared controls follow: 2 harmony, 1 vocal tune, 0 none.
    int selector = 0;
    if (isTuneSwitch(id))
    {
        const bool vt = id == kVocalTuneSwitch ? isOn : controlValue(mode, kVocalTuneSwitchId) != 0;
        const bool hm = id == kHarmonySwitch ? isOn : controlValue(mode, kHarmonySwitchId) != 0;
        selector = hm ? 2 : (vt ? 1 : 0);
    }

    if (! nodes.isEmpty() && ! static_cast<bool>(nodes.getReference(0).getProperty(idEnaQ, true)))
        isOn = false;
    on = isOn;

    auto* links = switchLinks();
    Switch* other = nullptr;
    if (links != nullptr && isOn && isTuneSwitch(id))
        other = links->findSectionSwitch(id == kVocalTuneSwitch ? kHarmonySwitch : kVocalTuneSwitch);

    if (links != nullptr && isTuneSwitch(id))
        showKeys(*links, mode, selector);

    // The two tunes exclude each other; the other switch's own write is not
    // queued (the card switches it off itself).
    if (other != nullptr && other != this && other->isOn()
        && ! other->value.getValue().equalsWithSameType(juce::var(0)))
    {
        other->queueNextChange = false;
        other->value = 0;
    }

    setEnabled(on);

    const int newValue = value.getValue();
    for (auto& node : nodes)
    {
        if (static_cast<int>(node.getProperty(idValue, -1)) == newValue)
            continue;
        node.setProperty(idValue, value.getValue(), nullptr);
        if (queueNextChange)
            queueControlChange(node, true, false);
    }
    // Only the one change the other switch caused goes unqueued, whether or
    // not it wrote anything.
    queueNextChange = true;

    if (! gMixerReady || links == nullptr)
        return;

    for (const int knobIndex : knobsOfSwitch(id))
        if (auto* knob = links->findKnob(knobIndex))
            refreshKnob(*knob, id, on, selector);

    if (id == kVocalTuneSwitch)
    {
        if (auto* scale = links->findScaleButton(); scale != nullptr && ! scale->nodes.isEmpty())
        {
            scale->setEnabled(on);
            scale->setToggleState(on, juce::dontSendNotification);
            scale->setVisible(on);
        }
    }
}

void Switch::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    if (isMenuSwitch())
    {
        juce::Button::paint(g);
        const float a = 0.4f * w, c = 0.3f * h;
        juce::Path triangle;
        triangle.addTriangle((w - a) / 2.0f, (h - c) / 2.0f, w / 2.0f + a / 2.0f, (h - c) / 2.0f, w / 2.0f,
                             h / 2.0f + c / 2.0f);
        g.setColour(kTitleOnColour);
        g.fillPath(triangle);
        return;
    }

    g.setColour(on ? juce::Colours::orange : kTitleOffColour);
    // The face comes from the product font: a family looked up by name may be
    // missing on the platform, and then nothing would be drawn.
    g.setFont(gUiFont().withHeight(static_cast<float>(roundScaled(0.8 * kSectionTitleHeight, gUiScale))));
    const auto c = static_cast<float>(roundToNearest(w / 2.0f));
    g.addTransform(juce::AffineTransform::rotation(textRotation * juce::MathConstants<float>::halfPi, c, c));
    g.drawText(showText ? getName() : juce::String(), getLocalBounds(), juce::Justification::centred, false);
}

} // namespace NsVexlo
