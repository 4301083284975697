#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

// The process-wide list of views the shell can show, by category.
struct DemoRegistryEntry
{
    juce::File file; // shown as text in the code view; its name labels the entry
    std::function<std::unique_ptr<juce::Component>()> create;
    bool isHeavyweight = false;
};

struct DemoRegistryCategory
{
    juce::String name;
    juce::Array<DemoRegistryEntry> entries;
};

// A reference into the list is good only until the next category is added.
juce::Array<DemoRegistryCategory>& demoCategoryList();
DemoRegistryCategory& findOrAddCategory(const juce::String& name);

void registerDemoEntry(std::function<std::unique_ptr<juce::Component>()> create,
                       const juce::String& relativePath, const juce::String& category, bool isHeavyweight);
void registerAllDemoEntries();
void registerDemos_Tessels();
std::unique_ptr<juce::Component> createRegisteredProductView();

// The resources folder the entries' files lie in: empty when the executable
// is not known.
juce::File registryResourcesFolder(const juce::File& executable);

juce::CodeEditorComponent::ColourScheme darkCodeEditorScheme();
juce::CodeEditorComponent::ColourScheme lightCodeEditorScheme();
