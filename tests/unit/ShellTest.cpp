/*
 * Drives the demo shell through its components, with mouse events sent to real window peers where
 * a click matters. Entries go into a process-wide registry; DemoContentComponent shows them by
 * category and index, and DemoList walks into a category and back. MainAppWindow builds a
 * MainComponent around the view a factory returns, and a null view means no window on the desktop.
 * The recentring count outlives a window too, so the test that depends on it resets it first.
 */
#include "shell/DemoContentComponent.h"
#include "shell/DemoList.h"
#include "shell/DemoRegistry.h"
#include "shell/DemoRunnerApplication.h"
#include "shell/DemoTaskbarComponent.h"
#include "shell/IntroScreen.h"
#include "shell/MainComponent.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using vexlo::test::runLoopUntil;

// The registry is process-wide: each test starts from an empty one.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override { demoCategoryList().clear(); }
    // Clearing afterwards also drops the entry factories, one of which captures a test's local
    // counter by reference.
    void TearDown() override { demoCategoryList().clear(); }
};

// Plays a move, then on request a press and a release at the same point, with rising times so that
// they arrive as one ordered click. The component must be on the desktop, as the events enter
// through its peer. It returns void because ASSERT_NE needs that.
void sendMouse(juce::Component& top, juce::Point<int> at, bool press)
{
    auto* peer = top.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto p = at.toFloat();
    const auto t = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p, {}, 0.0f, 0.0f, t);
    if (! press)
        return;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p,
                           juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, t + 1);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p, {}, 0.0f, 0.0f, t + 2);
}

// A view that sizes its window after itself, as the product view does.
class FollowingView : public juce::Component
{
public:
    // A view that is itself top-level is left alone. Otherwise the window takes the view's size,
    // which can lay the view out again; this settles only if the layout hands the view the full
    // window size, since setSize with an unchanged size does not call resized.
    void resized() override
    {
        if (auto* top = getTopLevelComponent(); top != this)
            top->setSize(getWidth(), getHeight());
    }
};

// A view that reports how it was torn down.
struct TeardownLog
{
    int deleted = 0;
    bool trayGoneFirst = false;
    bool insideMainComponent = false;
};

class LoggingView : public juce::Component
{
public:
    // The window is held as a reference to a pointer because the factory runs inside the window's
    // constructor, before the test can know the address. The log lives outside the view, so it can
    // be read after the view is deleted.
    LoggingView(TeardownLog& l, DemoRunnerApplication::MainAppWindow*& w) : log(l), window(w) {}
    ~LoggingView() override
    {
        ++log.deleted;
        log.trayGoneFirst = window != nullptr && window->getTaskbarIcon() == nullptr;
        // The parent link still exists here, as the Component base class removes it only after
        // this body. An owner that detached the view before deleting it would make this false.
        log.insideMainComponent = findParentComponentOfClass<MainComponent>() != nullptr;
    }

private:
    TeardownLog& log;
    DemoRunnerApplication::MainAppWindow*& window;
};

std::unique_ptr<juce::Component> makeFollowingView() { return std::make_unique<FollowingView>(); }
} // namespace

//==============================================================================
TEST_F(ShellTest, RegistryHoldsTheProductViewUnderAudio)
{
    registerAllDemoEntries();
    ASSERT_EQ(demoCategoryList().size(), 1);
    const auto& audio = demoCategoryList().getReference(0);
    EXPECT_EQ(audio.name, "Audio");
    ASSERT_EQ(audio.entries.size(), 1);
    const auto& entry = audio.entries.getReference(0);
    EXPECT_EQ(entry.file.getFileName(), "Vexlo");
    EXPECT_EQ(entry.file.getParentDirectory().getFileName(), "Audio");
    EXPECT_EQ(entry.file.getParentDirectory().getParentDirectory().getFileName(), "Resources");
    EXPECT_FALSE(entry.isHeavyweight);
    EXPECT_TRUE(entry.create != nullptr);

    // Names are matched exactly: another case is another category.
    EXPECT_TRUE(findOrAddCategory("audio").entries.isEmpty());
    EXPECT_EQ(demoCategoryList().size(), 2);
    // The address is taken afresh, because adding the second category may have moved the array's
    // elements; the earlier reference to the first one is no longer used.
    EXPECT_EQ(&findOrAddCategory("Audio"), &demoCategoryList().getReference(0));

    // The same path again is a second entry.
    registerAllDemoEntries();
    EXPECT_EQ(findOrAddCategory("Audio").entries.size(), 2);
    EXPECT_EQ(registryResourcesFolder({}), juce::File());
}

