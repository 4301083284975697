// The main view's resize rule on a screen of one's own: the snap to the
// screen's height, the height limit and the sizes taken as they are; and the
// view laid out at each scale a user meets, in both languages: no control on
// another or on a panel's title, and every text grown with the scale.
#include "device/Constants.h"
#include "device/DeviceState.h"
#include "device/ViewHooks.h"
#include "interface/look/Language.h"
#include "interface/look/UiScale.h"
#include "interface/view/MainComp.h"
#include "support/ControlSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <typeinfo>
#include <vector>

using namespace NsVexlo;
using namespace vexlo::test;

TEST(MainViewLayout, SnapHeightLimitAndFreeSizesOnA1440x900Screen)
{
    const juce::Rectangle<int> screen(0, 0, 1440, 900);
    // The canvas of the layout before: 1100 x 700 at its own scale.
    const int prevW = 1100, prevH = 700;
    const float prevScale = 1100.0f / 1069.0f;

    struct Case
    {
        int w, h;
        bool snapped;
        int canvasW, canvasH;
    };
    const Case cases[] = {
        // At least as wide as the user width minus 4: the largest canvas for the height.
        { 1436, 700, true, 1343, 868 },
        { 1500, 500, true, 1343, 868 },
        { 1436, 1000, true, 1343, 868 },
        // Just narrower: taken as it is.
        { 1435, 700, false, 1435, 700 },
        // As tall as the user height minus 34 but narrower: the last canvas stays.
        { 1200, 866, false, prevW, prevH },
        { 900, 2000, false, prevW, prevH },
        // Just lower: taken as it is.
        { 1200, 865, false, 1200, 865 },
        { 1070, 687, false, 1070, 687 },
    };
    for (const auto& c : cases)
    {
        const auto layout = computeMainLayout(screen, c.w, c.h, prevW, prevH, prevScale);
        EXPECT_EQ(layout.snapped, c.snapped) << c.w << "x" << c.h;
        EXPECT_EQ(layout.canvasWidth, c.canvasW) << c.w << "x" << c.h;
        EXPECT_EQ(layout.canvasHeight, c.canvasH) << c.w << "x" << c.h;
        const float scale = c.canvasW == prevW && ! c.snapped ? prevScale : static_cast<float>(c.canvasW) / 1069.0f;
        EXPECT_FLOAT_EQ(layout.scale, scale) << c.w << "x" << c.h;
        EXPECT_EQ(layout.centre, juce::Point<int>(720, 450));
    }
    // The snapped scale is that of the rounded width, not of the height.
    EXPECT_NEAR(computeMainLayout(screen, 1436, 700, prevW, prevH, prevScale).scale, 1.2563, 1e-4);
}

TEST(MainViewLayout, UserAreaAwayFromTheOriginIsCentredOnItsOwnCentre)
{
    const auto layout = computeMainLayout({ 1440, 24, 1280, 776 }, 1300, 600, 1070, 687, 1.0f);
    EXPECT_TRUE(layout.snapped);
    EXPECT_EQ(layout.canvasHeight, 744);
    EXPECT_EQ(layout.canvasWidth, 1151); // 1069 x 744 / 691 = 1150.9
    EXPECT_EQ(layout.centre, juce::Point<int>(2080, 412));
}

//==============================================================================
namespace
{
// The primary display replaced by one of the given size while it lives, so
// that the view's own resize rule gives the scale of that screen.
class ScopedScreen
{
public:
    explicit ScopedScreen(juce::Rectangle<int> area)
        : displays(const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays())),
          saved(displays.displays)
    {
        juce::Displays::Display d;
        d.totalArea = d.userArea = area;
        d.isMain = true;
        d.scale = 1.0;
        d.dpi = 96.0;
        displays.displays = { d };
    }
    ~ScopedScreen() { displays.displays = saved; }

private:
    juce::Displays& displays;
    juce::Array<juce::Displays::Display> saved;
};

