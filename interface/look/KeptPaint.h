#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace NsVexlo
{
// Pictures kept between paints: what a control or a background looks like at
// its size, scale and state, drawn again as one image until something it
// depends on changes. A control's own repaint drops its picture (that covers
// its value, hover, press, enabled state, colours and size); a change of
// scale, language or look drops every picture.

// Off: everything paints afresh each time and nothing is kept (to compare).
void setPaintKeeping(bool on);
bool isPaintKeeping();
// Drops every picture that can show a translated text or a look, at their
// next paint: the controls' (a background kept at its size stays).
void dropKeptPaint();
std::uint32_t keptPaintGeneration();
// Bytes of pixels the kept pictures hold now.
std::int64_t keptPaintBytes();

// An ancestor that paints an opaque background of its own under its
// children: a kept child includes it in its picture, so that the picture is
// opaque and lands on the same pixels as painting the child over it.
class BackgroundSource
{
public:
    virtual ~BackgroundSource() = default;
    // Paints the background of the source's own coordinates into g, whose
    // origin is at the source's point origin.
    virtual void paintBackgroundAt(juce::Graphics& g, juce::Point<int> origin) = 0;
    // Changes whenever the background does.
    virtual std::uint32_t backgroundVersion() const = 0;
};

// Keeps c's painting (with its children) as a picture from now on.
void keepPaintOf(juce::Component& c);

// An image whose pixel bytes count towards keptPaintBytes.
class CountedImage
{
public:
    CountedImage() = default;
    ~CountedImage() { reset(); }
    CountedImage(const CountedImage&) = delete;
    CountedImage& operator=(const CountedImage&) = delete;

    void reset(juce::Image newImage = {});
    const juce::Image& get() const { return image; }

private:
    juce::Image image;
    std::int64_t bytes = 0;
};

} // namespace NsVexlo
