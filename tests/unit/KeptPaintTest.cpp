// Pictures kept between paints look as painting afresh does: every scene of
// the renderer and the application's window, at three scales and in both
// languages, the first paint and the next; and after each kind of change a
// kept picture depends on, the section shows the change.
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/DeviceWatch.h"
#include "device/LevelMeter.h"
#include "interface/look/KeptPaint.h"
#include "interface/look/Language.h"
#include "interface/look/UiScale.h"
#include "interface/mixer/MixerSection.h"
#include "interface/view/MainComp.h"
#include "render/RenderScenes.h"
#include "shell/DemoRunnerApplication.h"
#include "support/ControlSupport.h"
#include "support/GestureSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace NsVexlo;
using namespace vexlo::test;

namespace
{
const float kScales[] = { 1.0f, 1.2563f, 2.0f };

// How far two pictures lie apart: the largest difference of one colour
// channel (alpha included), how many pixels differ by more than a level, and
// the most of those in any 3 x 3 square.
struct Difference
{
    int most = 0;
    int pixelsOverOneLevel = 0;
    int pixels = 0;
    int mostInASquare = 0;
};

Difference compare(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return { 256, 1, 1, 9 };
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly), db(b, juce::Image::BitmapData::readOnly);
    Difference d;
    const int w = a.getWidth(), h = a.getHeight();
    d.pixels = w * h;
    std::vector<bool> over(static_cast<size_t>(d.pixels), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto p = da.getPixelColour(x, y), q = db.getPixelColour(x, y);
            const int most = juce::jmax(std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                        std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha()));
            d.most = juce::jmax(d.most, most);
            if (most > 1)
            {
                ++d.pixelsOverOneLevel;
                over[static_cast<size_t>(y * w + x)] = true;
            }
        }
    for (int y = 0; y < h && d.pixelsOverOneLevel > 0; ++y)
        for (int x = 0; x < w; ++x)
            if (over[static_cast<size_t>(y * w + x)])
            {
                int n = 0;
                for (int v = juce::jmax(0, y - 1); v <= juce::jmin(h - 1, y + 1); ++v)
                    for (int u = juce::jmax(0, x - 1); u <= juce::jmin(w - 1, x + 1); ++u)
                        n += over[static_cast<size_t>(v * w + u)] ? 1 : 0;
                d.mostInASquare = juce::jmax(d.mostInASquare, n);
            }
    return d;
}

// At most one level per channel, but for scattered pixels on the edges of
// outlines and glows: the framework's own painting moves those by a few
// levels when the same component is drawn at another origin (as a partial
// repaint of the window does), and a kept picture is drawn at its own origin.
// Anything that was not redrawn (a pointer, an arc, a text) differs on
// pixels next to each other.
void expectAlike(const juce::Image& fresh, const juce::Image& kept, const juce::String& what)
{
    const auto d = compare(fresh, kept);
    EXPECT_LE(d.pixelsOverOneLevel, juce::jmax(4, d.pixels / 10000)) << what << ": " << d.most << " levels at most";
    EXPECT_LE(d.mostInASquare, 3) << what << ": " << d.most << " levels at most";
}

juce::Image snapshot(juce::Component& c, float pixelScale = 1.0f)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, pixelScale);
}

struct KeepingScope
{
    ~KeepingScope() { setPaintKeeping(true); }
};

// Painted afresh, then kept: the first kept paints (making the pictures, or
// painting afresh what changed at the paint before) and one drawing them.
void expectSameKeptAndFresh(juce::Component& c, const juce::String& what, float pixelScale = 1.0f)
{
    KeepingScope scope;
    setPaintKeeping(false);
    const auto fresh = snapshot(c, pixelScale);
    setPaintKeeping(true);
    for (const char* paint : { "first", "second", "third" })
        expectAlike(fresh, snapshot(c, pixelScale), what + ", " + paint + " paint");
}