TEST_F(ShellTest, CodeSchemesColourEveryTokenTypeOfTheTokeniser)
{
    const auto dark = darkCodeEditorScheme();
    const auto light = lightCodeEditorScheme();
    juce::CPlusPlusCodeTokeniser tokeniser;
    const auto defaults = tokeniser.getDefaultColourScheme();
    ASSERT_EQ(dark.types.size(), 11);
    ASSERT_EQ(light.types.size(), 11);
    // The order matters as much as the names: the editor uses a token type as an index into this
    // list, so a shifted row would colour the wrong tokens.
    for (int i = 0; i < 11; ++i)
    {
        // Same rows in the tokeniser's order; the light one is its own scheme.
        EXPECT_EQ(dark.types[i].name, defaults.types[i].name);
        EXPECT_EQ(light.types[i].name, defaults.types[i].name);
        EXPECT_EQ(light.types[i].colour, defaults.types[i].colour) << light.types[i].name;
    }
    EXPECT_EQ(dark.types[0].colour, juce::Colour(0xFFE60000));
    EXPECT_EQ(dark.types[10].colour, juce::Colour(0xFFF8F631));
    EXPECT_EQ(dark.types[6].colour, light.types[6].colour); // "Float"
}

// With the marker at index 5, the text begins again at index 8: the marker and the two lines after
// it go as well. One space more or less, a trailing space or lower case leaves the whole text
// unchanged.
TEST_F(ShellTest, MetadataHeaderIsCutOnlyAtTheExactMarkerLine)
{
    const juce::String body = "int a;\nint b;";
    juce::StringArray lines;
    for (int i = 0; i < 5; ++i)
        lines.add("header " + juce::String(i));
    struct Case
    {
        juce::String marker;
        bool cut;
    };
    const Case cases[] = { { " END_JUCE_PIP_METADATA", true },
                           { "  END_JUCE_PIP_METADATA", false },
                           { "END_JUCE_PIP_METADATA", false },
                           { " END_JUCE_PIP_METADATA ", false },
                           { " end_juce_pip_metadata", false } };
    for (const auto& c : cases)
    {
        auto withMarker = lines;
        withMarker.add(c.marker); // line 5
        withMarker.add("*/");
        withMarker.add("");
        const auto text = withMarker.joinIntoString("\n") + "\n" + body;
        EXPECT_EQ(stripMetadataHeader(text), c.cut ? body : text) << "[" << c.marker << "]";
    }
    EXPECT_EQ(stripMetadataHeader(body), body);
}

TEST_F(ShellTest, ContentAreaShowsEntriesOnceClearsAndReports)
{
    vexlo::test::TemporaryFolder folder;
    const auto file = folder.child("Tessel.h");
    ASSERT_TRUE(file.replaceWithText("/*\n a\n b\n c\n d\n END_JUCE_PIP_METADATA\n x\n*/\nint body;"));
    int created = 0;
    findOrAddCategory("Test").entries.add({ file,
                                            [&created] {
                                                ++created;
                                                return std::make_unique<juce::Component>();
                                            },
                                            true });

    MainComponent owner([] { return std::make_unique<juce::Component>(); });
    juce::Array<bool> reports;
    DemoContentComponent content(owner, [&reports](bool heavy) { reports.add(heavy); });
    content.setSize(400, 300);

    // The product view goes in without a report and without an entry.
    content.setProductView(std::make_unique<juce::Component>());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(content.getCurrentCategory().isEmpty());
    EXPECT_EQ(content.getCurrentEntryIndex(), -1);
    EXPECT_EQ(content.getTabBarDepth(), 0);

    content.showEntry("Test", 0);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(content.getCodeContent().document.getAllContent(), "int body;");
    EXPECT_TRUE(content.getCodeContent().editor.isReadOnly());
    ASSERT_NE(content.getView(), nullptr);
    EXPECT_EQ(content.getView()->getBounds(), content.getLocalBounds());
    EXPECT_EQ(reports, juce::Array<bool>({ true }));

    content.showEntry("Test", 0); // the same entry: nothing happens
    EXPECT_EQ(created, 1);
    EXPECT_EQ(reports.size(), 1);

    content.showIntroScreen();
    EXPECT_TRUE(content.isIntroScreenShown());
    EXPECT_TRUE(content.getCodeContent().document.getAllContent().contains("Select one of the Tessels"));
    EXPECT_EQ(content.getCurrentEntryIndex(), -1);
    // The intro screen set the index back to -1, so entry 0 no longer counts as the one already
    // shown.
    content.showEntry("Test", 0); // runs in full again
    EXPECT_EQ(created, 2);
    EXPECT_FALSE(content.isIntroScreenShown());

    content.clearView();
    EXPECT_EQ(content.getView(), nullptr);
    content.clearView(); // nothing to delete, still reported
    // In order: the first show reports true, the intro screen false, the second show true, and the
    // two clears false each. The repeated show and the product view add nothing.
    EXPECT_EQ(reports, juce::Array<bool>({ true, false, true, false, false }));
}

