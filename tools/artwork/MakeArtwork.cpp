// Draws the product's images into a resources folder:
//
//     vexlo_make_artwork <resources folder>
//     vexlo_make_artwork --sheet <translation file> <font file> <png>
//
// The first form reads <resources>/font/chinese.ttf and writes every image the
// interface and the shell load. The second renders a translation table in the
// product font into one picture, to look over a translation.
//
// Only juce_graphics is used (images, paths, fonts through FreeType), so this
// runs in the build without an X server.

#include "device/Constants.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>
#include <stdexcept>

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::Rectangle;

// The small pictures are drawn at twice their design size so that they stay
// sharp when the view is scaled up. The background is drawn at its design size:
// at twice the size its decoded image alone would take 11 MB.
constexpr int kDetail = 2;

// The card pictures are the exception: the main view takes the picture's pixel
// size as its size in canvas units, so they are drawn at their design size.
constexpr int kCardPictureWidth = 140;
constexpr int kCardPictureHeight = 28;

// The background covers the top 633 units of a 1069-wide section.
constexpr int kBackgroundHeight = 633;

const Colour kMarkDark { 0xFF2A2A2A };   // word mark on the light logo row
const Colour kMarkLight { 0xFFCCCCCC };  // word mark on the dark intro screen
const Colour kEmblemTop { 0xFF5A9BD4 };
const Colour kEmblemBottom { 0xFF2E5F8F };

struct Fonts
{
    juce::Typeface::Ptr face;

    juce::Font at(float height) const { return juce::Font(face).withHeight(height); }
};

[[noreturn]] void fail(const juce::String& message)
{
    throw std::runtime_error(message.toStdString());
}

Fonts loadFont(const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData(data) || data.getSize() == 0)
        fail("cannot read the product font " + file.getFullPathName());
    auto face = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (face == nullptr)
        fail("cannot load the product font " + file.getFullPathName());
    return { face };
}

float textWidth(const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox(0, -1, true).getWidth();
}

Path lineOutline(const juce::Font& font, const juce::String& text, float x)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, x, 0.0f);
    Path outline;
    glyphs.createPath(outline);
    return outline;
}

// The outline of one line of text whose left end sits at x and whose capital
// letters are centred on centreY.
Path textOutline(const juce::Font& font, const juce::String& text, float x, float centreY)
{
    auto outline = lineOutline(font, text, x);
    const auto capitals = lineOutline(font, "K", 0.0f).getBounds();
    outline.applyTransform(juce::AffineTransform::translation(0.0f, centreY - capitals.getCentreY()));
    return outline;
}

// The font's largest height (in whole pixels) at which the text fits the width.
juce::Font fitFont(const Fonts& fonts, const juce::String& text, float maxHeight, float maxWidth)
{
    for (float h = maxHeight; h > 4.0f; h -= 1.0f)
        if (textWidth(fonts.at(h), text) <= maxWidth)
            return fonts.at(h);
    fail("no font size fits " + text);
}

void save(const Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    std::unique_ptr<juce::ImageFileFormat> format;
    if (file.hasFileExtension("jpg"))
    {
        auto jpeg = std::make_unique<juce::JPEGImageFormat>();
        jpeg->setQuality(0.96f);
        format = std::move(jpeg);
    }
    else
    {
        format = std::make_unique<juce::PNGImageFormat>();
    }

    juce::FileOutputStream out(file);
    if (! out.openedOk() || ! format->writeImageToStream(image, out))
        fail("cannot write " + file.getFullPathName());
}

//==============================================================================
// The maker's emblem: a rounded square with five level bars. With holes the
// bars are cut out of the square (the one-colour tray template).
Path emblemBars(Rectangle<float> square)
{
    const float s = square.getWidth();
    const float barWidth = 0.095f * s;
    const float gap = 0.06f * s;
    const float heights[] { 0.26f, 0.46f, 0.64f, 0.46f, 0.26f };
    const float total = 5.0f * barWidth + 4.0f * gap;
    Path bars;
    float x = square.getCentreX() - total / 2.0f;
    for (float h : heights)
    {
        const float bh = h * s;
        bars.addRoundedRectangle(x, square.getCentreY() - bh / 2.0f, barWidth, bh, barWidth / 2.0f);
        x += barWidth + gap;
    }
    return bars;
}

void drawEmblem(Graphics& g, Rectangle<float> square)
{
    const float corner = 0.22f * square.getWidth();
    g.setGradientFill(juce::ColourGradient(kEmblemTop, square.getTopLeft(), kEmblemBottom,
                                           square.getBottomRight(), false));
    g.fillRoundedRectangle(square, corner);
    g.setColour(juce::Colours::white.withAlpha(0.18f));
    g.drawRoundedRectangle(square.reduced(0.5f), corner, 1.0f);
    g.setColour(juce::Colours::white);
    g.fillPath(emblemBars(square));
}

