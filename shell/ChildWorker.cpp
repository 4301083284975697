#include "shell/ChildWorker.h"

const char* const kWorkerToken = "vxwork7";

DemoSlaveProcess::DemoSlaveProcess() = default;
DemoSlaveProcess::~DemoSlaveProcess() = default;

juce::ValueTree DemoSlaveProcess::replyTo(const juce::ValueTree& incoming)
{
    juce::ValueTree reply("REPLY");
    // A missing or non-numeric count reads as 0.
    reply.setProperty("countPlusOne", static_cast<int>(incoming.getProperty("count")) + 1, nullptr);
    return reply;
}

void DemoSlaveProcess::handleMessageFromCoordinator(const juce::MemoryBlock& block)
{
    sendMessageToCoordinator(valueTreeToMemoryBlock(replyTo(memoryBlockToValueTree(block))));
}

void DemoSlaveProcess::handleConnectionMade()
{
    sendMessageToCoordinator(valueTreeToMemoryBlock(juce::ValueTree("HelloWorld")));
}

void DemoSlaveProcess::handleConnectionLost() { juce::JUCEApplicationBase::quit(); }

bool isWorkerCommandLine(const juce::String& commandLine)
{
    return commandLine.trim().startsWith("--" + juce::String(kWorkerToken) + ":");
}

bool startChildProcessWorker(const juce::String& commandLine)
{
    auto worker = std::make_unique<DemoSlaveProcess>();
    if (! worker->initialiseFromCommandLine(commandLine, kWorkerToken, 0))
        return false;
    worker.release();
    return true;
}

juce::MemoryBlock valueTreeToMemoryBlock(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out(256);
    tree.writeToStream(out);
    return out.getMemoryBlock();
}

juce::ValueTree memoryBlockToValueTree(const juce::MemoryBlock& block)
{
    return juce::ValueTree::readFromData(block.getData(), block.getSize());
}
