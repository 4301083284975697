// The application as it runs with a card attached and signal at its input:
// the application's own start, over a simulated card that speaks the whole
// protocol and answers every level request with a level above -46 dB that
// differs from the one before, so that the level meter polls at its fast
// rate and shows a new level on every answer. Measured against the bare
// window by bench/idle/compare --card.
#include "shell/DemoRunnerApplication.h"
#include "support/ProtocolCard.h"

#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    auto owned = std::make_unique<vexlo::test::SimulatedCard>();
    auto& ports = *owned;
    NsVexlo::installMidiPorts(std::move(owned));
    int rc = 0;
    {
        vexlo::test::ProtocolCard card(ports, 4142, vexlo::test::kAurelPort);
        // -36 dB up to -6 dB and back down.
        std::vector<int> steps;
        for (int step = 10; step <= 40; ++step)
            steps.push_back(step);
        for (int step = 39; step > 10; --step)
            steps.push_back(step);
        card.setLevelSteps(steps);
        card.plugIn();

        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
            return new DemoRunnerApplication();
        };
        rc = juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
        // What shows that the meter polled: the card's count of messages.
        std::fprintf(stderr, "the card received %zu messages\n", ports.receivedCount());
    }
    NsVexlo::installMidiPorts(nullptr);
    return rc;
}
