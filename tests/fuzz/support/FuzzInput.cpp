/*
 * Turns fuzzer bytes into file contents, and checks the tree that comes of loading them. The fuzz
 * targets write the expanded block to a file, let the application load it, then pass the live
 * state to the number check, which traps on the first bad value.
 */
#include "FuzzInput.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace vexlo::fuzz
{
namespace
{
// A nesting 50,000 deep, escaped, and some of its closings.
constexpr size_t kExpansionBudget = 640 * 1024;
} // namespace

juce::MemoryBlock expandFuzzInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string_view pieces[] = { "<a>", "&lt;a&gt;", "</a>", "&lt;/a&gt;" }; // 0x01 to 0x04
    static const std::string_view numbers[] = {
        "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e39", "-1e39", "1e308", "-1e308", "1e309",
        "99999999999999999999", "2147483647", "-2147483648", "4294967296", "3.4028235e38", "3.4028236e38",
        "1e-320", "-0", "9223372036854775807",
    };
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
    {
        const auto b = data[i];
        if (b < 0x01 || b > 0x05)
        {
            out.push_back(static_cast<char>(b));
            continue;
        }
        // Consumes the count byte too. A marker at the very end counts as 0, so a final 0x01 still
        // gives 200 tags.
        const int n = i + 1 < size ? data[++i] : 0;
        if (b == 0x05)
        {
            // Wraps round the 20 entries: 22 picks index 2, "-nan".
            out += numbers[static_cast<size_t>(n) % std::size(numbers)];
            continue;
        }
        // Within a budget, so that every run stays quick; past it the bytes are themselves.
        const auto piece = pieces[b - 1];
        // For example, 0x01 then 4 gives 1000 copies of "<a>", 3000 bytes.
        const auto count = static_cast<size_t>((n + 1) * 200);
        if (out.size() + count * piece.size() > kExpansionBudget)
        {
            out.push_back(static_cast<char>(b));
            out.push_back(static_cast<char>(n));
            continue;
        }
        for (size_t k = 0; k < count; ++k)
            out += piece;
    }
    return juce::MemoryBlock(out.data(), out.size());
}

void checkControlNumbers(const juce::ValueTree& tree)
{
    static const juce::Identifier positions[] = { "value", "defa", "off", "last" };
    for (const auto& slot : tree)
        for (const auto& section : slot)
            for (const auto& control : section)
                for (const auto& id : positions)
                {
                    if (! control.hasProperty(id))
                        continue;
                    const auto d = static_cast<double>(control.getProperty(id));
                    // The finite test is needed for NaN, which compares false with the maximum;
                    // 1e39 is finite as a double but fails the range test.
                    if (! std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                        __builtin_trap();
                }
}
} // namespace vexlo::fuzz
