// Cost of taking in the card's replies: the message-thread apply step for each
// reply form, and the whole road from the MIDI callback through the hand-over
// to the message thread. Items per second are replies per second.
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/Host.h"
#include "device/MidiInputHandler.h"
#include "device/ReplyParser.h"
#include "support/StateTreeFixture.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <vector>

using namespace NsVexlo;

namespace
{
using Bytes = std::vector<juce::uint8>;

const Bytes kHeader { 0xF0, 0x00, 0x02, 0x4E, 0x20, 0x2E };

Bytes oneByteValue(juce::uint8 v)
{
    Bytes b = kHeader;
    b.insert(b.end(), { 0x7B, 0x1F, v, 0xF7 });
    return b;
}

Bytes modeDump()
{
    Bytes b(61, 0);
    std::copy(kHeader.begin(), kHeader.end(), b.begin());
    b[6] = 0x7C;
    b[7] = 0x01;
    b[8] = 0x33;
    b[9] = 0x01;
    for (int i = 11; i < 60; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<juce::uint8>(i);
    b[60] = 0xF7;
    return b;
}

Bytes currentStateDump()
{
    Bytes b = kHeader;
    b.insert(b.end(), { 0x7C, 0x02, 18, 0x01 });
    for (int i = 0; i < 17; ++i)
        b.push_back(static_cast<juce::uint8>(i + 1));
    b.push_back(0xF7);
    return b;
}

Bytes levelReply()
{
    Bytes b = kHeader;
    b.insert(b.end(), { 0x7F, 0x7F });
    b.resize(21, 0);
    b[18] = 40;
    b[20] = 0xF7;
    return b;
}

void setUpState()
{
    resetDeviceState();
    gDeviceProductId = 4142;
    gWantedProductId = 4142;
}

void applyLoop(benchmark::State& st, const std::vector<Bytes>& replies)
{
    setUpState();
    auto root = vexlo::test::makeStateTree();
    std::size_t i = 0;
    for (auto _ : st)
    {
        const auto& b = replies[i++ % replies.size()];
        applyIncomingReply(root, b.data(), static_cast<int>(b.size()));
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()));
}

void BM_ApplyOneByteValue(benchmark::State& st)
{
    // Alternating values, so every reply changes the tree.
    applyLoop(st, { oneByteValue(10), oneByteValue(20) });
}
BENCHMARK(BM_ApplyOneByteValue);

void BM_ApplyLevel(benchmark::State& st) { applyLoop(st, { levelReply() }); }
BENCHMARK(BM_ApplyLevel);

void BM_ApplyCurrentStateDump(benchmark::State& st) { applyLoop(st, { currentStateDump() }); }
BENCHMARK(BM_ApplyCurrentStateDump);

void BM_ApplyModeDump(benchmark::State& st) { applyLoop(st, { modeDump() }); }
BENCHMARK(BM_ApplyModeDump);

// The MIDI callback's copy and post, then the message loop applying the batch.
void BM_CallbackHandOverAndApply(benchmark::State& st)
{
    setUpState();
    Host host;
    host.getState() = vexlo::test::makeStateTree();
    gHost = &host;
    Host::MidiInputHandler handler;
    const int batch = static_cast<int>(st.range(0));
    const auto a = oneByteValue(10);
    const auto b = oneByteValue(20);
    const juce::MidiMessage ma(a.data(), static_cast<int>(a.size()));
    const juce::MidiMessage mb(b.data(), static_cast<int>(b.size()));
    auto* mm = juce::MessageManager::getInstance();

    for (auto _ : st)
    {
        for (int i = 0; i < batch; ++i)
            handler.handleIncomingMidiMessage(nullptr, (i & 1) ? mb : ma);
        // An empty call behind the batch marks where it ends.
        bool done = false;
        juce::MessageManager::callAsync([&done] { done = true; });
        while (! done)
            mm->runDispatchLoopUntil(0);
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * batch);
    gHost = nullptr;
    host.midiInputHandler.reset();
}
BENCHMARK(BM_CallbackHandOverAndApply)->Arg(64);
} // namespace
