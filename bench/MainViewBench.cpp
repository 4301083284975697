// What one layout pass of the main view costs: one resize of the application's
// window holding it, from the window's new size to every child placed (the
// mixer section's layout included), beside the same window holding a plain
// component (the floor). The device link runs on the shipped preset with the
// store and the jingle folders in temporary folders. Run under an X display.
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/Host.h"
#include "device/JingleLibrary.h"
#include "device/LevelMeter.h"
#include "shell/DemoRunnerApplication.h"
#include "support/ControlSupport.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

using namespace NsVexlo;

namespace
{
// Two sizes below the screen's limits, so that each resize is kept as it is.
void resizeInTurn(benchmark::State& state, DemoRunnerApplication::MainAppWindow& window)
{
    if (window.getPeer() == nullptr)
    {
        state.SkipWithError("no window peer (no display?)");
        return;
    }
    bool wide = false;
    for (auto _ : state)
    {
        wide = ! wide;
        window.setSize(wide ? 1200 : 1070, wide ? 771 : 687);
    }
}

void BM_MainViewLayout(benchmark::State& state)
{
    vexlo::test::TemporarySettingsFolder settings;
    vexlo::test::TemporaryFolder jingles;
    setJingleFoldersOverride(jingleFoldersUnder(jingles.get(), platformJingleFolders().factory));
    resetDeviceState();
    Host host;
    host.getState() = vexlo::test::loadShippedPreset();
    gHost = &host;
    {
        DemoRunnerApplication::MainAppWindow window("Vexlo");
        // Only the layout is measured: the device link's ticks stay out.
        if (gMyTimer != nullptr)
            gMyTimer->stopTimer();
        if (gPeakTimer != nullptr)
            gPeakTimer->stopTimer();
        vexlo::test::settle(100);
        resizeInTurn(state, window);
    }
    gHost = nullptr;
    resetDeviceState();
    setJingleFoldersOverride(std::nullopt);
}
BENCHMARK(BM_MainViewLayout)->Unit(benchmark::kMicrosecond);

void BM_PlainViewLayout(benchmark::State& state)
{
    DemoRunnerApplication::MainAppWindow window("Vexlo", [] { return std::make_unique<juce::Component>(); });
    vexlo::test::settle(100);
    resizeInTurn(state, window);
}
BENCHMARK(BM_PlainViewLayout)->Unit(benchmark::kMicrosecond);
} // namespace
