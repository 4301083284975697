#pragma once

#include <juce_core/juce_core.h>

namespace NsVexlo
{
// A card model id, copied by value; 2000 means no known model.
class ModelId
{
public:
    explicit ModelId(int id = 2000) noexcept : value(id) {}
    int get() const noexcept { return value; }
    juce::String getName() const;

private:
    int value;
};

bool isKnownModel(int id);
juce::String modelNameForId(int id);
ModelId modelIdForName(const juce::String& name);

} // namespace NsVexlo
