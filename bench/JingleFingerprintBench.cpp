/*
 * Measures how fast a 1 MiB block can be fingerprinted, once by a direct loop kept here and once
 * by NsVexlo::fingerprintBytes. Both benchmarks build their block before timing starts, so the two
 * bytes-per-second figures can be compared.
 */
#include "device/JingleLibrary.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
juce::MemoryBlock jingleBytes(size_t size)
{
    juce::MemoryBlock bytes(size);
    // The fixed seed gives both benchmarks identical bytes on each run.
    juce::Random random(11);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(random.nextInt(256));
    return bytes;
}

// The formula as written, two sines per byte: the baseline for the table of byte sines.
int directFingerprint(const juce::MemoryBlock& bytes)
{
    double acc = 0.0;
    const auto* p = static_cast<const juce::uint8*>(bytes.getData());
    // Each step feeds on the previous result, so the bytes must be taken in order.
    for (size_t i = 0; i < bytes.getSize(); ++i)
        acc = std::sin(3.0 * (acc + std::sin(static_cast<double>(p[i]))));
    // acc stays within -1 to 1, so the result lies between 0 and 10000000 and fits an int; an
    // empty block gives 0.
    return static_cast<int>(std::fabs(10000000.0 * acc));
}

void BM_FingerprintDirect(benchmark::State& state)
{
    const auto bytes = jingleBytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(directFingerprint(bytes));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_FingerprintBytes(benchmark::State& state)
{
    const auto bytes = jingleBytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(NsVexlo::fingerprintBytes(bytes, 3, 0.0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_FingerprintDirect)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FingerprintBytes)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
