// Checks the jingle name rules on arbitrary names: a name gives a direct child
// of its folder with exactly that name, or nothing, and nothing exactly when
// the name check refuses it.
#include "device/JingleLibrary.h"

#include <cstdint>

using namespace NsVexlo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const juce::File folders[] = { juce::File("/base/jingles/using/1"), juce::File("/") };
    // Names reach the rules as text: file names and typed names are valid UTF-8.
    const auto* text = reinterpret_cast<const char*>(data);
    if (! juce::CharPointer_UTF8::isValidString(text, static_cast<int>(size)))
        return 0;
    const auto name = juce::String::fromUTF8(text, static_cast<int>(size));

    for (const auto& folder : folders)
    {
        const auto child = childNamed(folder, name);
        if ((child != juce::File()) != isPlainJingleName(name))
            __builtin_trap();
        if (child != juce::File() && (child.getParentDirectory() != folder || child.getFileName() != name))
            __builtin_trap();
    }
    if (! isPlainJingleName(name) && ! invalidJingleNameMessage(name).startsWith("WARNING: "))
        __builtin_trap();
    return 0;
}