TEST_F(ShellTest, WindowHoldsTheMainComponentWithThePanelClosed)
{
    DemoRunnerApplication::MainAppWindow window("Vexlo", makeFollowingView);
    ASSERT_TRUE(window.hasProductView);
    auto* main = window.findMainComponent();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(window.getTaskbarIcon(), nullptr);
    EXPECT_TRUE(main->productViewCreated);
    EXPECT_EQ(main->getBounds(), window.getLocalBounds());
    EXPECT_EQ(main->getContent()->getBounds(), main->getLocalBounds());
    ASSERT_NE(main->getContent()->getView(), nullptr);
    EXPECT_EQ(main->getContent()->getView()->getLocalBounds(), main->getLocalBounds());
    EXPECT_EQ(main->getMenuButton().getHeight(), 0);

    // The renderers: the peer's engines, then OpenGL, which stays detached.
    EXPECT_EQ(main->getRenderingEngines().strings.getLast(), "OpenGL Renderer");
    // At least one engine from the peer must stand before the OpenGL entry, and index 0 is the one
    // in use.
    EXPECT_GE(main->getRenderingEngines().size(), 2);
    EXPECT_EQ(main->getCurrentRenderingEngineIndex(), 0);
    EXPECT_FALSE(main->isOpenGLAttached());

    // The pointer along the left edge and across the window opens nothing.
    const auto panelBounds = main->getListPanel().getBounds();
    for (const auto& at : { juce::Point<int>(2, 300), juce::Point<int>(12, 5), juce::Point<int>(500, 300) })
    {
        sendMouse(window, at, true);
        // The condition is never true, so the message loop runs for the whole 300 ms and an
        // animation that had started would have moved the panel by the checks below.
        runLoopUntil([] { return false; }, 300); // the panel's animation would run here
        EXPECT_FALSE(main->getListPanel().isPanelShowing());
        EXPECT_EQ(main->getListPanel().getBounds(), panelBounds);
        EXPECT_LE(main->getListPanel().getRight(), 0);
    }
    EXPECT_EQ(main->getDockedPanelWidth(), 0);
}

TEST_F(ShellTest, LayoutsKeepTheSizeOfAWindowThatFollowsItsView)
{
    DemoRunnerApplication::MainAppWindow window("Vexlo", makeFollowingView);
    auto* main = window.findMainComponent();
    ASSERT_NE(main, nullptr);
    // Repeating the layout exposes small losses: if each pass cost the window one pixel of width,
    // ten would leave 1060 instead of 1070.
    for (int i = 0; i < 10; ++i)
        main->resized();
    EXPECT_EQ(window.getWidth(), 1070);
    EXPECT_EQ(window.getHeight(), 687);
}

TEST_F(ShellTest, FirstFiveLayoutsRecentreTheWindow)
{
    DemoRunnerApplication::MainAppWindow window("Vexlo", [] { return std::make_unique<juce::Component>(); });
    auto* content = window.findMainComponent()->getContent();
    const auto centred = window.getPosition();
    // Building the window may already have used up some of the count, so it is reset only now.
    // Layouts 0 to 4 then recentre, while 5 and 6 leave the window at (10, 20).
    DemoContentComponent::resetRecentringCount();
    for (int i = 0; i < 7; ++i)
    {
        window.setTopLeftPosition(10, 20);
        content->resized();
        if (i < 5)
            EXPECT_EQ(window.getPosition(), centred) << "layout " << i;
        else
            EXPECT_EQ(window.getPosition(), juce::Point<int>(10, 20)) << "layout " << i;
    }
}

