// What a knob costs: one wheel step from the window's event to the queued
// node, and one full paint of a knob and of a fader at scale 1 and 2 (again
// unchanged, after everything kept was dropped, and after a value change),
// each beside a plain framework slider of the same size and style with a
// framework look of its own (the floor). Run under an X display.
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/SendQueue.h"
#include "interface/controls/CommonKnob.h"
#include "interface/look/UiScale.h"
#include "support/ControlSupport.h"
#include "support/KnobSupport.h"

#if __has_include("interface/look/KeptPaint.h")
#include "interface/look/KeptPaint.h"
#define VEXLO_BENCH_HAS_KEPT_PAINT 1
#else
#define VEXLO_BENCH_HAS_KEPT_PAINT 0
#endif

#include <benchmark/benchmark.h>

using namespace NsVexlo;

namespace
{
constexpr int kMic1 = 0, kLowFader = 19;

// The plain slider a knob is measured against: same style, range, interval,
// size and text box, drawn by the default look.
std::unique_ptr<juce::Slider> plainLike(const juce::Slider& s, juce::Rectangle<int> bounds)
{
    auto plain = std::make_unique<juce::Slider>(s.getSliderStyle(), s.getTextBoxPosition());
    plain->setRange(s.getRange(), s.getInterval());
    plain->setTextBoxStyle(s.getTextBoxPosition(), false, s.getTextBoxWidth(), s.getTextBoxHeight());
    plain->setBounds(bounds);
    return plain;
}

struct ScaleScope
{
    explicit ScaleScope(float s) : before(gUiScale), width(gSectionCanvasWidth)
    {
        gUiScale = s;
        gSectionCanvasWidth = roundToNearest(static_cast<float>(kCanvasWidth) * s);
    }
    ~ScaleScope()
    {
        gUiScale = before;
        gSectionCanvasWidth = width;
    }
    float before;
    int width;
};

//==============================================================================
// Wheel steps up and down in turn, each a new event from the window's peer.
void wheelSteps(benchmark::State& state, juce::Component& window, juce::Slider& target)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
    {
        state.SkipWithError("no window peer (no display?)");
        return;
    }
    const auto at = peer->getComponent().getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
    juce::MouseWheelDetails wheel {};
    auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, time);
    float direction = 1.0f;
    for (auto _ : state)
    {
        wheel.deltaY = direction * 50.0f / 256.0f;
        direction = -direction;
        peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at, ++time, wheel);
    }
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, { -50.0f, -50.0f }, {}, 0.0f, 0.0f, ++time);
}

struct KnobOnDesktop
{
    KnobOnDesktop()
    {
        resetDeviceState();
        gSendQueue = juce::ValueTree("mode");
        node = vexlo::test::loadShippedPreset()
                   .getChildWithProperty(idId, 1)
                   .getChildWithProperty(idId, 0)
                   .getChildWithProperty(idId, 3); // "HP", above -18 dB: every step written
        knob = vexlo::test::makeMixerKnob(2);
        vexlo::test::bindKnob(*knob, { node });
        knob->setBounds(vexlo::test::mixerKnobCell(2).withPosition(100, 100));
        knob->addToDesktop(0);
        knob->setVisible(true);
    }
    ~KnobOnDesktop()
    {
        knob = nullptr;
        gSendQueue = {};
        resetDeviceState();
    }
    juce::ValueTree node;
    std::unique_ptr<CommonKnob> knob;
};
} // namespace

static void BM_KnobWheelStepToQueuedNode(benchmark::State& state)
{
    KnobOnDesktop k;
    wheelSteps(state, *k.knob, *k.knob->slider);
    if (gSendQueue.getNumChildren() != 1)
        state.SkipWithError("the step did not reach the queue");
}
BENCHMARK(BM_KnobWheelStepToQueuedNode);

static void BM_PlainSliderWheelStep(benchmark::State& state)
{
    auto knob = vexlo::test::makeMixerKnob(2);
    knob->setSize(vexlo::test::mixerKnobCell(2).getWidth(), vexlo::test::mixerKnobCell(2).getHeight());
    auto plain = plainLike(*knob->slider, knob->getBounds().withPosition(100, 100));
    plain->addToDesktop(0);
    plain->setVisible(true);
    wheelSteps(state, *plain, *plain);
}
BENCHMARK(BM_PlainSliderWheelStep);

