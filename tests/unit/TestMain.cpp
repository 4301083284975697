#include "device/JingleLibrary.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Without an application factory JUCE takes itself for a plug-in and a
    // bare Xvfb ends the process on the first missing atom.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    vexlo::test::TemporarySettingsFolder settings;
    vexlo::test::TemporaryFolder jingleRoot;
    NsVexlo::setJingleFoldersOverride(NsVexlo::jingleFoldersUnder(
        jingleRoot.get(), NsVexlo::platformJingleFolders().factory));
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
