#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// The same executable run by a parent process as its worker: it answers each
// tree the parent sends with "REPLY" carrying "countPlusOne".
class DemoSlaveProcess : public juce::ChildProcessWorker, private juce::DeletedAtShutdown
{
public:
    DemoSlaveProcess();
    ~DemoSlaveProcess() override;

    void handleMessageFromCoordinator(const juce::MemoryBlock& block) override;
    void handleConnectionMade() override;
    void handleConnectionLost() override;

    static juce::ValueTree replyTo(const juce::ValueTree& incoming);
};

// What the parent passes on the worker's command line.
extern const char* const kWorkerToken;

// True when the command line names the worker role (it may still fail to connect).
bool isWorkerCommandLine(const juce::String& commandLine);

// True when this process is now a worker connected to its parent.
bool startChildProcessWorker(const juce::String& commandLine);

juce::MemoryBlock valueTreeToMemoryBlock(const juce::ValueTree& tree);
// The tree in the block, or an invalid tree when the block holds none that
// its own size can carry (counts, sizes and nesting are checked, not trusted).
juce::ValueTree memoryBlockToValueTree(const juce::MemoryBlock& block);