// Records the height of every glyph drawn through it.
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
    void drawGlyph(int glyph, const juce::AffineTransform& t) override
    {
        tallest = juce::jmax(tallest, getFont().getHeight());
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph(glyph, t);
    }
    float tallest = 0.0f;
};

// The tallest text a component draws itself (its children left out); 0 for none.
float ownTextHeight(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
    GlyphRecorder recorder(image);
    {
        juce::Graphics g(recorder);
        c.paint(g);
        c.paintOverChildren(g);
    }
    return recorder.tallest;
}

bool visibleUpTo(const juce::Component& c, const juce::Component& root)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (p == &root)
            return true;
        if (! p->isVisible())
            return false;
    }
    return false;
}

void collect(juce::Component& c, std::vector<juce::Component*>& out)
{
    out.push_back(&c);
    for (auto* child : c.getChildren())
        collect(*child, out);
}

// A screen, the view's size on it and the scale that gives.
struct ScaleCase
{
    float scale;
    juce::Rectangle<int> screen;
    int width, height;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "scale " << c.scale; }
const ScaleCase kScaleCases[] = {
    { 1.0f, { 0, 0, 1920, 1080 }, 1069, 691 },
    // The snap on a 1440 x 900 screen.
    { 1343.0f / 1069.0f, { 0, 0, 1440, 900 }, 1436, 868 },
    { 2.0f, { 0, 0, 3840, 2160 }, 2138, 1382 },
    // The snap on a 3840 x 2160 screen.
    { 3292.0f / 1069.0f, { 0, 0, 3840, 2160 }, 3840, 2128 },
};

class MainViewAtScale : public ::testing::TestWithParam<std::tuple<ScaleCase, bool>>
{
protected:
    void SetUp() override
    {
        resetDeviceState();
        viewHooks() = {};
        gUiScale = 1.0f;
        gSectionCanvasWidth = kCanvasWidth;
        gSectionCanvasHeight = kCanvasHeight;
        host.getState() = loadShippedPreset();
        ASSERT_TRUE(host.getState().isValid());
        gHost = &host;
        gWantedProductId = kDefaultProductId;
        view = std::make_unique<MainComp>(kDefaultProductId);
        setLanguage(std::get<1>(GetParam()));
        // The first binding, which fills the controls' texts, comes from the message loop.
        ASSERT_TRUE(runLoopUntil([this] { return ! view->mixerSection.knobs[0]->getBoundNodes().isEmpty(); },
                                 waitLimitMs()));
    }

    void TearDown() override
    {
        view.reset();
        gHost = nullptr;
        viewHooks() = {};
        setLanguage(false);
        gUiScale = 1.0f;
        gSectionCanvasWidth = kCanvasWidth;
        gSectionCanvasHeight = kCanvasHeight;
        resetDeviceState();
    }

    void layOut(const ScaleCase& c)
    {
        const ScopedScreen screen(c.screen);
        view->setSize(c.width, c.height);
        view->resized();
    }

    // The text height of every component of the view that draws one, by its
    // place in the view: a layout may make a component anew (a slider's text
    // box does), so its address says nothing after one.
    std::map<juce::String, float> textHeights()
    {
        std::vector<juce::Component*> all;
        collect(*view, all);
        std::map<juce::String, float> out;
        for (auto* c : all)
        {
            if (! visibleUpTo(*c, *view) || c->getBounds().isEmpty())
                continue;
            if (const float h = ownTextHeight(*c); h > 0.0f)
                out[nameOf(*c)] = h;
        }
        return out;
    }

    juce::String nameOf(juce::Component& c)
    {
        juce::String name;
        for (auto* p = &c; p != nullptr && p != view.get(); p = p->getParentComponent())
        {
            auto part = p->getName().isNotEmpty() ? p->getName() : juce::String(typeid(*p).name());
            if (auto* b = dynamic_cast<juce::Button*>(p); b != nullptr && b->getButtonText().isNotEmpty())
                part << " \"" << b->getButtonText() << "\"";
            if (auto* parent = p->getParentComponent())
                part << "#" << parent->getIndexOfChildComponent(p);
            name = name.isEmpty() ? part : part + " / " + name;
        }
        return name;
    }