void drawEmblemTemplate(Graphics& g, Rectangle<float> square)
{
    Path shape;
    shape.addRoundedRectangle(square, 0.22f * square.getWidth());
    shape.addPath(emblemBars(square));
    shape.setUsingNonZeroWinding(false);
    g.setColour(juce::Colours::black);
    g.fillPath(shape);
}

// The word "Korvel" beside the emblem, thickened a little by an outline stroke.
// emblemShare is the emblem's side as a share of the height.
Image drawWordMark(const Fonts& fonts, int width, int height, float emblemShare, Colour textColour)
{
    Image image(Image::ARGB, width, height, true);
    Graphics g(image);
    const float h = static_cast<float>(height);
    const float side = emblemShare * h;
    const Rectangle<float> square((h - side) / 2.0f, (h - side) / 2.0f, side, side);
    drawEmblem(g, square);

    const float textLeft = square.getRight() + 0.26f * side;
    const float stroke = 0.025f * h;
    const auto font = fitFont(fonts, "Korvel", 1.05f * h,
                              static_cast<float>(width) - textLeft - 2.0f * stroke - 1.0f);
    const auto outline = textOutline(font, "Korvel", textLeft, h / 2.0f);
    g.setColour(textColour);
    g.fillPath(outline);
    g.strokePath(outline, juce::PathStrokeType(stroke));
    return image;
}

Image drawTrayIcon(bool asTemplate)
{
    Image image(Image::ARGB, 256, 256, true);
    Graphics g(image);
    const Rectangle<float> square(12.0f, 12.0f, 232.0f, 232.0f);
    if (asTemplate)
        drawEmblemTemplate(g, square);
    else
        drawEmblem(g, square);
    return image;
}

//==============================================================================
// The mixer's background: the panels of the section layout as framed areas,
// each with a title band as high as the panels' title bars.
Image drawBackground()
{
    using namespace NsVexlo;
    Image image(Image::RGB, kCanvasWidth, kBackgroundHeight, false);
    Graphics g(image);
    g.fillAll(kPaletteBackground);

    for (const auto& p : kSectionLayout)
    {
        const Rectangle<int> panel(p.x, p.y, p.width, p.height);
        auto inside = panel.reduced(1);
        const auto title = inside.removeFromTop(p.titleHeight);

        g.setGradientFill(juce::ColourGradient(kPaletteDark2a, 0.0f, static_cast<float>(inside.getY()),
                                               kPaletteDark25.darker(0.25f), 0.0f,
                                               static_cast<float>(inside.getBottom()), false));
        g.fillRect(inside);

        g.setGradientFill(juce::ColourGradient(kPaletteTitleDark.brighter(0.08f), 0.0f,
                                               static_cast<float>(title.getY()),
                                               kPaletteTitleDark.darker(0.12f), 0.0f,
                                               static_cast<float>(title.getBottom()), false));
        g.fillRect(title);
        // A dark seam under the title and a faint light one above the body.
        g.setColour(kPaletteBackground);
        g.fillRect(title.getX(), title.getBottom() - 1, title.getWidth(), 1);
        g.setColour(kPaletteTitleGrey.withAlpha(0.35f));
        g.fillRect(inside.getX(), inside.getY(), inside.getWidth(), 1);
    }

    // Frames last: neighbouring panels share an edge where their rectangles overlap.
    g.setColour(kPaletteTitleGrey);
    for (const auto& p : kSectionLayout)
        g.drawRect(p.x, p.y, p.width, p.height, 1);
    return image;
}

//==============================================================================
// A small picture of a card model with its name, on a transparent ground.
struct CardLook
{
    juce::String name;
    float bodyWidth;
    int knobs;
    int faders;
    Colour led;
};