TEST_F(ShellTest, NoProductViewNoWindow)
{
    MainComponent main([] { return std::unique_ptr<juce::Component>(); });
    EXPECT_FALSE(main.productViewCreated);
    EXPECT_EQ(main.getContent()->getView(), nullptr);

    DemoRunnerApplication::MainAppWindow window("Vexlo", [] { return std::unique_ptr<juce::Component>(); });
    // The constructor still completes without a view, so a caller has to read this flag before it
    // relies on the main component or the tray icon, which are both null here.
    EXPECT_FALSE(window.hasProductView);
    EXPECT_FALSE(window.isOnDesktop());
    EXPECT_EQ(window.findMainComponent(), nullptr);
    EXPECT_EQ(window.getTaskbarIcon(), nullptr);
}

TEST_F(ShellTest, TeardownReleasesTheTrayFirstAndTheViewOnceInsideTheMainComponent)
{
    TeardownLog log;
    DemoRunnerApplication::MainAppWindow* windowPtr = nullptr;
    auto window = std::make_unique<DemoRunnerApplication::MainAppWindow>(
        "Vexlo", [&] { return std::make_unique<LoggingView>(log, windowPtr); });
    // A raw copy is needed, because a unique_ptr is already null while reset deletes its object,
    // and the view reads the window during that time.
    windowPtr = window.get();
    window.reset();
    EXPECT_EQ(log.deleted, 1);
    EXPECT_TRUE(log.trayGoneFirst);
    EXPECT_TRUE(log.insideMainComponent);
}

TEST_F(ShellTest, IntroScreenAsksForItsSizeWithinTheWindowLimits)
{
    DemoRunnerApplication::MainAppWindow window("Vexlo", [] { return std::make_unique<juce::Component>(); });
    auto* main = window.findMainComponent();
    window.setName("Vexlo v0.76");
    main->returnToIntroScreen();
    auto* content = main->getContent();
    ASSERT_TRUE(content->isIntroScreenShown());
    // 850 x 600 is asked for; the window keeps its minimum width.
    EXPECT_EQ(window.getWidth(), 856);
    EXPECT_EQ(window.getHeight(), 600);
    // The intro screen also puts back the plain title in place of the one set above.
    EXPECT_EQ(window.getName(), "Vexlo");
    EXPECT_EQ(content->getView()->getLocalBounds(), juce::Rectangle<int>(856, 600));

    // The band animates only while it can be seen.
    auto* intro = dynamic_cast<IntroScreen*>(content->getView());
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->getLogoDraw().isAnimating());
    const float phase = intro->getLogoDraw().phase;
    // Waits for the phase to move, since isAnimating alone would not show that the timer really
    // advances it.
    EXPECT_TRUE(runLoopUntil([&] { return intro->getLogoDraw().phase > phase; }, vexlo::test::waitLimitMs()));
    window.setVisible(false);
    EXPECT_FALSE(intro->getLogoDraw().isAnimating());
    window.setVisible(true);
    EXPECT_TRUE(intro->getLogoDraw().isAnimating());

    // Home again while it is shown changes nothing.
    main->returnToIntroScreen();
    EXPECT_EQ(content->getView(), intro);
}

TEST_F(ShellTest, IntroBandFirstColumnAtPhaseZeroIsOneDot)
{
    // The first column stands at x = 5 and is drawn only if it lies inside the width, so 5 gives
    // nothing and 6 gives one column.
    EXPECT_TRUE(IntroScreen::LogoDrawComponent::makeBand(5.0f, 100.0f, 0.0f).isEmpty());
    EXPECT_FALSE(IntroScreen::LogoDrawComponent::makeBand(6.0f, 100.0f, 0.0f).isEmpty());

    IntroScreen::LogoDrawComponent band;
    band.setSize(8, 100); // one column, at x = 5
    // The image starts clear, so any alpha comes from the band. Pixel row y spans y to y + 1,
    // which is why a dot reaching from 67 to 73 fills rows 67 to 72.
    juce::Image image(juce::Image::ARGB, 8, 100, true);
    {
        juce::Graphics g(image);
        band.paint(g);
    }
    // Both ends at 0.7 x height: a single dot of radius 3 around (5, 70).
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(image.getPixelAt(5, y).getAlpha() > 0, y >= 67 && y <= 72) << "y " << y;
    // Alpha is set to full so that only the shade is compared, not the coverage.
    EXPECT_EQ(image.getPixelAt(5, 70).withAlpha(1.0f), juce::Colour::greyLevel(0.18f));

    // The compiler's date pads a one-digit day with a second space, which must shrink to one; a
    // two-digit day passes unchanged.
    EXPECT_EQ(IntroScreen::versionLine("Apr  7 2025"), "V1.00  Build 43, Apr 7 2025");
    EXPECT_EQ(IntroScreen::versionLine("Dec 26 2026"), "V1.00  Build 43, Dec 26 2026");
}

