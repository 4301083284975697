// What the mixer section costs: binding every control to one model and mode
// (beside looking up the same nodes alone), one full paint at four scales
// (beside filling the target and drawing one picture of its size), and a value
// reply from the card to the fader showing it (beside applying the reply to
// the tree alone), both by rebinding the section and through the device
// watch's tick in the application's window over a synchronised card. Run
// under an X display.
#include "device/AssetLocation.h"
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/Host.h"
#include "device/JingleLibrary.h"
#include "device/LevelMeter.h"
#include "device/MidiInputHandler.h"
#include "device/ReplyParser.h"
#include "interface/look/Language.h"
#include "interface/look/UiScale.h"
#include "interface/mixer/MixerSection.h"
#include "interface/view/MainComp.h"
#include "shell/DemoRunnerApplication.h"
#include "support/ControlSupport.h"
#include "support/ProtocolCard.h"
#include "support/StateTreeFixture.h"
#include "support/TestEnvironment.h"

#if __has_include("interface/look/KeptPaint.h")
#include "interface/look/KeptPaint.h"
#define VEXLO_BENCH_HAS_KEPT_PAINT 1
#else
#define VEXLO_BENCH_HAS_KEPT_PAINT 0
#endif

#include <benchmark/benchmark.h>

#include <vector>

using namespace NsVexlo;

namespace
{
constexpr int kKtv = 2;

// A section over the shipped preset, with its timers stopped, at a scale.
struct MixerBench
{
    explicit MixerBench(float scale = 1.0f) : previousScale(gUiScale)
    {
        resetDeviceState();
        storeFolder.getFile().createDirectory();
        AppSettings::setFolderOverride(storeFolder.getFile());
        host = std::make_unique<Host>();
        host->getState() = vexlo::test::loadShippedPreset();
        gHost = host.get();
        gSendQueue = juce::ValueTree("mode");
        gDeviceProductId = gWantedProductId = kDefaultProductId;
        gCurrentMode = kKtv;
        gUiScale = scale;
        gSectionCanvasWidth = scaledSize(kCanvasWidth);
        mixer = std::make_unique<MixerSection>();
        gMyTimer->stopTimer();
        gPeakTimer->stopTimer();
        mixer->setSize(scaledSize(kCanvasWidth), scaledSize(691));
        mixer->popupLabel->setVisible(false);
        mixer->bindControlsToState(1, kKtv, false);
    }

    ~MixerBench()
    {
        mixer.reset();
        endDeviceTimers();
        gHost = nullptr;
        host.reset();
        AppSettings::setFolderOverride({});
        gUiScale = previousScale;
        gSectionCanvasWidth = kCanvasWidth;
        resetDeviceState();
    }

    float previousScale;
    juce::TemporaryFile storeFolder;
    std::unique_ptr<Host> host;
    std::unique_ptr<MixerSection> mixer;
};

// The ids the binding looks up, by section (0) or mode.
const std::vector<std::pair<int, int>>& boundIds()
{
    static const std::vector<std::pair<int, int>> ids = [] {
        std::vector<std::pair<int, int>> out;
        for (int id : { 1, 2, 3, 5, 7, 35, 51, 52, 53, 9, 10, 54, 11, 36, 19, 42, 50 })
            out.push_back({ 0, id });
        for (int id : { 14, 15, 16, 17, 31, 32, 41, 38, 46, 47, 21, 22, 23, 25, 27, 28, 29, 33, 34, 18, 44, 43, 20,
                        24, 26, 30, 39, 45 })
            out.push_back({ 1, id });
        for (int key = 0; key < 13; ++key) // "SC" and the keys read both key nodes
        {
            out.push_back({ 1, 40 });
            out.push_back({ 1, 48 });
        }
        return out;
    }();
    return ids;
}
} // namespace

static void BM_MixerBindControlsToState(benchmark::State& state)
{
    MixerBench b;
    for (auto _ : state)
        b.mixer->bindControlsToState(1, kKtv, false);
}
BENCHMARK(BM_MixerBindControlsToState);