Image drawCardPicture(const Fonts& fonts, const CardLook& look)
{
    Image image(Image::ARGB, kCardPictureWidth, kCardPictureHeight, true);
    Graphics g(image);
    const float h = static_cast<float>(kCardPictureHeight);
    const Rectangle<float> body(2.0f, 3.0f, look.bodyWidth, h - 6.0f);

    g.setGradientFill(juce::ColourGradient(Colour(0xFF44474A), 0.0f, body.getY(), Colour(0xFF1E1F20), 0.0f,
                                           body.getBottom(), false));
    g.fillRoundedRectangle(body, 4.0f);
    g.setColour(Colour(0xFF131416));
    g.drawRoundedRectangle(body.reduced(0.5f), 4.0f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.22f));
    g.drawHorizontalLine(static_cast<int>(body.getY()) + 1, body.getX() + 4.0f, body.getRight() - 4.0f);

    // Knobs along the left, fader slots after them, the power light at the right.
    const float knobSize = 9.0f;
    float x = body.getX() + 5.0f;
    for (int i = 0; i < look.knobs; ++i)
    {
        const Rectangle<float> knob(x, body.getCentreY() - knobSize / 2.0f, knobSize, knobSize);
        g.setColour(Colour(0xFF0E0E0F));
        g.fillEllipse(knob);
        g.setColour(NsVexlo::kPaletteYellowGreen);
        g.drawEllipse(knob.reduced(0.75f), 1.2f);
        g.setColour(juce::Colours::white);
        g.drawLine(knob.getCentreX(), knob.getCentreY(), knob.getCentreX() + 2.2f, knob.getY() + 1.8f, 1.0f);
        x += knobSize + 3.0f;
    }
    for (int i = 0; i < look.faders; ++i)
    {
        g.setColour(Colour(0xFF0E0E0F));
        g.fillRoundedRectangle(x + 1.0f, body.getY() + 4.0f, 2.0f, body.getHeight() - 8.0f, 1.0f);
        g.setColour(Colour(0xFFB8BEC4));
        g.fillRect(x - 0.5f, body.getCentreY() - 1.5f + (i == 0 ? 2.0f : -2.0f), 5.0f, 3.0f);
        x += 7.0f;
    }
    g.setColour(look.led);
    g.fillEllipse(body.getRight() - 7.0f, body.getY() + 3.0f, 3.5f, 3.5f);

    const float textLeft = body.getRight() + 7.0f;
    const auto font = fonts.at(17.0f);
    if (textLeft + textWidth(font, look.name) > static_cast<float>(kCardPictureWidth) - 1.0f)
        fail("the name " + look.name + " does not fit its card picture");
    g.setColour(NsVexlo::kPaletteDark25);
    g.fillPath(textOutline(font, look.name, textLeft, h / 2.0f));
    return image;
}

//==============================================================================
// A floppy-disk save symbol: the disk with the shutter and the label cut out.
Image drawSaveIcon()
{
    const int side = 24 * kDetail;
    Image image(Image::ARGB, side, side, true);
    Graphics g(image);
    const float u = static_cast<float>(kDetail);

    Path disk;
    const float l = 3.0f * u, t = 3.0f * u, r = 21.0f * u, b = 21.0f * u, cut = 4.0f * u, c = 1.5f * u;
    disk.startNewSubPath(l + c, t);
    disk.lineTo(r - cut, t);
    disk.lineTo(r, t + cut);
    disk.lineTo(r, b - c);
    disk.quadraticTo(r, b, r - c, b);
    disk.lineTo(l + c, b);
    disk.quadraticTo(l, b, l, b - c);
    disk.lineTo(l, t + c);
    disk.quadraticTo(l, t, l + c, t);
    disk.closeSubPath();
    disk.addRectangle(7.0f * u, 4.5f * u, 9.0f * u, 5.0f * u); // shutter
    disk.addRoundedRectangle(6.0f * u, 12.5f * u, 12.0f * u, 8.5f * u, 1.0f * u); // label
    disk.setUsingNonZeroWinding(false);

    g.setColour(NsVexlo::kPaletteSlateOpaque);
    g.fillPath(disk);
    // The shutter's slot and the label's lines.
    g.fillRect(12.5f * u, 5.5f * u, 2.0f * u, 3.0f * u);
    g.setColour(NsVexlo::kPaletteSlateOpaque.withAlpha(0.55f));
    g.fillRect(8.0f * u, 15.0f * u, 8.0f * u, 1.0f * u);
    g.fillRect(8.0f * u, 18.0f * u, 8.0f * u, 1.0f * u);
    return image;
}

//==============================================================================
// The fader cap seen from above: two grip faces sloping to a bright centre line,
// which marks the fader's value. The slider stretches it into a rectangle of
// 0.2 x the track length along the track, so it is drawn 32 x 40 units for the
// vertical fader and turned a quarter for the horizontal one.
Image drawVerticalFaderCap()
{
    const int w = 32 * kDetail, h = 40 * kDetail;
    Image image(Image::RGB, w, h, false);
    Graphics g(image);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h), mid = fh / 2.0f;

    g.setGradientFill(juce::ColourGradient(Colour(0xFF8A8E92), 0.0f, 0.0f, Colour(0xFF2C2E30), 0.0f, mid, false));
    g.fillRect(0.0f, 0.0f, fw, mid);
    g.setGradientFill(juce::ColourGradient(Colour(0xFF2C2E30), 0.0f, mid, Colour(0xFF6E7276), 0.0f, fh, false));
    g.fillRect(0.0f, mid, fw, fh - mid);

    // Grip ridges, a light and a dark line each.
    const float inset = 4.0f * kDetail;
    for (float y = 3.0f * kDetail; y < fh - 3.0f * kDetail; y += 3.0f * kDetail)
    {
        if (std::abs(y - mid) < 4.0f * kDetail)
            continue;
        g.setColour(juce::Colours::white.withAlpha(0.16f));
        g.fillRect(inset, y, fw - 2.0f * inset, static_cast<float>(kDetail) * 0.5f);
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.fillRect(inset, y + kDetail * 0.5f, fw - 2.0f * inset, static_cast<float>(kDetail) * 0.5f);
    }

    g.setColour(Colour(0xFFF2F4F5));
    g.fillRect(0.0f, mid - kDetail, fw, 2.0f * kDetail);
    g.setColour(NsVexlo::kPaletteBackground);
    g.drawRect(0, 0, w, h, kDetail);
    return image;
}

