/*
 * Shows a value as a rotary knob or a fader, with a value text that the code formats, parses,
 * colours and hides itself. Text settings end in updateText, which brings getTextFromValue into
 * play, and colour and hover settings end in setActiveColour, which writes both the slider's
 * colour and the text box's. The framework replaces the text box at will, so it is looked up on
 * each use and gets its colour and font again after a rebuild. A repaint turns the value into a
 * proportion of the range and passes it to one of the two drawing methods.
 */
#include "interface/controls/MySlider.h"

#include "device/AssetLocation.h"
#include "device/Constants.h"
#include "device/LevelMeter.h"
#include "interface/controls/ComponentIds.h"
#include "interface/look/UiScale.h"

#include <cmath>

namespace NsVexlo
{
void drawGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, int size, float strength, float scale)
{
    g.setColour(colour.withAlpha(0.02f * strength));
    // That is 2 * strength * scale, rounded: strength 1.5 at scale 1 gives 3 strokes, strength 0.2
    // at scale 1 gives none. With n at 0 the loop is skipped, so the division by n below never
    // meets a zero.
    const int n = roundToNearest(strength * 0.01f * 200.0f * scale);
    for (int i = 1; i <= n; ++i)
    {
        const float width = static_cast<float>(size) * strength * 0.01f * static_cast<float>(i) / static_cast<float>(n);
        g.strokePath(path, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

//==============================================================================
// Sees the mouse come and go over the slider and over its text box, which is
// a child of its own: the text of a hover-only slider stays while the mouse is
// over either.
class MySlider::HoverWatch : public juce::MouseListener
{
public:
    explicit HoverWatch(MySlider& s) : slider(s) {}

    void mouseEnter(const juce::MouseEvent& e) override { update(e); }
    void mouseExit(const juce::MouseEvent& e) override { update(e); }

private:
    // The source already names the component the mouse went to.
    void update(const juce::MouseEvent& e)
    {
        auto* under = e.source.getComponentUnderMouse();
        // isParentOf covers the text box, and it is false for a null pointer, so leaving the
        // window counts as outside.
        slider.mouseInside = under == &slider || slider.isParentOf(under);
        slider.updateHoverText();
    }

    MySlider& slider;
};

MySlider::MySlider(SliderStyle style, TextEntryBoxPosition textBoxPosition)
    : juce::Slider(style, textBoxPosition),
      activeTextColour(findColour(juce::Slider::textBoxTextColourId, false)),
      hoverWatch(std::make_unique<HoverWatch>(*this))
{
    // The true asks for the events of nested children too; without it, moving over the text box
    // would go unseen.
    addMouseListener(hoverWatch.get(), true);
    // Arrow keys step the value once a click has given the slider the focus.
    setWantsKeyboardFocus(true);
    setTextValueSuffix("dB");
    setMinText(false, "-oo");
    setMaxText(false, "+oo");
    setSignInverted(false);
    setHoverOnlyText(false);
}

// The listener list holds a bare pointer, so the watch must leave it before hoverWatch is
// destroyed.
MySlider::~MySlider() { removeMouseListener(hoverWatch.get()); }

void MySlider::setMinText(bool show, juce::String text)
{
    showMinText = show;
    minText = std::move(text);
    updateText();
}

void MySlider::setMaxText(bool show, juce::String text)
{
    showMaxText = show;
    maxText = std::move(text);
    updateText();
}

void MySlider::setHoverOnlyText(bool on)
{
    // The hover state is not consulted here: a hover-only slider starts hidden and shows its text
    // at the next enter, exit or enablement change.
    hoverOnlyText = on;
    setActiveColour(! on);
}

void MySlider::setInterval(double interval) { setRange(getRange(), interval); }

void MySlider::setActiveTextColour(juce::Colour c)
{
    activeTextColour = c;
    setActiveColour(! hoverOnlyText);
}

void MySlider::setActiveColour(bool shown)
{
    textShown = shown;
    {
        // The framework rebuilds the text box on every colour change, which
        // would close an open editor; the box's own colours are enough here.
        const juce::ScopedValueSetter<bool> quiet(settingTextColour, true);
        // The slider's own colour is kept in step as well, because a rebuilt text box takes its
        // colour from there.
        setColour(juce::Slider::textBoxTextColourId, shown ? activeTextColour : juce::Colours::transparentBlack);
    }
    applyTextColours();
}

// While the flag is set, colourChanged swallows the call each setColour makes; the one call after
// the block then does the rebuild for all of them. A text colour passed here does not reach
// activeTextColour, which applyTextColours puts on the box, so that colour belongs in
// setActiveTextColour.
void MySlider::setColours(std::initializer_list<std::pair<int, juce::Colour>> colours)
{
    {
        const juce::ScopedValueSetter<bool> quiet(settingTextColour, true);
        for (const auto& [id, colour] : colours)
            setColour(id, colour);
    }
    colourChanged();
}

void MySlider::colourChanged()
{
    if (! settingTextColour)
        juce::Slider::colourChanged();
}

void MySlider::lookAndFeelChanged()
{
    // The base class must go first: it makes a new text box, and colours set before that would go
    // to the old one.
    juce::Slider::lookAndFeelChanged();
    applyTextColours();
}

void MySlider::resized()
{
    // The framework rebuilds the text box on every style or colour change and
    // lays the slider out again afterwards; the new box gets the scale here.
    juce::Slider::resized();
    applyTextFont();
}

void MySlider::enablementChanged()
{
    juce::Slider::enablementChanged();
    updateHoverText();
}

// A hover-only slider shows its text only while enabled with the mouse inside; any other slider
// shows it regardless, even when disabled.
void MySlider::updateHoverText() { setActiveColour(! hoverOnlyText || (isEnabled() && mouseInside)); }

void MySlider::applyTextColours()
{
    if (auto* box = textBox())
        box->setColour(juce::Label::textColourId, textShown ? activeTextColour : juce::Colours::transparentBlack);
}

void MySlider::applyTextFont()
{
    // The value text grows with the UI scale, from the framework's 15 pixels.
    if (auto* box = textBox())
        box->setFont(box->getFont().withHeight(static_cast<float>(scaledSize(kValueTextHeight))));
}

// Takes the first label among the children. The result is null when the slider's style has no text
// box, and it must not be stored, since a rebuild deletes the label.
juce::Label* MySlider::textBox() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}

//==============================================================================
void MySlider::mouseDown(const juce::MouseEvent& e)
{
    // Ctrl with either button: the popup-menu click of every platform.
    const auto& mods = e.mods;
    if (getComponentID().getIntValue() == ComponentId::levelMeterSlider && mods.isCtrlDown()
        && (mods.isPopupMenu() || mods.isLeftButtonDown()))
        gLevelMeter.meterOn = ! gLevelMeter.meterOn;

    // The press goes on to the slider even when it has just toggled the meter.
    juce::Slider::mouseDown(e);
}

//==============================================================================
juce::String MySlider::getTextFromValue(double v)
{
    const double minimum = getMinimum(), maximum = getMaximum();
    // The end tests use the raw value, before any sign change, so the minimum text stays with the
    // low end of the range on an inverted slider too.
    if (v <= minimum + 0.0001 && showMinText)
        return minText;
    const bool atMax = v >= maximum - 0.0001;
    if (atMax && showMaxText)
        return maxText;

    // The interval sets the decimals: 0.1 gives 1, 0.01 gives 2, and 1 or 10 give 0.
    const int decimals = juce::jmax(0, -roundToNearest(static_cast<float>(std::log10(getInterval()))));
    // With one decimal, -0.04 lies under the 0.05 limit below and prints as "0.0" instead of
    // "-0.0".
    double shown = (atMax ? maximum : v) * (signInverted ? -1.0 : 1.0);
    // A value that prints as zero prints without a sign.
    if (std::abs(shown) < 0.5 * std::pow(10.0, -decimals))
        shown = 0.0;
    // The space after the number is what getValueFromText cuts at, so "3.5 dB" reads back as 3.5.
    return juce::String::formatted("%.0" + juce::String(decimals) + "f ", shown) + getTextValueSuffix();
}

// The framework's setValue is not virtual, so a call through a juce::Slider reference or pointer
// skips these tests. That is why getValueFromText and paint check for finite numbers themselves.
void MySlider::setValue(double newValue, juce::NotificationType notification)
{
    if (std::isnan(newValue))
        return;
    if (std::isinf(newValue))
        newValue = newValue > 0 ? getMaximum() : getMinimum();
    juce::Slider::setValue(newValue, notification);
}

double MySlider::getValueFromText(const juce::String& text)
{
    // The framework reads "nan" and "inf" typed into the value box as they are.
    double value = text.upToFirstOccurrenceOf(" ", false, false).getDoubleValue() * (signInverted ? -1.0 : 1.0);
    if (! std::isfinite(value))
        value = getValue();
    // Kept before the slider snaps it to the range and interval; takeTypedChange repeats that
    // snapping to compare.
    typedValue = value;
    return value;
}

// With a range of 0 to 10 in steps of 1, a typed 3.4 snaps to 3 and counts as typed if the slider
// now stands at 3. If a drag has since moved it to 5, the answer is false. The stored text value
// is dropped either way.
bool MySlider::takeTypedChange()
{
    // Text that left the value as it was changes nothing, and the next change
    // (from anything else) then lands elsewhere than that text's value.
    const bool typed = typedValue.has_value()
                       && juce::NormalisableRange<double>(getMinimum(), getMaximum(), getInterval())
                                  .snapToLegalValue(*typedValue)
                              == getValue();
    typedValue.reset();
    return typed;
}

//==============================================================================
void MySlider::paint(juce::Graphics& g)
{
    const double span = std::abs(getMaximum() - getMinimum());
    // A range of -60 to 0 at -15 gives 45 / 60 = 0.75; an empty range gives 0 instead of a
    // division by zero.
    float proportion = span > 0.0 ? static_cast<float>((getValue() - getMinimum()) / span) : 0.0f;
    // The path drawing takes minutes over a position that is not a number.
    if (! std::isfinite(proportion))
        proportion = 0.0f;
    if (rotary)
        paintRotary(g, proportion);
    else
        paintFader(g, proportion);
}

void MySlider::paintRotary(juce::Graphics& g, float p)
{
    using juce::MathConstants;
    const auto b = getLocalBounds().toFloat();
    const float cx = b.getCentreX(), cy = b.getCentreY();
    const float radius = b.getWidth() / 2.0f * 0.62f;
    const float inner = radius * (1.0f - ringThicknessRatio);
    const float full = MathConstants<float>::twoPi * sweepRatio;
    // The sweep is centred on 12 o'clock: a ratio of 0.83 runs from -149.4 to +149.4 degrees, and
    // a proportion of 0.5 ends at 0. The gap is left at the bottom.
    const float start = -MathConstants<float>::pi * sweepRatio;
    const float end = start + p * full;

    // Angles as the framework's arcs count them: 0 at 12 o'clock, clockwise.
    auto at = [cx, cy](float r, float a) {
        return juce::Point<float>(cx + r * std::cos(a - MathConstants<float>::halfPi),
                                  cy + r * std::sin(a - MathConstants<float>::halfPi));
    };
    // Outlines a piece of the ring: along the outer edge, across to the inner edge, back along it
    // and closed. The origin must be the outer point at angle "from", or a stray line would join
    // it to the arc.
    auto band = [&](juce::Point<float> origin, float from, float to) {
        juce::Path path;
        path.startNewSubPath(origin);
        path.addArc(cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, from, to, false);
        path.lineTo(at(inner, to));
        path.addArc(cx - inner, cy - inner, 2.0f * inner, 2.0f * inner, to, from, false);
        path.closeSubPath();
        return path;
    };

    g.setColour(findColour(juce::Slider::rotarySliderOutlineColourId));
    g.fillPath(band(at(radius, start), start, start + full));

    const bool centred = drawKind == 41;
    // From 12 o'clock the arc can run either way: a proportion of 0.25 ends at -74.7 degrees, so
    // it goes anticlockwise from the top.
    const float origin = centred ? 0.0f : start;
    const auto valueArc = band(centred ? juce::Point<float>(cx, cy - radius) : at(radius, start), origin, end);
    const auto fill = findColour(juce::Slider::rotarySliderFillColourId);
    g.setColour(fill);
    g.fillPath(valueArc);
    if (glow && p > 0.0f)
        drawGlow(g, valueArc, fill, gSectionCanvasWidth, 1.5f, gUiScale);

    // With the default ratios the pointer reaches from 0.73 of the radius in to 0.45.
    const float outer = radius * (1.0f - ringThicknessRatio - pointerGapRatio);
    g.setColour(pointerColour);
    g.drawLine({ at(outer, end), at(outer - radius * pointerLengthRatio, end) }, pointerThickness);
}

void MySlider::paintFader(juce::Graphics& g, float p)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const bool horizontal = getSliderStyle() == juce::Slider::LinearHorizontal;
    capImage = loadAssetImage(horizontal ? "ui/fader/faderHor.jpg" : "ui/fader/fader.jpg", false);
    // An image that failed to load has zero size; the tests further down then give the cap a zero
    // side instead of dividing by zero.
    const float imageW = static_cast<float>(capImage.getWidth()), imageH = static_cast<float>(capImage.getHeight());

    juce::Rectangle<float> track, filled, cap;
    float t = 0.0f;
    if (horizontal)
    {
        t = 0.07f * h;
        const float length = 0.83f * w;
        const float x0 = w * (-0.001f + (1.0f - 0.83f) / 2.0f), y0 = (h - t) / 2.0f;
        const float cw = 0.2f * length, ch = imageW > 0.0f ? cw * imageH / imageW : 0.0f;
        const float f = length * p;
        track = { x0, y0, length, t };
        filled = { x0, y0, f, t };
        // The cap is centred on the end of the filled part and overhangs the track by half its
        // width. At a width of 200 the track starts at 16.8 and the cap is 33.2 wide, so at
        // proportion 0 its left edge is at 0.2, still inside.
        cap = { x0 + f - cw / 2.0f, (h - ch) / 2.0f, cw, ch };
    }
    else
    {
        t = 0.07f * w;
        const float length = 0.7f * h;
        const float x0 = (w - t) / 2.0f, y0 = 0.15f * h;
        const float ch = 0.2f * length, cw = imageH > 0.0f ? ch * imageW / imageH : 0.0f;
        const float f = length * p;
        track = { x0, y0, t, length };
        if (drawKind >= 19 && drawKind <= 21)
        {
            const float half = length / 2.0f;
            // At a height of 200 the track runs from 30 to 170 with its middle at 100. Proportion
            // 0.75 gives f = 105 and fills 65 to 100; proportion 0.25 gives f = 35 and fills 100
            // to 135.
            filled = f >= half ? juce::Rectangle<float>(x0, y0 + length - f, t, f - half)
                               : juce::Rectangle<float>(x0, y0 + half, t, half - f);
        }
        else
        {
            // Screen y grows downwards, so the top of the filled part is found by going up f from
            // the track's bottom end.
            filled = { x0, y0 + length - f, t, f };
        }
        cap = { (w - cw) / 2.0f, y0 + length - f - ch / 2.0f, cw, ch };
    }

    const auto trackColour = findColour(juce::Slider::trackColourId);
    g.setColour(findColour(juce::Slider::backgroundColourId));
    g.fillRoundedRectangle(track, t / 2.0f);
    g.setColour(trackColour);
    g.fillRoundedRectangle(filled, t / 2.0f);
    if (glow && p > 0.0f)
    {
        juce::Path part;
        part.addRoundedRectangle(filled, t / 2.0f);
        // This leaves its faint colour set in g, so the track colour has to be set again before
        // the cap is drawn, or the cap would be almost invisible.
        drawGlow(g, part, trackColour, gSectionCanvasWidth, 0.2f, gUiScale);
    }
    // The track colour's alpha is the cap's opacity.
    g.setColour(trackColour);
    if (capImage.isValid())
        g.drawImage(capImage, cap, juce::RectanglePlacement::stretchToFit, false);
}

} // namespace NsVexlo