static void BM_MixerLookUpBoundNodesOnly(benchmark::State& state)
{
    MixerBench b;
    const auto root = b.host->getState();
    for (auto _ : state)
    {
        const auto device = root.getChildWithProperty(idId, 1);
        const juce::ValueTree parts[] = { device.getChildWithProperty(idId, 0), device.getChildWithProperty(idId, kKtv) };
        for (const auto& [part, id] : boundIds())
            benchmark::DoNotOptimize(parts[part].getChildWithProperty(idId, id).getProperty(idValue));
    }
}
BENCHMARK(BM_MixerLookUpBoundNodesOnly);

//==============================================================================
// A full paint at a scale (x 10000): 1, a 1440 x 900 screen, 2 and a 3840 x
// 2160 screen: the first after a change of language, the first after a
// change of size (one pixel wider or back), and the next paint unchanged.
// Each change follows a paint that found nothing changed.
namespace
{
enum class Before
{
    nothing,
    language,
    size,
};

void mixerPaint(benchmark::State& state, Before before)
{
    MixerBench b(static_cast<float>(state.range(0)) / 10000.0f);
    auto& m = *b.mixer;
    const int w = m.getWidth(), h = m.getHeight();
    juce::Image image(juce::Image::ARGB, w + 1, h, true);
    const auto paint = [&] {
        juce::Graphics g(image);
        m.paintEntireComponent(g, false);
    };
    paint();
    bool chinese = false;
    for (auto _ : state)
    {
        if (before != Before::nothing)
        {
            state.PauseTiming();
            paint();
            if (before == Before::language)
                setLanguage(chinese = ! chinese);
            else
                m.setSize(m.getWidth() == w ? w + 1 : w, h);
            state.ResumeTiming();
        }
        paint();
    }
    setLanguage(false);
    state.counters["px"] = static_cast<double>(w * h);
#if VEXLO_BENCH_HAS_KEPT_PAINT
    state.counters["keptMB"] = static_cast<double>(keptPaintBytes()) / (1024.0 * 1024.0);
#endif
}
} // namespace

static void BM_MixerPaintAfterLanguage(benchmark::State& state) { mixerPaint(state, Before::language); }
static void BM_MixerPaintAfterSize(benchmark::State& state) { mixerPaint(state, Before::size); }
static void BM_MixerPaintNext(benchmark::State& state) { mixerPaint(state, Before::nothing); }
BENCHMARK(BM_MixerPaintAfterLanguage)->Arg(10000)->Arg(12563)->Arg(20000)->Arg(30795);
BENCHMARK(BM_MixerPaintAfterSize)->Arg(10000)->Arg(12563)->Arg(20000)->Arg(30795);
BENCHMARK(BM_MixerPaintNext)->Arg(10000)->Arg(12563)->Arg(20000)->Arg(30795);

// The floor: the same target filled, and one opaque picture of exactly its
// size, made beforehand, drawn at its pixel size.
static void BM_MixerPaintFloor(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0)) / 10000.0f;
    const int w = roundToNearest(kCanvasWidth * scale), h = roundToNearest(691 * scale);
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Image picture(juce::Image::RGB, w, h, false);
    {
        juce::Graphics g(picture);
        g.drawImage(loadAssetImage("Vexlo/Vexlo.jpg", false), picture.getBounds().toFloat(),
                    juce::RectanglePlacement::stretchToFit, false);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.fillAll(kPaletteTitleGrey);
        g.drawImageAt(picture, 0, 0);
    }
    state.counters["px"] = static_cast<double>(w * h);
}
BENCHMARK(BM_MixerPaintFloor)->Arg(10000)->Arg(12563)->Arg(20000)->Arg(30795);

