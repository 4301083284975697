/*
 * Turns slider movements into values the card can hold and passes them on through the state tree.
 * The slider notifies onKnobValueChange, which picks the bound node, snaps the displayed value by
 * rules chosen from the node's id, updates slider and node, and queues the node. Values are
 * handled in display sign: an inverted slider running 0 to 60 shows 0 to -60, so the sign is
 * applied on reading and again on writing back. Until the binding fills the nodes, changes are
 * ignored.
 */
#include "interface/controls/CommonKnob.h"

#include "device/Constants.h"
#include "device/ControlIds.h"
#include "device/Converters.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/ReplyParser.h"
#include "device/SendQueue.h"
#include "interface/controls/ComponentIds.h"
#include "interface/look/Fonts.h"
#include "interface/look/KeptPaint.h"
#include "interface/look/UiScale.h"

#include <cmath>

namespace NsVexlo
{
namespace
{
// A drag or typed text lands on the nearest grid point; a wheel or key step
// moves to the next one in the direction the value went.
float snapToGrid(float v, float base, float step, bool nearest, float old)
{
    // With base -18 and step 12, a wheel step from -18 to -19 gives k = -0.08, floored to -1, so
    // the result is -30; going from -30 to -29 gives -0.92, raised to 0, so -18. Rounding to
    // nearest would return both to where they began.
    const float k = (v - base) / step;
    const float n = nearest ? std::round(k) : (old > v ? std::floor(k) : std::ceil(k));
    return base + n * step;
}

bool notMultiple(int value, int step) { return step != 0 && value % step != 0; }

// display(card(v)): a value the card can hold. Where the card's steps are
// wider than the slider's, a step that the round trip would undo goes on to
// the next card value in its direction, so that the wheel and the arrow keys
// never stick. Typed text goes to the card value nearest to it.
template <typename ToCard, typename ToDisplay>
float throughCard(float v, bool pressed, bool typed, float old, juce::Range<float> shown, ToCard&& toCard,
                  ToDisplay&& toDisplay)
{
    const int c = toCard(v);
    float r = toDisplay(c);
    if (typed)
    {
        // toCard need not pick the nearest card value, so both neighbours are measured too. Those
        // outside 0 to 127 or outside the slider's range are passed over, and a tie keeps the
        // earlier pick.
        for (const int n : { c - 1, c + 1 })
        {
            if (n < 0 || n > 127)
                continue;
            const float candidate = toDisplay(n);
            if (shown.getStart() <= candidate && candidate <= shown.getEnd() && std::abs(candidate - v) < std::abs(r - v))
                r = candidate;
        }
        return r;
    }
    if (! pressed && v != old)
    {
        const int direction = v > old ? 1 : -1;
        const int next = c + direction;
        // A product of zero or less means the round trip did not get past the old value. If cards
        // 4 and 5 showed 10 and 12 and 11 converted to 4, a step from 10 to 11 would come back as
        // 10; card 5 gives 12 instead.
        if ((r - old) * static_cast<float>(direction) <= 0.0f && next >= 0 && next <= 127)
        {
            const float nextValue = toDisplay(next);
            if (shown.getStart() <= nextValue && nextValue <= shown.getEnd())
                r = nextValue;
        }
    }
    return r;
}

bool harmonyIsOn()
{
    // Without a harmony switch node the lookup gives an invalid tree, whose property reads as the
    // default 0, so harmony counts as off.
    const auto mode = shownModeNode();
    return static_cast<int>(mode.getChildWithProperty(idId, kHarmonySwitchId).getProperty(idValue, 0)) != 0;
}

int truncated(float v) { return truncateToInt(v); }
} // namespace

CommonKnob::CommonKnob(juce::String captionText, double minimum, double maximum)
    : deviceConverter(roundToDevice), caption(std::move(captionText))
{
    label = std::make_unique<juce::Label>(juce::String(), juce::String());
    addAndMakeVisible(*label);
    label->setColour(juce::Label::textColourId, kKnobOnColour);
    label->setJustificationType(juce::Justification::centred);

    slider = std::make_unique<MySlider>(juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxAbove);
    addAndMakeVisible(*slider);
    slider->setRange(minimum, maximum, 1.0);
    slider->addMouseListener(this, true);
    slider->onValueChange = [this] { onKnobValueChange(); };
    slider->setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::altModifier);

