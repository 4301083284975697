/*
 * Keeps a component's painted picture, background included, and draws that instead of running its
 * paint code again. JUCE calls the KeptComponentImage for painting and invalidation: invalidation
 * shrinks the valid area, and paint redraws just what is missing. A Key records the outside
 * conditions a picture was made under, and a different key voids all of it. The shared generation
 * number is part of that key, so dropKeptPaint can outdate pictures everywhere without knowing the
 * components.
 */
#include "interface/look/KeptPaint.h"

#include "interface/look/UiScale.h"

#include <atomic>
#include <tuple>

namespace NsVexlo
{
namespace
{
std::atomic<bool> keeping { true };
std::atomic<std::uint32_t> generation { 1 };
// Running total over all CountedImage objects, adjusted in CountedImage::reset.
std::atomic<std::int64_t> bytesKept { 0 };

// Everything outside the owner's own repaints that its picture depends on.
struct Key
{
    std::uint32_t generation = 0;
    float uiScale = 0.0f, pixelScale = 0.0f;
    int width = 0, height = 0;
    juce::Point<int> origin; // in the background source
    const BackgroundSource* source = nullptr;
    std::uint32_t backgroundVersion = 0;
    bool enabled = false;
    juce::LookAndFeel* look = nullptr;

    // Equality goes through this tuple: a new field that is left out here would not cause a redraw
    // when it changes.
    auto tied() const
    {
        return std::tie(generation, uiScale, pixelScale, width, height, origin, source, backgroundVersion, enabled,
                        look);
    }
    bool operator==(const Key& k) const { return tied() == k.tied(); }
};

class KeptComponentImage : public juce::CachedComponentImage
{
public:
    explicit KeptComponentImage(juce::Component& c) : owner(c) {}

    void paint(juce::Graphics& g) override
    {
        if (! isPaintKeeping())
        {
            // Frees the memory too, so switching keeping off releases a picture at its component's
            // next paint.
            picture.reset();
            owner.paintEntireComponent(g, false);
            return;
        }

        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto bounds = owner.getLocalBounds();
        // The picture is in physical pixels: 100 by 40 at scale 1.5 becomes 150 by 60.
        const auto pixels = bounds * scale;

        BackgroundSource* source = nullptr;
        juce::Component* sourceComponent = nullptr;
        // Stops at the nearest ancestor that can paint a background.
        for (auto* p = owner.getParentComponent(); p != nullptr && source == nullptr; p = p->getParentComponent())
            if ((source = dynamic_cast<BackgroundSource*>(p)) != nullptr)
                sourceComponent = p;

        // Without a background of its own under it, a picture would be
        // blended twice and could land a few levels off: painted afresh.
        if (source == nullptr)
        {
            picture.reset();
            owner.paintEntireComponent(g, false);
            return;
        }

        Key key { keptPaintGeneration(), gUiScale, scale, bounds.getWidth(), bounds.getHeight(), {}, source,
                  source->backgroundVersion(), owner.isEnabled(), &owner.getLookAndFeel() };
        // The component's top left corner in the source's coordinates. It lines the background up
        // with its surroundings, and moving the component changes the key.
        key.origin = sourceComponent->getLocalPoint(&owner, juce::Point<int>());

        // A control that changes at every paint (a knob being turned, the
        // level meter, a window being resized) paints afresh until it holds
        // still: a picture would be made and thrown away each time.
        const bool changed = changedSincePaint || ! (key == kept);
        changedSincePaint = false;
        const bool changing = changed && changedAtLastPaint;
        changedAtLastPaint = changed;
        if (changing)
        {
            stale = true;
            owner.paintEntireComponent(g, false);
            return;
        }

        if (stale || ! (key == kept) || picture.get().isNull() || picture.get().getBounds() != pixels)
        {
            stale = false;
            kept = key;
            validArea.clear();
            // A picture of the right size is reused and painted over; a new image is made only for
            // another size or after a release.
            if (picture.get().isNull() || picture.get().getBounds() != pixels)
                picture.reset(juce::Image(juce::Image::RGB, juce::jmax(1, pixels.getWidth()),
                                          juce::jmax(1, pixels.getHeight()), false));
        }

        if (! validArea.containsRectangle(bounds))
        {
            auto image = picture.get();
            juce::Graphics pg(image);
            auto& lg = pg.getInternalContext();
            lg.addTransform(juce::AffineTransform::scale(scale));
            // The scaling has to be in place first, because the valid rectangles are in component
            // units. With them clipped out, only the missing parts are painted.
            for (auto& r : validArea)
                lg.excludeClipRectangle(r);

            {
                juce::Graphics::ScopedSaveState s(pg);
                // The RGB picture has no transparency and starts uninitialised, so the background
                // must go down before the component.
                source->paintBackgroundAt(pg, key.origin);
            }
            // True leaves the component's own alpha out of the picture; it is applied once, when
            // the picture is drawn below.
            owner.paintEntireComponent(pg, true);
        }
        validArea = bounds;

        g.setColour(juce::Colours::black.withAlpha(owner.getAlpha()));
        if (scale == 1.0f)
            g.drawImageAt(picture.get(), 0, 0);
        else
        {
            // Uses the rounded pixel size instead of 1 / scale: a width of 33 at 1.25 gives 41
            // pixels, and 33 / 41 brings the picture back to exactly 33.
            const auto w = static_cast<float>(bounds.getWidth()) / static_cast<float>(pixels.getWidth());
            const auto h = static_cast<float>(bounds.getHeight()) / static_cast<float>(pixels.getHeight());
            g.drawImageTransformed(picture.get(), juce::AffineTransform::scale(w, h));
        }
    }

    bool invalidateAll() override
    {
        validArea.clear();
        changedSincePaint = true;
        // True lets JUCE carry on with the repaint; false would stop it here.
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        // If the right 20 columns of a 100 wide component are invalidated, the other 80 stay valid
        // and only that strip is painted again.
        validArea.subtract(area);
        changedSincePaint = true;
        return true;
    }
    void releaseResources() override { picture.reset(); }

private:
    juce::Component& owner;
    CountedImage picture;
    juce::RectangleList<int> validArea;
    Key kept;
    bool changedSincePaint = false, changedAtLastPaint = false, stale = false;
};
} // namespace

void setPaintKeeping(bool on)
{
    keeping = on;
    // Existing pictures are outdated on either change, so none from before the switch is shown
    // again.
    dropKeptPaint();
}

bool isPaintKeeping() { return keeping; }
void dropKeptPaint() { ++generation; }
std::uint32_t keptPaintGeneration() { return generation; }
std::int64_t keptPaintBytes() { return bytesKept; }

// The component takes ownership of the new object, so the reference held inside it does not
// outlive the component.
void keepPaintOf(juce::Component& c) { c.setCachedComponentImage(new KeptComponentImage(c)); }

void CountedImage::reset(juce::Image newImage)
{
    // The old size comes off before the new one is added, so replacing a picture does not count it
    // twice. A 100 by 40 RGB image counts as 12000 bytes, a null image as 0; row padding is not
    // included.
    bytesKept -= bytes;
    image = std::move(newImage);
    bytes = image.isValid() ? static_cast<std::int64_t>(image.getWidth()) * image.getHeight()
                                  * (image.getFormat() == juce::Image::RGB ? 3 : 4)
                            : 0;
    bytesKept += bytes;
}

} // namespace NsVexlo