    Host host;
    std::unique_ptr<MainComp> view;
};
} // namespace

TEST_P(MainViewAtScale, NoControlLiesOnAnotherOrOnATitleAndEveryTextGrowsWithTheScale)
{
    const auto& c = std::get<0>(GetParam());
    layOut(kScaleCases[0]);
    const auto atOne = textHeights();
    layOut(c);
    ASSERT_NEAR(gUiScale, c.scale, 1e-4f);

    // The controls: what the view and the section place, but not what holds
    // them (the tab, the panels) nor the veil that covers the section on purpose.
    auto& mixer = view->mixerSection;
    std::vector<juce::Component*> controls;
    const auto addShown = [&](juce::Component& parent, std::initializer_list<juce::Component*> holders) {
        for (auto* child : parent.getChildren())
            if (child->isVisible() && ! child->getBounds().isEmpty()
                && std::find(holders.begin(), holders.end(), child) == holders.end()
                && dynamic_cast<SubView*>(child) == nullptr)
                controls.push_back(child);
    };
    addShown(*view, { &view->tabs });
    addShown(mixer, { mixer.popupLabel.get() });
    ASSERT_GE(controls.size(), 72u);

    std::vector<juce::Component*> titles;
    for (auto& panel : mixer.panels)
        titles.push_back(panel->titleBar.get());

    const auto inView = [this](juce::Component& comp) {
        return view->getLocalArea(&comp, comp.getLocalBounds());
    };
    // "SC" and "VR" sit at the top right of their knob's cell by design.
    const auto onItsKnob = [&](juce::Component* a, juce::Component* b) {
        const std::pair<juce::Component*, juce::Component*> allowed[] = {
            { mixer.controlButtons[MixerSection::scaleButton].get(), mixer.knobs[11].get() },
            { mixer.controlButtons[MixerSection::vocalRemoverButton].get(), mixer.knobs[14].get() },
        };
        for (auto [button, knob] : allowed)
            if ((a == button && b == knob) || (a == knob && b == button))
                return true;
        return false;
    };

    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto ri = inView(*controls[i]);
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            if (onItsKnob(controls[i], controls[j]))
                continue;
            EXPECT_FALSE(ri.intersects(inView(*controls[j])))
                << nameOf(*controls[i]) << " at " << ri.toString() << " on " << nameOf(*controls[j]) << " at "
                << inView(*controls[j]).toString();
        }
        for (auto* title : titles)
            EXPECT_FALSE(ri.intersects(inView(*title)))
                << nameOf(*controls[i]) << " at " << ri.toString() << " on the title of "
                << title->getParentComponent()->getName() << " at " << inView(*title).toString();
    }

    // Every text drawn at scale 1 is drawn here as many times taller, give or
    // take the rounding to whole pixels.
    const auto now = textHeights();
    ASSERT_GT(atOne.size(), 100u);
    for (const auto& [name, h1] : atOne)
    {
        const auto it = now.find(name);
        ASSERT_NE(it, now.end()) << name << " draws no text any more";
        const float wanted = h1 * c.scale;
        EXPECT_NEAR(it->second, wanted, 1.0f + 0.05f * wanted) << name << ": " << h1 << " at scale 1";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ScalesAndLanguages, MainViewAtScale,
    ::testing::Combine(::testing::ValuesIn(kScaleCases), ::testing::Bool()),
    [](const ::testing::TestParamInfo<MainViewAtScale::ParamType>& info) {
        const auto& c = std::get<0>(info.param);
        auto scale = juce::String(c.scale, 4).replaceCharacter('.', '_');
        return (scale + (std::get<1>(info.param) ? "_Chinese" : "_English")).toStdString();
    });