    slider->setActiveTextColour(kKnobAccentColour);
    slider->setColours({ { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
                         { juce::Slider::textBoxHighlightColourId, kKnobAccentColour },
                         { juce::Slider::thumbColourId, juce::Colours::transparentBlack },
                         { juce::Slider::rotarySliderFillColourId, kPaletteYellowGreen },
                         { juce::Slider::rotarySliderOutlineColourId, kPaletteBackground } });

    // The glow makes a knob dear to paint; most repaints find it unchanged.
    keepPaintOf(*this);
}

CommonKnob::~CommonKnob() { slider->removeMouseListener(this); }

void CommonKnob::mouseDown(const juce::MouseEvent&) { pressed = true; }
void CommonKnob::mouseUp(const juce::MouseEvent&) { pressed = false; }
void CommonKnob::mouseExit(const juce::MouseEvent&) { pressed = false; }

void CommonKnob::paint(juce::Graphics&)
{
    // Scale and language are read here so that a change shows at the next repaint.
    label->setFont(gUiFont().withHeight(static_cast<float>(roundToNearest(12.0f * gUiScale))));
    label->setText(juce::translate(caption), juce::dontSendNotification);
}

void CommonKnob::resized()
{
    auto b = getLocalBounds();
    const float w = static_cast<float>(b.getWidth()), h = static_cast<float>(b.getHeight());
    const int left = truncated(w * leftTrimRatio), bottom = truncated(h * bottomTrimRatio);
    const int rx = truncated(w * reduceXRatio), ry = truncated(h * reduceYRatio);
    const int lh = truncated(h * labelHeightRatio);

    if (labelOnTop)
    {
        label->setBounds(b.removeFromTop(lh));
        label->setJustificationType(juce::Justification::topLeft);
    }
    else
    {
        label->setBounds(b.removeFromBottom(lh));
        label->setJustificationType(juce::Justification::centred);
    }

    slider->setTextBoxStyle(slider->getTextBoxPosition(), ! slider->isTextBoxEditable(),
                            truncated(w * textBoxWidthRatio), truncated(h * textBoxHeightRatio));
    b.removeFromLeft(left);
    b.removeFromBottom(bottom);
    slider->setBounds(b.reduced(rx, ry));
}

bool CommonKnob::isAtOffPosition() const
{
    const int id = getComponentID().getIntValue();
    // The knobs of "HP" to "BGM" (component IDs 3 to 7) and the voice-over "Value".
    if (! ((id >= 3 && id <= 7) || id == ComponentId::voiceOverValueKnob))
        return false;
    // In display sign the lowest value is the slider's maximum when it is inverted. For 0 to 60
    // inverted, the edge is -60: at 60 the difference is 0 and the knob is off, at 59 it is -1 and
    // the knob is on.
    const float s = sign(), scale = static_cast<float>(valueScale);
    const float edge = static_cast<float>(slider->isSignInverted() ? slider->getMaximum() : slider->getMinimum());
    const float value = static_cast<float>(slider->getValue());
    return edge * s * scale - value * scale * s >= 0.0f;
}

float CommonKnob::getDisplayValue() const
{
    if (isAtOffPosition())
        return static_cast<float>(nodes[0].getProperty(idOff, 0.0f));
    return static_cast<float>(slider->getValue()) * sign();
}

float CommonKnob::getScaledValue() const { return getDisplayValue() * static_cast<float>(valueScale); }

bool CommonKnob::isPressed() const
{
    // A fader jumps to a click inside the slider's own press handler, before
    // the knob hears of the press: that value lands like a drag too.
    return pressed || slider->isMouseButtonDown(true);
}

void CommonKnob::onKnobValueChange()
{
    const int position = getComponentID().getIntValue() == ComponentId::sharedIntensityKnob && harmonyIsOn() ? 2 : 1;
    if (nodes.isEmpty())
        return;

    // With harmony on but no alternate node bound, the index is out of range and gives an invalid
    // tree, so the change is dropped below.
    auto node = nodes[position - 1];
    if (! node.isValid())
        return;

    const int id = node.getProperty(idId, -1);
    const float old = node.getProperty(idValue, -1.0f);
    const float s = sign();
    const bool press = isPressed();
    const bool typed = slider->takeTypedChange();
    const bool nearest = press || typed;
    // The off value of a switched-off knob is written as it is, not snapped.
    const bool off = isAtOffPosition();
    float v = getScaledValue() / static_cast<float>(valueScale);
    float written = v;
    bool setSlider = true;

    const auto lo = static_cast<float>(slider->getMinimum()) * s, hi = static_cast<float>(slider->getMaximum()) * s;
    const juce::Range<float> shown(juce::jmin(lo, hi), juce::jmax(lo, hi));

    switch (id)
    {
        case kMic1Id:
        case kMic2Id:
            // Below -18 the values are 12 apart: -30, -42 and so on.
            if (! off && v < -18.0f && notMultiple(truncated(-18.0f - v), 12))
                v = snapToGrid(v, -18.0f, 12.0f, nearest, old);
            written = v;
            break;

        case kHeadphonesId:
        case kOtgId:
        case kBgmId:
            // From -18 upwards the value is written as it is and the slider left alone. Below, the
            // grid is 3 down to -30 and then 30: dragging to -40 gives -30, dragging to -50 gives
            // -60.
            setSlider = v < -18.0f;
            if (! off && v < -18.0f)
            {
                const int step = v < -30.0f ? 30 : 3;
                if (notMultiple(truncated(v), step))
                    v = snapToGrid(v, 0.0f, static_cast<float>(step), nearest, old);
            }
            written = v;
            break;

        case kVoiceOverValueId:
            if (! off && v < -30.0f)
            {
                // The test measures from base and the snap from 0; the two agree because -30 is a
                // multiple of 3 and -42 of 6. A wheel step from -42 to -43 lands on -48.
                const float base = v < -42.0f ? -42.0f : -30.0f;
                const int step = v < -42.0f ? 6 : 3;
                if (notMultiple(truncated(base - v), step))
                    v = snapToGrid(v, 0.0f, static_cast<float>(step), nearest, old);
            }
            written = v;
            break;

        case kCompressorRatioId:
        {
            const bool upper = static_cast<double>(v) >= 10.6;
            const float base = upper ? 10.7f : 9.8f, step = upper ? 0.3f : 0.9f;
            // Tenths are compared as whole numbers, against 9 or 3. A drag to 10.0 snaps to 9.8,
            // while a wheel step up to 10.0 goes on to 10.7; the card's own resolution is applied
            // after that.
            if (v > base && notMultiple(truncated((v - base) * 10.0f), truncated(10.0f * step)))
                v = snapToGrid(v, base, step, nearest, old);
            v = throughCard(v, press, typed, old, shown, kToDevice[kCompressorRatioId - 1], kToDisplay[kCompressorRatioId - 1]);
            // At the top of the range the node receives its "end" value while the slider keeps
            // showing v.
            written = v >= static_cast<float>(slider->getMaximum()) * s ? static_cast<float>(node.getProperty(idEnd, -1.0f))
                                                                         : v;
            break;
        }

        case kCompressorBoostId:
            v = throughCard(
                v, press, typed, old, shown, [&node](float x) { return controlDisplayToDevice(node, x); },
                [&node](int c) { return controlDeviceToDisplay(node, static_cast<unsigned int>(c)); });
            written = v;
            break;

        case kVoiceOverDelayId:
            v = throughCard(v, press, typed, old, shown, kToDevice[kVoiceOverDelayId - 1], kToDisplay[kVoiceOverDelayId - 1]);
            written = v;
            break;

        case kVoiceOverTimeId:
            if (v >= 1455.0f)
            {
                // Dragging to 1460 gives 1455, stepping up to 1460 gives 1600. Below 1455 only the
                // card round trip applies.
                const float base = v >= 1778.0f ? 1778.0f : 1455.0f, step = v >= 1778.0f ? 222.0f : 145.0f;
                if (notMultiple(truncated(v - base), truncated(step)))
                    v = snapToGrid(v, base, step, nearest, old);
            }
            v = throughCard(v, press, typed, old, shown, kToDevice[kVoiceOverTimeId - 1], kToDisplay[kVoiceOverTimeId - 1]);
            written = v;
            break;

        default:
            setSlider = false;
            break;
    }

    // Set quietly, because a notification would run this method again.
    if (setSlider)
        slider->setValue(v * s, juce::dontSendNotification);

    // The node must hold the new value before it is queued, as the queue is given a copy of it.
    node.setProperty(idValue, static_cast<double>(written), nullptr);
    queueControlChange(node, true, true);
}

} // namespace NsVexlo
