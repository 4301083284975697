/*
 * Finds the product's font file, turns it into a typeface and hands out fonts made from it, with a
 * bold monospace face when no usable file is found. On Linux and BSD, FileTypeface reads outlines
 * through FreeType and adds glyphs as they are asked for; elsewhere JUCE builds the typeface from
 * the file's bytes. baseFont keeps one result for the whole run, shared by gUiFont and
 * installProductTypeface, while the loadAppTypeface functions open the file again at each call.
 */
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
// The pattern order decides: with "a.otf" and "b.ttf" in the folder, "b.ttf" wins because "*.ttf"
// is tried first. Subfolders are not searched. An empty File means that nothing was found.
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

#if JUCE_LINUX || JUCE_BSD
// The product's face, read by FreeType from its file. The framework's own
// loader of a face from memory first scans every font installed on the system
// (tens of milliseconds before the window can appear, far more on a desktop
// with many fonts) and keeps a copy of the whole file in memory. The glyphs
// are made here exactly as the framework makes them, so text looks the same.
class FileTypeface : public juce::CustomTypeface
{
public:
    // Null when FreeType cannot open the file or the face has no character
    // map or no name: such a face would draw nothing.
    static juce::Typeface::Ptr open(const juce::File& file)
    {
        // Each typeface has a FreeType library of its own. Until the constructor takes over both
        // handles, every failing exit has to release what was opened so far.
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.getFullPathName().toRawUTF8(), 0, &face) != 0)
        {
            FT_Done_FreeType(library);
            return nullptr;
        }
        // The height, ascender minus descender, must be positive because all glyph measures are
        // divided by it. The descender is normally negative: 800 and -200 give 1000.
        const bool usable = (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 || face->num_charmaps > 0)
                            && face->family_name != nullptr && *face->family_name != 0
                            && face->ascender - face->descender > 0;
        if (! usable)
        {
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            return nullptr;
        }
        return new FileTypeface(library, face);
    }

    ~FileTypeface() override
    {
        // The face goes first: FT_Done_FreeType also destroys the faces still open in its library,
        // so the other order would release the face twice.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    // JUCE calls this for a character that is not yet in its glyph table; addGlyph stores it
    // there, so later uses skip FreeType. A character the face lacks has index 0, which loads the
    // face's missing-glyph shape.
    bool loadGlyphIfPossible(juce::juce_wchar character) override
    {
        const auto glyphIndex = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
        if (FT_Load_Glyph(face, glyphIndex,
                          FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING)
                != 0
            || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return false;

        // FT_LOAD_NO_SCALE leaves measures in font units; this makes them fractions of the font
        // height. With a height of 1000, an advance of 500 becomes 0.5.
        const auto scale = 1.0f / static_cast<float>(face->ascender - face->descender);
        juce::Path shape;
        if (! glyphShape(shape, face->glyph->outline, scale))
            return false;

        addGlyph(character, shape, static_cast<float>(face->glyph->metrics.horiAdvance) * scale);
        // Must follow addGlyph, because JUCE stores a kerning pair with its left-hand glyph.
        if ((face->face_flags & FT_FACE_FLAG_KERNING) != 0)
            addKerning(static_cast<juce::uint32>(character), glyphIndex);
        return true;
    }

private:
    FileTypeface(FT_Library l, FT_Face f) : library(l), face(f)
    {
        // The third value is the ascent as a share of the height, 800 / 1000 = 0.8 for the face
        // above. The space is the default character.
        setCharacteristics(juce::String::fromUTF8(face->family_name),
                           face->style_name != nullptr ? juce::String::fromUTF8(face->style_name) : juce::String(),
                           static_cast<float>(face->ascender) / static_cast<float>(face->ascender - face->descender),
                           L' ');
    }

    // Turns FreeType's contours into closed subpaths. False means a malformed cubic segment; the
    // caller then discards the partly built shape and adds no glyph.
    static bool glyphShape(juce::Path& shape, const FT_Outline& outline, float scaleX)
    {
        // FreeType's y axis points up and JUCE's points down, hence the negative factor.
        const auto scaleY = -scaleX;
        const auto* contours = outline.contours;
        const auto* tags = outline.tags;
        const auto* points = outline.points;

        for (int c = 0; c < outline.n_contours; ++c)
        {
            // contours holds the index of each contour's last point: with 3 and 7, the second
            // contour covers points 4 to 7.
            const int startPoint = c == 0 ? 0 : contours[c - 1] + 1;
            const int endPoint = contours[c];

            for (int p = startPoint; p <= endPoint; ++p)
            {
                const auto x = scaleX * static_cast<float>(points[p].x);
                const auto y = scaleY * static_cast<float>(points[p].y);

                if (p == startPoint)
                {
                    // A contour may open with a control point, which the curve does not pass
                    // through. It then starts at the last point if that lies on the curve, or else
                    // halfway between the two control points.
                    if (FT_CURVE_TAG(tags[p]) == FT_CURVE_TAG_CONIC)
                    {
                        auto x2 = scaleX * static_cast<float>(points[endPoint].x);
                        auto y2 = scaleY * static_cast<float>(points[endPoint].y);
                        if (FT_CURVE_TAG(tags[endPoint]) != FT_CURVE_TAG_ON)
                        {
                            x2 = (x + x2) * 0.5f;
                            y2 = (y + y2) * 0.5f;
                        }
                        shape.startNewSubPath(x2, y2);
                    }
                    else
                    {
                        shape.startNewSubPath(x, y);
                    }
                }

                if (FT_CURVE_TAG(tags[p]) == FT_CURVE_TAG_ON)
                {
                    if (p != startPoint)
                        shape.lineTo(x, y);
                }
                else if (FT_CURVE_TAG(tags[p]) == FT_CURVE_TAG_CONIC)
                {
                    // The last point's segment ends at the contour's first point, so the index
                    // wraps round.
                    const int next = p == endPoint ? startPoint : p + 1;
                    auto x2 = scaleX * static_cast<float>(points[next].x);
                    auto y2 = scaleY * static_cast<float>(points[next].y);
                    // Two quadratic control points in a row imply a curve point midway between
                    // them: (100, 0) and (0, 100) meet at (50, 50). The second one is left for the
                    // next pass as the control point of its own segment.
                    if (FT_CURVE_TAG(tags[next]) == FT_CURVE_TAG_CONIC)
                    {
                        x2 = (x + x2) * 0.5f;
                        y2 = (y + y2) * 0.5f;
                    }
                    else
                    {
                        // The on-curve point is this segment's end, so it is skipped to avoid a
                        // needless line to it.
                        ++p;
                    }
                    shape.quadraticTo(x, y, x2, y2);
                }
                else if (FT_CURVE_TAG(tags[p]) == FT_CURVE_TAG_CUBIC)
                {
                    const int next1 = p + 1;
                    // A cubic segment needs two control points and an end point on the curve. If
                    // the second control point closes the contour, the end is its first point.
                    const int next2 = p == endPoint - 1 ? startPoint : p + 2;
                    // The range test comes first so that the tag after the contour's last point is
                    // not read.
                    if (p >= endPoint || FT_CURVE_TAG(tags[next1]) != FT_CURVE_TAG_CUBIC
                        || FT_CURVE_TAG(tags[next2]) != FT_CURVE_TAG_ON)
                        return false;
                    shape.cubicTo(x, y, scaleX * static_cast<float>(points[next1].x),
                                  scaleY * static_cast<float>(points[next1].y),
                                  scaleX * static_cast<float>(points[next2].x),
                                  scaleY * static_cast<float>(points[next2].y));
                    // Together with the loop's own increment this passes the three points just
                    // used.
                    p += 2;
                }
            }
            shape.closeSubPath();
        }
        return true;
    }

    // Tries the new glyph as the left half of a pair with every character the face maps, so the
    // cost grows with the size of the font. A kerning of -50 at height 1000 is stored as -0.05.
    void addKerning(juce::uint32 character, FT_UInt glyphIndex)
    {
        const auto height = static_cast<float>(face->ascender - face->descender);
        FT_UInt rightGlyphIndex = 0;
        auto rightCharCode = FT_Get_First_Char(face, &rightGlyphIndex);
        // FreeType sets the glyph index to 0 once the character map is exhausted.
        while (rightGlyphIndex != 0)
        {
            FT_Vector kerning;
            if (FT_Get_Kerning(face, glyphIndex, rightGlyphIndex, FT_KERNING_UNSCALED, &kerning) == 0
                && kerning.x != 0)
                addKerningPair(static_cast<juce::juce_wchar>(character), static_cast<juce::juce_wchar>(rightCharCode),
                               static_cast<float>(kerning.x) / height);
            rightCharCode = FT_Get_Next_Char(face, rightCharCode, &rightGlyphIndex);
        }
    }

    FT_Library library;
    FT_Face face;
};
#endif

// Null when the file is missing, unreadable or not a font the framework can
// read: a face without a name has no glyphs and would draw nothing.
juce::Typeface::Ptr typefaceFromFile(const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;
#if JUCE_LINUX || JUCE_BSD
    return FileTypeface::open(file);
#else
    juce::MemoryBlock data;
    if (! file.loadFileAsData(data) || data.isEmpty())
        return nullptr;
    auto typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;
    return typeface;
#endif
}

struct BaseFont
{
    // Null when the font below is the fallback; installProductTypeface relies on that.
    juce::Typeface::Ptr loaded;
    juce::Font font;
};

const BaseFont& baseFont()
{
    // The lambda runs once, at the first call. A font file put in the folder later is not noticed
    // until the program restarts.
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
    // Without a loaded face the framework's default sans-serif stays as it is.
    if (auto& typeface = baseFont().loaded)
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface(typeface);
}

} // namespace NsVexlo