Image turnedQuarter(const Image& source)
{
    Image turned(source.getFormat(), source.getHeight(), source.getWidth(), false);
    for (int y = 0; y < turned.getHeight(); ++y)
        for (int x = 0; x < turned.getWidth(); ++x)
            turned.setPixelAt(x, y, source.getPixelAt(y, source.getHeight() - 1 - x));
    return turned;
}

//==============================================================================
void makeArtwork(const juce::File& resources)
{
    const auto fonts = loadFont(resources.getChildFile("font/chinese.ttf"));
    const auto out = [&resources](const char* name) { return resources.getChildFile(name); };

    save(drawBackground(), out("Vexlo/Vexlo.jpg"));

    const CardLook cards[] {
        { "Aurel", 52.0f, 3, 0, NsVexlo::kPaletteYellowGreen },
        { "Brisa", 58.0f, 2, 2, juce::Colours::deepskyblue },
        { "Brisa Pro", 64.0f, 3, 2, juce::Colours::orange },
    };
    save(drawCardPicture(fonts, cards[0]), out("Vexlo/aurel.png"));
    save(drawCardPicture(fonts, cards[1]), out("Vexlo/brisa.png"));
    save(drawCardPicture(fonts, cards[2]), out("Vexlo/brisa-pro.png"));

    save(drawWordMark(fonts, 100 * kDetail, 28 * kDetail, 0.86f, kMarkDark), out("icon/Korvel Logo.png"));
    save(drawWordMark(fonts, 120 * kDetail, 60 * kDetail, 0.56f, kMarkLight), out("Assets/Korvel Logo.png"));
    save(drawTrayIcon(false), out("icon/Korvel-big256.png"));
    save(drawTrayIcon(true), out("icon/Korvel-big256-template.png"));

    save(drawSaveIcon(), out("ui/icon/save.png"));
    const auto cap = drawVerticalFaderCap();
    save(cap, out("ui/fader/fader.jpg"));
    save(turnedQuarter(cap), out("ui/fader/faderHor.jpg"));
}

// Every entry of a translation table, English left and translation right.
void makeTranslationSheet(const juce::File& table, const juce::File& fontFile, const juce::File& png)
{
    const juce::LocalisedStrings strings(table, true);
    const auto& pairs = strings.getMappings();
    const auto fonts = loadFont(fontFile);
    const auto font = fonts.at(16.0f);
    const int rowHeight = 22, columnWidth = 300, rowsPerColumn = 60;
    const int columns = juce::jmax(1, (pairs.size() + rowsPerColumn - 1) / rowsPerColumn);

    Image image(Image::RGB, columns * 2 * columnWidth, rowsPerColumn * rowHeight + 8, false);
    Graphics g(image);
    g.fillAll(NsVexlo::kPaletteBackground);
    g.setFont(font);
    for (int i = 0; i < pairs.size(); ++i)
    {
        const int x = (i / rowsPerColumn) * 2 * columnWidth + 6;
        const int y = (i % rowsPerColumn) * rowHeight + 4;
        g.setColour(NsVexlo::kTitleOffColour);
        g.drawText(pairs.getAllKeys()[i], x, y, columnWidth - 12, rowHeight, juce::Justification::centredLeft);
        g.setColour(NsVexlo::kTitleOnColour);
        g.drawText(pairs.getAllValues()[i], x + columnWidth, y, columnWidth - 12, rowHeight,
                   juce::Justification::centredLeft);
    }
    save(image, png);
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        const auto arg = [argv](int i) { return juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]); };
        if (argc == 2)
            makeArtwork(arg(1));
        else if (argc == 5 && juce::String(argv[1]) == "--sheet")
            makeTranslationSheet(arg(2), arg(3), arg(4));
        else
        {
            std::cerr << "usage: vexlo_make_artwork <resources folder>\n"
                         "       vexlo_make_artwork --sheet <translation file> <font file> <png>\n";
            return 2;
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "vexlo_make_artwork: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