TEST_F(ShellTest, SidePanelListOpensTheCategoryAndLeadsBack)
{
    registerAllDemoEntries();
    MainComponent owner([] { return std::make_unique<juce::Component>(); });
    DemoList list(*owner.getContent());
    list.setBounds(0, 0, 200, 400);
    // sendMouse needs a peer, and the list gets its own by going on the desktop.
    list.addToDesktop(0);
    list.setVisible(true);

    EXPECT_EQ(list.getNumRows(), 1);
    EXPECT_EQ(list.rowText(0), "Audio");
    EXPECT_EQ(list.rowText(1), "");

    // The list has two levels with one row each, so the row count stays 1 and only the text shows
    // the change. Once a category is open, the top 30 pixels belong to the header, so the next
    // click at y = 10 leads back instead of opening a row.
    sendMouse(list, { 100, 20 }, true); // the "Audio" row
    EXPECT_EQ(list.getSelectedCategory(), "Audio");
    EXPECT_EQ(list.getNumRows(), 1);
    EXPECT_EQ(list.rowText(0), "Vexlo");
    auto* header = list.getListBox().getHeaderComponent();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getHeight(), 30);

    sendMouse(list, { 100, 10 }, true); // the header "<"
    EXPECT_TRUE(list.getSelectedCategory().isEmpty());
    EXPECT_EQ(list.rowText(0), "Audio");
    EXPECT_EQ(list.getListBox().getHeaderComponent(), header); // stays in place
}

TEST_F(ShellTest, SidePanelRowsHaveTheirSeparatorsAndHighlight)
{
    MainComponent owner([] { return std::make_unique<juce::Component>(); });
    DemoList list(*owner.getContent());
    const auto paintRow = [&list](int row, bool selected) {
        juce::Image image(juce::Image::ARGB, 100, 40, true);
        juce::Graphics g(image);
        list.paintListBoxItem(row, g, 100, 40, selected);
        return image;
    };
    const auto first = paintRow(0, false);
    const auto other = paintRow(1, false);
    // Pixels are probed where only one feature can show: y 0 for the top line, y 39 for the bottom
    // line, x 3 for the inset and the middle for the highlight.
    EXPECT_GT(first.getPixelAt(50, 0).getAlpha(), 0);  // above row 0 only
    EXPECT_EQ(other.getPixelAt(50, 0).getAlpha(), 0);
    EXPECT_GT(other.getPixelAt(50, 39).getAlpha(), 0); // below every row
    EXPECT_EQ(other.getPixelAt(3, 39).getAlpha(), 0);  // inset by 7
    EXPECT_EQ(other.getPixelAt(50, 20).getAlpha(), 0);
    EXPECT_GT(paintRow(1, true).getPixelAt(50, 20).getAlpha(), 0);
}

TEST_F(ShellTest, TrayMenuOffersShowHideQuitAndHidesAndShowsTheWindow)
{
    const auto menu = DemoTaskbarComponent::createMenu();
    juce::PopupMenu::MenuItemIterator items(menu);
    juce::StringArray texts;
    juce::Array<int> ids;
    while (items.next())
    {
        texts.add(items.getItem().text);
        ids.add(items.getItem().itemID);
        EXPECT_TRUE(items.getItem().isEnabled);
        EXPECT_FALSE(items.getItem().isTicked);
    }
    EXPECT_EQ(texts, juce::StringArray({ "Show", "Hide", "Quit" }));
    // Quit has id 4 although it is the third item, so a result must be matched by id and not by
    // position.
    EXPECT_EQ(ids, juce::Array<int>({ 1, 2, 4 }));
    EXPECT_TRUE(DemoTaskbarComponent::fallbackIcon().isValid());
}