//==============================================================================
namespace
{
enum class Paint
{
    next,    // again, nothing changed
    first,   // after everything kept between paints was dropped
    turning, // after a value change each time
};

// The section's grey under a control, as the section paints it.
class Backdrop : public juce::Component
#if VEXLO_BENCH_HAS_KEPT_PAINT
    , public BackgroundSource
#endif
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(kPaletteTitleGrey); }
#if VEXLO_BENCH_HAS_KEPT_PAINT
    void paintBackgroundAt(juce::Graphics& g, juce::Point<int> origin) override
    {
        g.setOrigin(-origin);
        paint(g);
    }
    std::uint32_t backgroundVersion() const override { return 1; }
#endif
};

// Painted over the grey as its parent paints it (the way the window reaches it).
void paintLoop(benchmark::State& state, juce::Component& control, juce::Slider& s, Paint kind)
{
    Backdrop c;
    c.setBounds(control.getBounds().withZeroOrigin());
    control.setTopLeftPosition(0, 0);
    c.addAndMakeVisible(control);
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
    }
    const double a = s.getValue(), b = s.getMinimum() + (s.getMaximum() - s.getMinimum()) * 0.4;
    bool flip = false;
    for (auto _ : state)
    {
        if (kind == Paint::turning)
            s.setValue((flip = ! flip) ? b : a, juce::dontSendNotification);
        if (kind == Paint::first)
        {
            // After a paint that found nothing changed.
            state.PauseTiming();
            {
                juce::Graphics g(image);
                c.paintEntireComponent(g, false);
            }
#if VEXLO_BENCH_HAS_KEPT_PAINT
            dropKeptPaint();
#endif
            state.ResumeTiming();
        }
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
    }
    state.counters["px"] = static_cast<double>(c.getWidth() * c.getHeight());
    c.removeChildComponent(&control);
}

void paintKnob(benchmark::State& state, int index, bool plain, Paint kind = Paint::next)
{
    ScaleScope scope(static_cast<float>(state.range(0)));
    auto knob = vexlo::test::makeMixerKnob(index);
    knob->setBounds(vexlo::test::mixerKnobCell(index));
    knob->slider->setValue(knob->slider->getMinimum() + (knob->slider->getMaximum() - knob->slider->getMinimum()) * 0.7,
                           juce::dontSendNotification);
    if (! plain)
    {
        paintLoop(state, *knob, *knob->slider, kind);
        return;
    }
    // The framework's slider with a look of its own.
    juce::LookAndFeel_V4 look;
    auto floor = plainLike(*knob->slider, knob->getLocalBounds());
    floor->setLookAndFeel(&look);
    floor->setValue(knob->slider->getValue(), juce::dontSendNotification);
    paintLoop(state, *floor, *floor, kind);
    floor->setLookAndFeel(nullptr);
}
} // namespace

static void BM_PaintKnob(benchmark::State& state) { paintKnob(state, kMic1, false); }
static void BM_PaintKnobFirst(benchmark::State& state) { paintKnob(state, kMic1, false, Paint::first); }
static void BM_PaintKnobTurning(benchmark::State& state) { paintKnob(state, kMic1, false, Paint::turning); }
static void BM_PaintPlainRotary(benchmark::State& state) { paintKnob(state, kMic1, true); }
static void BM_PaintPlainRotaryTurning(benchmark::State& state) { paintKnob(state, kMic1, true, Paint::turning); }
static void BM_PaintFader(benchmark::State& state) { paintKnob(state, kLowFader, false); }
static void BM_PaintFaderTurning(benchmark::State& state) { paintKnob(state, kLowFader, false, Paint::turning); }
static void BM_PaintPlainLinear(benchmark::State& state) { paintKnob(state, kLowFader, true); }
BENCHMARK(BM_PaintKnob)->Arg(1)->Arg(2);
BENCHMARK(BM_PaintKnobFirst)->Arg(1)->Arg(2);
BENCHMARK(BM_PaintKnobTurning)->Arg(1)->Arg(2);
BENCHMARK(BM_PaintPlainRotary)->Arg(1)->Arg(2);
BENCHMARK(BM_PaintPlainRotaryTurning)->Arg(1)->Arg(2);
BENCHMARK(BM_PaintFader)->Arg(1)->Arg(2);
BENCHMARK(BM_PaintFaderTurning)->Arg(1)->Arg(2);
BENCHMARK(BM_PaintPlainLinear)->Arg(1)->Arg(2);
