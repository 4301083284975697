// What one knob movement costs to turn into bytes for the card, beside the
// pause the protocol needs after every message.
#include "device/Constants.h"
#include "device/Converters.h"
#include "device/ModeDump.h"
#include "device/SendQueue.h"
#include "device/WaitDispatching.h"

#include <benchmark/benchmark.h>

using namespace NsVexlo;

namespace
{
// Properties hold native int, float and bool values, so reading them needs no text parsing, unlike
// the node from linearNode.
juce::ValueTree knobNode()
{
    juce::ValueTree n("ctl");
    n.setProperty(idId, 1, nullptr);
    n.setProperty(idType, 10, nullptr);
    n.setProperty(idNrpn, 0x7B71, nullptr);
    n.setProperty(idKind, "knob", nullptr);
    n.setProperty(idLinear, false, nullptr);
    n.setProperty(idValue, 30.0f, nullptr);
    return n;
}

// The XML attributes become string properties, so a numeric read converts text each time; nrpn
// "31522" is 0x7B22.
juce::ValueTree linearNode()
{
    // As read back from a file: every property is text.
    return juce::ValueTree::fromXml("<c id=\"30\" type=\"14\" nrpn=\"31522\" kind=\"fader\" linear=\"1\" "
                                    "start=\"0\" end=\"100\" st=\"0\" ed=\"16383\" iunit=\"1\" value=\"42.5\"/>");
}

// Builds a mode with one knob child for each map entry of 1 or more, all at value 50, as input for
// both dump benchmarks.
juce::ValueTree fullMode()
{
    juce::ValueTree mode("mode");
    mode.setProperty(idId, 5, nullptr);
    mode.setProperty(idBasedOnId, 3, nullptr);
    for (int p : kDumpParamMapB)
    {
        // Ids count from 1 while kParamNumbers is indexed from 0: id 21 reads element 20, and an
        // entry of 0 would read element -1.
        if (p < 1)
            continue;
        juce::ValueTree c("ctl");
        c.setProperty(idId, p, nullptr);
        c.setProperty(idNrpn, static_cast<int>(kParamNumbers[p - 1]), nullptr);
        c.setProperty(idType, 10, nullptr);
        c.setProperty(idKind, "knob", nullptr);
        c.setProperty(idStart, 0, nullptr);
        c.setProperty(idEnd, 100, nullptr);
        c.setProperty(idSt, 0, nullptr);
        c.setProperty(idEd, 127, nullptr);
        c.setProperty(idValue, 50, nullptr);
        mode.appendChild(c, nullptr);
    }
    return mode;
}
} // namespace

static void BM_BuildKnobMessage(benchmark::State& state)
{
    // Built before the loop, so only the conversion to a message is timed.
    const auto node = knobNode();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildControlMessage(node, 4142, 4142));
}
BENCHMARK(BM_BuildKnobMessage);

static void BM_BuildLinearMessageFromFileText(benchmark::State& state)
{
    const auto node = linearNode();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildControlMessage(node, 4142, 4142));
}
BENCHMARK(BM_BuildLinearMessageFromFileText);

static void BM_WriteModeDump(benchmark::State& state)
{
    const auto mode = fullMode();
    // One buffer serves every pass, whereas BM_BuildModeDumpMessage takes a new result from each
    // call.
    ModeDumpBytes out;
    for (auto _ : state)
    {
        writeModeSettingsDump(mode, 1, 4142, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WriteModeDump);

static void BM_BuildModeDumpMessage(benchmark::State& state)
{
    const auto mode = fullMode();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildModeSettingsDump(mode, 1));
}
BENCHMARK(BM_BuildModeDumpMessage);

// The shortest pause after a message (1 ms for its form, then 50 ms).
static void BM_ProtocolPausePerMessage(benchmark::State& state)
{
    for (auto _ : state)
    {
        waitDispatching(1);
        waitDispatching(kPauseAfterMessageMs);
    }
}
// The library normally picks the pass count from CPU time, which a wait barely uses, so the count
// is fixed: 5 passes of about 51 ms take roughly 255 ms.
BENCHMARK(BM_ProtocolPausePerMessage)->Unit(benchmark::kMillisecond)->Iterations(5);
