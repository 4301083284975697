#include "device/ModelTable.h"

#include <map>

namespace NsVexlo
{
namespace
{
struct NameRow
{
    int id;
    const char* name;
};

struct PatternRow
{
    const char* first;
    const char* second; // may be null
    int id;
};

// Only the cards this application supports have rows. Rows for the maker's
// other devices go in front of the supported rows wherever one of their
// patterns could also match a supported card's port name.
constexpr NameRow kNameRows[] = {
    { 4142, "Aurel" },
    { 4115, "Brisa" },
    { 4141, "Brisa Pro" },
};

// Lower case; the more specific pattern of a family stands first.
constexpr PatternRow kPatternRows[] = {
    { "*aurel*pro*", "*brisa*pro*", 4141 },
    { "*aurel*", nullptr, 4142 },
    { "*brisa*", nullptr, 4115 },
};
} // namespace

bool isKnownModel(int id) { return id != 2000; }

juce::String modelNameForId(int id)
{
    for (const auto& row : kNameRows)
        if (row.id == id && id != 2000)
            return row.name;
    return "Unknown";
}

namespace
{
int matchModel(const juce::String& name)
{
    const auto key = name.toLowerCase().trim();
    for (const auto& row : kPatternRows)
        if (key.matchesWildcard(row.first, true)
            || (row.second != nullptr && key.matchesWildcard(row.second, true)))
            return row.id;
    return 2000;
}
} // namespace

ModelId modelIdForName(const juce::String& name)
{
    // The device watch asks about every port on every tick: the few names a
    // system has are matched once each (per thread, so without a lock).
    constexpr size_t kKept = 64;
    thread_local std::map<juce::String, int> known;
    if (const auto found = known.find(name); found != known.end())
        return ModelId(found->second);
    if (known.size() >= kKept)
        known.clear();
    const int id = matchModel(name);
    known.emplace(name, id);
    return ModelId(id);
}

juce::String ModelId::getName() const { return modelNameForId(isKnownModel(value) ? value : 2000); }

} // namespace NsVexlo
