// Opens arbitrary bytes as the settings store and checks that the framework
// either read them or they were kept aside byte for byte, never overwritten.
#include "device/Host.h"
#include "support/StateTreeFixture.h"

#include <cstdint>

using namespace NsVexlo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const juce::File folder = [] {
        auto f = juce::File::createTempFile("vexlo-fuzz-store");
        AppSettings::setFolderOverride(f);
        return f;
    }();
    static const auto preset = vexlo::test::makeEmptyStateTree();

    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile("Vexlo.conf");
    if (! file.replaceWithData(data, size))
        __builtin_trap();

    bool readable = false;
    {
        AppSettings settings;
        auto* store = settings.store();
        if (store == nullptr)
            __builtin_trap();
        readable = store->isValidFile();
        const auto xml = store->getXmlValue("state");
        mergeStoredState(preset, xml.get());
    }

    // Read by the framework, or kept aside whole.
    const auto kept = folder.findChildFiles(juce::File::findFiles, false, "Vexlo.conf.unreadable-*");
    if (kept.size() > 1 || (kept.isEmpty() && ! readable))
        __builtin_trap();
    if (kept.size() == 1)
    {
        juce::MemoryBlock keptBytes;
        if (! kept[0].loadFileAsData(keptBytes) || keptBytes != juce::MemoryBlock(data, size))
            __builtin_trap();
    }
    return 0;
}
