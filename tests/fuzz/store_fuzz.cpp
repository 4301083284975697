// Starts from generated store files through the application's own start and
// quit (the store opened, the state read and merged with the shipped preset,
// then stored and saved by the framework, which parses every value again) and
// checks that the framework either read the file or it was kept aside byte for
// byte, that the state holds only numbers a control can hold, and (through the
// parser watch linked in) that nothing nested deeper than the limit reaches
// the framework's XML parser.
#include "device/Host.h"
#include "support/FuzzInput.h"

#include <cstdint>

using namespace NsVexlo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const juce::File folder = [] {
        auto f = juce::File::createTempFile("vexlo-fuzz-store");
        AppSettings::setFolderOverride(f);
        if (! readPresetTree().isValid())
            __builtin_trap();
        return f;
    }();

    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile("Vexlo.conf");
    const auto bytes = vexlo::fuzz::expandFuzzInput(data, size);
    if (! file.replaceWithData(bytes.getData(), bytes.getSize()))
        __builtin_trap();

    bool readable = false;
    {
        Host host;
        auto* store = host.getSettings().store();
        if (store == nullptr)
            __builtin_trap();
        readable = store->isValidFile();
        vexlo::fuzz::checkControlNumbers(host.getState());
        host.saveState();
    }

    // Read by the framework, or kept aside whole.
    const auto kept = folder.findChildFiles(juce::File::findFiles, false, "Vexlo.conf.unreadable-*");
    if (kept.size() > 1 || (kept.isEmpty() && ! readable))
        __builtin_trap();
    if (kept.size() == 1)
    {
        juce::MemoryBlock keptBytes;
        if (! kept[0].loadFileAsData(keptBytes) || keptBytes != bytes)
            __builtin_trap();
    }
    return 0;
}
