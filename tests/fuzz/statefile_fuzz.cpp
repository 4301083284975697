// Loads arbitrary bytes as a project file and checks that a refused file
// leaves the live state as it was, that an accepted one has the state tree's
// shape, and that what the plain-XML check lets through parses, no deeper
// than its limit, and that the quick tree reader agrees with the framework.
#include "device/Host.h"
#include "device/StateFile.h"
#include "support/StateTreeFixture.h"

#include <cstdint>

using namespace NsVexlo;

namespace
{
int depthOf(const juce::XmlElement& e)
{
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        deepest = juce::jmax(deepest, depthOf(*child));
    return deepest + 1;
}

struct Setup
{
    juce::File folder = juce::File::createTempFile("vexlo-fuzz");
    juce::File file = folder.getChildFile("project.vexlo");
    std::unique_ptr<Host> host;

    Setup()
    {
        folder.createDirectory();
        AppSettings::setFolderOverride(folder.getChildFile("store"));
        host = std::make_unique<Host>();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    auto& host = *setup.host;
    host.getState() = vexlo::test::makeEmptyStateTree();
    const auto before = host.getState();

    if (! setup.file.replaceWithData(data, size))
        __builtin_trap();

    const auto result = host.loadMapping(setup.file);
    if (result.failed())
    {
        if (host.getState() != before || ! host.getState().isEquivalentTo(vexlo::test::makeEmptyStateTree()))
            __builtin_trap();
    }
    else if (! hasStateTreeShape(host.getState()))
    {
        __builtin_trap();
    }

    // What the check lets through, the parser reads whole and no deeper.
    const auto text = setup.file.loadFileAsString();
    if (isPlainXml(text, kMaxStateFileDepth))
    {
        const auto xml = juce::parseXML(text);
        if (xml == nullptr || depthOf(*xml) > kMaxStateFileDepth)
            __builtin_trap();
    }

    // What the quick reader takes, it reads into the tree the framework makes.
    const auto quick = readPlainXmlTree(text, kMaxStateFileDepth);
    if (quick.isValid() && ! quick.isEquivalentTo(juce::ValueTree::fromXml(text)))
        __builtin_trap();
    return 0;
}
