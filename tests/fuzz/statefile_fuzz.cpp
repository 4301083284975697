// Loads generated project files through the application's own load and
// checks that a refused file leaves the live state as it was, that an
// accepted one has the state tree's shape and holds only numbers a control
// can hold, that its mode dumps are built from whatever layout numbers it
// holds, that the quick tree reader agrees with the framework, and (through
// the parser watch linked in) that nothing nested deeper than the limit
// reaches the framework's XML parser.
#include "device/Host.h"
#include "device/ModeDump.h"
#include "device/StateFile.h"
#include "support/FuzzInput.h"
#include "support/StateTreeFixture.h"

#include <cstdint>

using namespace NsVexlo;

namespace
{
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
        // The load brings values into the shipped preset's ranges.
        if (! readPresetTree().isValid())
            __builtin_trap();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    auto& host = *setup.host;
    host.getState() = vexlo::test::makeEmptyStateTree();
    const auto before = host.getState();

    const auto bytes = vexlo::fuzz::expandFuzzInput(data, size);
    if (! setup.file.replaceWithData(bytes.getData(), bytes.getSize()))
        __builtin_trap();

    const auto result = host.loadMapping(setup.file);
    vexlo::fuzz::checkControlNumbers(host.getState());
    if (result.failed())
    {
        if (host.getState() != before || ! host.getState().isEquivalentTo(vexlo::test::makeEmptyStateTree()))
            __builtin_trap();
    }
    else
    {
        if (! hasStateTreeShape(host.getState()))
            __builtin_trap();
        // What the load sends to the card, for every mode of every slot.
        for (const auto& slot : host.getState())
            for (const auto& mode : slot)
            {
                ModeDumpBytes dump;
                writeModeSettingsDump(mode, 1, 4142, dump);
                if (dump[kModeDumpSize - 1] != 0xF7)
                    __builtin_trap();
            }
    }

    // What the quick reader takes, it reads into the tree the framework makes.
    const auto text = setup.file.loadFileAsString();
    const auto quick = readPlainXmlTree(text, kMaxStateFileDepth);
    if (quick.isValid() && ! quick.isEquivalentTo(juce::ValueTree::fromXml(text)))
        __builtin_trap();
    return 0;
}
