/*
 * Sets the factory JUCE's main uses to create DemoRunnerApplication, then runs that main.
 */
#include "shell/DemoRunnerApplication.h"

int main(int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return new DemoRunnerApplication();
    };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