class KeptPaint : public CardFixture
{
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        settingsFolder.getFile().createDirectory();
        AppSettings::setFolderOverride(settingsFolder.getFile());
        gCurrentMode = 2;
    }

    void TearDown() override
    {
        setPaintKeeping(true);
        setLanguage(false);
        gUiScale = 1.0f;
        gSectionCanvasWidth = kCanvasWidth;
        AppSettings::setFolderOverride({});
        CardFixture::TearDown();
    }

    juce::TemporaryFile settingsFolder;
};

// The section as the window holds it, its timers stopped.
struct Section
{
    Section()
    {
        gSectionCanvasWidth = scaledSize(kCanvasWidth);
        mixer = std::make_unique<MixerSection>();
        gMyTimer->stopTimer();
        gPeakTimer->stopTimer();
        holder.addAndMakeVisible(*mixer);
        holder.setSize(scaledSize(kCanvasWidth), scaledSize(691));
        mixer->setBounds(holder.getLocalBounds());
        mixer->popupLabel->setVisible(false);
        mixer->bindControlsToState(1, gCurrentMode, false);
        settle(60);
    }
    ~Section()
    {
        mixer.reset();
        endDeviceTimers();
    }
    void layOut(float scale)
    {
        gUiScale = scale;
        gSectionCanvasWidth = scaledSize(kCanvasWidth);
        holder.setSize(scaledSize(kCanvasWidth), scaledSize(691));
        mixer->setBounds(holder.getLocalBounds());
    }
    juce::Component holder;
    std::unique_ptr<MixerSection> mixer;
};
} // namespace

TEST_F(KeptPaint, EveryRenderSceneLooksTheSameKeptAndFresh)
{
    for (const bool chinese : { false, true })
    {
        setLanguage(chinese);
        for (const float scale : kScales)
        {
            gUiScale = scale;
            for (const auto& scene : vexlo::render::allScenes())
            {
                auto c = scene.make();
                if (scene.width > 0 && scene.height > 0)
                    c->setSize(scaledSize(scene.width), scaledSize(scene.height));
                expectSameKeptAndFresh(*c, scene.name + (chinese ? " zh" : " en") + " at " + juce::String(scale));
            }
        }
    }
}

TEST_F(KeptPaint, SectionShowsEveryChangeOfWhatItsPicturesDependOn)
{
    Section s;
    auto& m = *s.mixer;
    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        { "a knob's value", [&] { m.knobs[0]->slider->setValue(-10.0, juce::dontSendNotification); } },
        { "a knob turned over several paints",
          [&] {
              for (const double v : { -20.0, -5.0, 3.0 })
              {
                  m.knobs[1]->slider->setValue(v, juce::dontSendNotification);
                  snapshot(s.holder);
              }
              m.knobs[1]->slider->setValue(-12.0, juce::dontSendNotification);
          } },
        { "a fader's value", [&] { m.knobs[19]->slider->setValue(7.0, juce::dontSendNotification); } },
        { "a knob's value text shown", [&] { m.knobs[2]->slider->setActiveColour(true); } },
        { "a knob disabled", [&] { m.knobs[5]->setEnabled(false); } },
        { "a button lit",
          [&] { m.controlButtons[MixerSection::micMuteButton]->setToggleState(true, juce::dontSendNotification); } },
        { "a button disabled", [&] { m.modeButtons[1]->setEnabled(false); } },
        { "a section switched", [&] { m.panels[MixerSection::eqPanel]->titleBar->sectionSwitch->setEnabled(false); } },
        { "a button's colour", [&] { m.modeButtons[2]->setColour(juce::TextButton::buttonColourId, juce::Colours::red); } },
        { "a button's look", [&] { m.modeButtons[0]->setLookAndFeel(&m.toggleLook); } },
        { "the language", [&] { setLanguage(true); } },
        { "the veil", [&] { m.popupLabel->setVisible(true); } },
        { "the veil gone", [&] { m.popupLabel->setVisible(false); } },
        { "the scale", [&] { s.layOut(1.2563f); } },
        { "the language back", [&] { setLanguage(false); } },
        { "the scale again", [&] { s.layOut(2.0f); } },
    };
    KeepingScope scope;
    for (const auto& change : changes)
    {
        // Every picture kept as it was before the change, after a paint that
        // found nothing changed.
        for (int i = 0; i < 3; ++i)
            snapshot(s.holder);
        change.apply();
        const auto kept = snapshot(s.holder);
        const auto keptAgain = snapshot(s.holder);
        setPaintKeeping(false);
        const auto fresh = snapshot(s.holder);
        setPaintKeeping(true);
        expectAlike(fresh, kept, juce::String("after ") + change.what);
        expectAlike(fresh, keptAgain, juce::String("again after ") + change.what);
    }
    m.modeButtons[0]->setLookAndFeel(nullptr);
}