//==============================================================================
namespace
{
// A value reply for EQ "Low" (control 21) of the current mode, alternating.
std::vector<juce::uint8> lowFaderReply(juce::uint8 v)
{
    const int n = kParamNumbers[21 - 1];
    return { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E, static_cast<juce::uint8>((n >> 8) & 0x7F),
             static_cast<juce::uint8>(n & 0x7F), v, 0xF7 };
}
} // namespace

static void BM_MixerValueReplyToShownFader(benchmark::State& state)
{
    MixerBench b;
    const auto a = lowFaderReply(70), c = lowFaderReply(80);
    bool flip = false;
    for (auto _ : state)
    {
        const auto& reply = (flip = ! flip) ? a : c;
        applyIncomingReply(b.host->getState(), reply.data(), static_cast<int>(reply.size()));
        b.mixer->bindControlsToState(1, gCurrentMode, false);
    }
    if (b.mixer->knobs[19]->slider->getValue() != 8.0 && b.mixer->knobs[19]->slider->getValue() != 3.0)
        state.SkipWithError("the fader did not follow the reply");
}
BENCHMARK(BM_MixerValueReplyToShownFader);

static void BM_MixerValueReplyToTreeOnly(benchmark::State& state)
{
    MixerBench b;
    const auto a = lowFaderReply(70), c = lowFaderReply(80);
    bool flip = false;
    for (auto _ : state)
    {
        const auto& reply = (flip = ! flip) ? a : c;
        applyIncomingReply(b.host->getState(), reply.data(), static_cast<int>(reply.size()));
    }
}
BENCHMARK(BM_MixerValueReplyToTreeOnly);

// The same replies as the application takes them: handed to the message
// thread, then shown by the device watch's next tick (which refreshes the
// main view), in the application's window over a card that has synchronised.
static void BM_MainViewValueReplyThroughTick(benchmark::State& state)
{
    vexlo::test::TemporarySettingsFolder settings;
    vexlo::test::TemporaryFolder jingles;
    setJingleFoldersOverride(jingleFoldersUnder(jingles.get(), platformJingleFolders().factory));
    resetDeviceState();
    gLevelMeter = {};
    gUiScale = 1.0f;
    gSectionCanvasWidth = kCanvasWidth;
    gSectionCanvasHeight = 691;
    vexlo::test::ScopedSimulatedCard ports;
    vexlo::test::ProtocolCard card(*ports, kDefaultProductId, vexlo::test::kAurelPort);
    card.setModeByte(1); // KTV
    Host host;
    host.getState() = vexlo::test::loadShippedPreset();
    gHost = &host;
    {
        DemoRunnerApplication::MainAppWindow window("Vexlo");
        card.plugIn();
        if (! vexlo::test::runLoopUntil(
                [] { return gDeviceSynced && gModeSentAfterSync && gSendQueue.getNumChildren() == 0; }, 10000))
            state.SkipWithError("the card did not synchronise");
        vexlo::test::settle(400);
        // Only the watch's tick is measured: its timer and the meter's stay off.
        gMyTimer->stopTimer();
        gPeakTimer->stopTimer();
        auto& fader = *gMainComp->mixerSection.knobs[19]->slider;

        const auto a = lowFaderReply(70), c = lowFaderReply(80);
        bool flip = false;
        for (auto _ : state)
        {
            const auto& reply = (flip = ! flip) ? a : c;
            applyIncomingReply(reply.data(), static_cast<int>(reply.size()));
            gMyTimer->timerCallback();
            gMyTimer->stopTimer();
        }
        const double shown = fader.getValue();
        const double stored = vexlo::test::controlNode(host.getState(), 1, gCurrentMode, 21).getProperty(idValue);
        if (gCurrentMode != kKtv || shown != stored || (shown != 8.0 && shown != 3.0))
            state.SkipWithError("the fader did not follow the reply");
    }
    host.midiInputHandler.reset();
    vexlo::test::settle(20);
    gHost = nullptr;
    resetDeviceState();
    setJingleFoldersOverride(std::nullopt);
}
BENCHMARK(BM_MainViewValueReplyThroughTick);
