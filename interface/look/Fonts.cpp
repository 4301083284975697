#include "interface/look/Fonts.h"

#include "device/AssetLocation.h"
#include "device/Constants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace NsVexlo
{
namespace
{
juce::File firstFontFile(const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};
    for (auto* pattern : { "chinese.ttf", "*.ttf", "*.otf" })
    {
        const auto found = folder.findChildFiles(juce::File::findFiles, false, pattern);
        if (! found.isEmpty())
            return found.getFirst();
    }
    return {};
}

// The framework's FreeType loader dereferences a face it failed to open, so a
// file that is not a font (or has no character map) must not reach it.
bool frameworkCanOpenFont(const juce::MemoryBlock& data)
{
#if JUCE_LINUX || JUCE_BSD
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data.getData()),
                                 static_cast<FT_Long>(data.getSize()), 0, &face)
              == 0;
    if (ok)
    {
        ok = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 || face->num_charmaps > 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
#else
    return ! data.isEmpty();
#endif
}

// Null when the file is missing, unreadable or not a font the framework can
// read: a face without a name has no glyphs and would draw nothing.
juce::Typeface::Ptr typefaceFromFile(const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData(data) || data.isEmpty() || ! frameworkCanOpenFont(data))
        return nullptr;
    auto typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;
    return typeface;
}

struct BaseFont
{
    juce::Typeface::Ptr loaded;
    juce::Font font;
};

const BaseFont& baseFont()
{
    static const BaseFont base = [] {
        auto typeface = typefaceFromFile(firstFontFile(getAssetPath("font/", false)));
        auto font = typeface != nullptr ? juce::Font(typeface).withHeight(12.0f) : monospaceFallbackFont(12.0f);
        return BaseFont { typeface, font };
    }();
    return base;
}
} // namespace

const juce::Font& gUiFont()
{
    // Fonts need the framework: never made during static initialisation.
    jassert(juce::MessageManager::getInstanceWithoutCreating() != nullptr);
    return baseFont().font;
}

juce::Font loadAppTypeface(float height) { return loadAppTypefaceFrom(getAssetPath("font/", false), height); }

juce::Font loadAppTypefaceFrom(const juce::File& fontFolder, float height)
{
    if (auto typeface = typefaceFromFile(firstFontFile(fontFolder)))
        return juce::Font(typeface).withHeight(height);
    return monospaceFallbackFont(height);
}

juce::Font monospaceFallbackFont(float height)
{
#if JUCE_MAC || JUCE_WINDOWS
    const auto name = monospaceFontName(isWindows());
#else
    // Neither of those faces exists here and faces are matched by their exact
    // name, so take the framework's pick of the installed monospace faces.
    const auto name = juce::Font::getDefaultMonospacedFontName();
#endif
    return juce::Font(name, height, juce::Font::bold);
}

void installProductTypeface()
{
    if (auto& typeface = baseFont().loaded)
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface(typeface);
}

} // namespace NsVexlo
