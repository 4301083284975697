#include "shell/DemoRegistry.h"

#include "device/AssetLocation.h"
#include "interface/view/ProductViewFactory.h"

juce::Array<DemoRegistryCategory>& demoCategoryList()
{
    static juce::Array<DemoRegistryCategory> list;
    return list;
}

DemoRegistryCategory& findOrAddCategory(const juce::String& name)
{
    auto& list = demoCategoryList();
    for (auto& category : list)
        if (category.name == name)
            return category;
    list.add({ name, {} });
    return list.getReference(list.size() - 1);
}

juce::File registryResourcesFolder(const juce::File& executable)
{
    if (executable == juce::File())
        return {};
    return executable.getParentDirectory().getParentDirectory().getChildFile("Resources");
}

void registerDemoEntry(std::function<std::unique_ptr<juce::Component>()> create,
                       const juce::String& relativePath, const juce::String& category, bool isHeavyweight)
{
    const auto resources = registryResourcesFolder(NsVexlo::runningExecutable());
    if (resources == juce::File())
        return;
    findOrAddCategory(category).entries.add({ resources.getChildFile(relativePath), std::move(create), isHeavyweight });
}

std::unique_ptr<juce::Component> createRegisteredProductView() { return createVexloMainComp(); }

void registerDemos_Tessels() { registerDemoEntry(createRegisteredProductView, "Audio/Vexlo", "Audio", false); }

void registerAllDemoEntries() { registerDemos_Tessels(); }

namespace
{
struct SchemeRow
{
    const char* name;
    juce::uint32 dark, light;
};

// Token type names of the source-code tokeniser.
constexpr SchemeRow kSchemeRows[] = {
    { "Error", 0xFFE60000, 0xFFCC0000 },      { "Comment", 0xFF72D20C, 0xFF00AA00 },
    { "Keyword", 0xFFEE6F6F, 0xFF0000CC },    { "Operator", 0xFFC4EB19, 0xFF225500 },
    { "Identifier", 0xFFCFCFCF, 0xFF000000 }, { "Integer", 0xFF42C8C4, 0xFF880000 },
    { "Float", 0xFF885500, 0xFF885500 },      { "String", 0xFFBC45DD, 0xFF990099 },
    { "Bracket", 0xFF058202, 0xFF000055 },    { "Punctuation", 0xFFCFBEFF, 0xFF004400 },
    { "Preprocessor Text", 0xFFF8F631, 0xFF660000 },
};

juce::CodeEditorComponent::ColourScheme makeScheme(bool dark)
{
    juce::CodeEditorComponent::ColourScheme scheme;
    for (const auto& row : kSchemeRows)
        scheme.set(row.name, juce::Colour(dark ? row.dark : row.light));
    return scheme;
}
} // namespace

juce::CodeEditorComponent::ColourScheme darkCodeEditorScheme() { return makeScheme(true); }
juce::CodeEditorComponent::ColourScheme lightCodeEditorScheme() { return makeScheme(false); }