TEST_F(KeptPaint, PicturesAreMadeAtTheContextsPixelScale)
{
    // A display that doubles every unit: the pictures keep its pixels.
    Section s;
    expectSameKeptAndFresh(s.holder, "the section on a display of two pixels a unit", 2.0f);
}

TEST_F(KeptPaint, TheSwitchOffKeepsNothing)
{
    Section s;
    KeepingScope scope;
    snapshot(s.holder);
    EXPECT_GT(keptPaintBytes(), 0);
    setPaintKeeping(false);
    snapshot(s.holder);
    EXPECT_EQ(keptPaintBytes(), 0);
}

//==============================================================================
namespace
{
// The application's window with its main view, at a scale set through the
// window's width as a user's resize would.
class KeptPaintInWindow : public KeptPaint
{
protected:
    void TearDown() override
    {
        window.reset();
        settle(20);
        KeptPaint::TearDown();
    }

    void open()
    {
        window = std::make_unique<DemoRunnerApplication::MainAppWindow>("Vexlo");
        ASSERT_TRUE(window->hasProductView);
        window->toFront(true);
        settle(100);
    }

    // False when the screen is too small for the scale.
    bool sizeFor(float scale)
    {
        const int w = roundToNearest(static_cast<float>(kCanvasWidth) * scale);
        const int h = roundToNearest(static_cast<float>(w) * 687.0f / 1070.0f);
        const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        if (w + 2 >= area.getWidth() || h + 32 >= area.getHeight())
            return false;
        window->setSize(w, h);
        settle(100);
        return true;
    }

    MessageBoxRecorder boxes;
    std::unique_ptr<DemoRunnerApplication::MainAppWindow> window;
};
} // namespace

TEST_F(KeptPaintInWindow, WindowLooksTheSameKeptAndFreshAndKeepsAtMostTwoWindowPictures)
{
    open();
    for (const bool chinese : { false, true })
    {
        setLanguage(chinese);
        for (const float scale : kScales)
        {
            const juce::String what = juce::String(chinese ? "zh" : "en") + " at " + juce::String(scale);
            if (! sizeFor(scale))
            {
                std::cout << "screen too small for the window at scale " << scale << ": not compared\n";
                continue;
            }
            ASSERT_NEAR(gUiScale, scale, 0.002f) << what;
            expectSameKeptAndFresh(*window, what);
            const auto windowPicture = static_cast<std::int64_t>(window->getWidth()) * window->getHeight() * 4;
            EXPECT_LE(keptPaintBytes(), 2 * windowPicture) << what;

            // Hover and press of a knob and a button, by the mouse as a user moves it.
            auto& mixer = gMainComp->mixerSection;
            auto& knob = *mixer.knobs[2];
            gesture::moveTo(*knob.slider, knob.slider->getLocalBounds().getCentre().toFloat());
            settle(30);
            expectSameKeptAndFresh(*window, what + ", a knob hovered");
            auto& pad = *mixer.jinglePads[0];
            gesture::moveTo(pad, pad.getLocalBounds().getCentre().toFloat());
            settle(30);
            expectSameKeptAndFresh(*window, what + ", a pad hovered");
            // A press that changes the mode: every control shows the other mode.
            auto& chat = *mixer.modeButtons[0];
            gesture::click(chat, chat.getLocalBounds().getCentre().toFloat());
            settle(60);
            expectSameKeptAndFresh(*window, what + ", after a click on a mode");
            auto& ktv = *mixer.modeButtons[1];
            gesture::click(ktv, ktv.getLocalBounds().getCentre().toFloat());
            settle(60);
            gesture::leave(*window);
            settle(30);
        }
    }
}

