/*
 * Pins the wording of the About box by feeding fixed date strings to its text builder, then sends
 * mouse clicks to two logo components on the desktop and checks which of them open the box.
 * Message boxes reach a recorder through the modal seam, so the test can compare what was shown
 * with the builder's own result.
 */
#include "device/Constants.h"
#include "interface/dialogs/Modal.h"
#include "interface/logos/AboutBox.h"
#include "interface/logos/Logos.h"
#include "support/LookSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct Shown
{
    juce::MessageBoxIconType kind;
    juce::String title, message;
};

// Answers every message box of the view and keeps what it showed.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder()
    {
        // The lambda holds this recorder's address, so the recorder has to stay alive and in place
        // while the hook is set.
        NsVexlo::modalSeam().messageBox = [this](juce::MessageBoxIconType kind, const juce::String& title,
                                                 const juce::String& message) {
            shown.push_back({ kind, title, message });
        };
    }
    // Empties the hook, so that a box shown by a later test cannot reach a recorder that is gone.
    ~MessageBoxRecorder() { NsVexlo::modalSeam().messageBox = {}; }
    std::vector<Shown> shown;
};
} // namespace

TEST(AboutBox, TitleAndMessageForAFixedBuildDate)
{
    struct Case
    {
        const char* date;
        const char* shownDate;
        const char* years;
    };
    // The compiler pads a one-digit day with a space: "Apr  7 2025" has two spaces and is shown as
    // "Apr 7", while its year becomes the end of the range 2024-2025.
    const Case cases[] = {
        { "Apr  7 2025", "Apr 7", "2024-2025" },
        { "Dec 25 2026", "Dec 25", "2024-2026" },
        { "Jan  1 2024", "Jan 1", "2024" }, // built in the notice's first year: one year
    };
    for (const auto& c : cases)
    {
        const auto about = NsVexlo::makeAboutText(c.date, "15:25:36");
        EXPECT_EQ(about.title, "Vexlo v0.76");
        EXPECT_EQ(about.message, juce::String("85r built on ") + c.shownDate + "\n\nCopyright (C) " + c.years + " "
                                     + NsVexlo::kCompanyName + "\n\n" + NsVexlo::kCompanyUrl)
            << c.date;
    }
    // This build's own stamps are in the compiler's form.
    EXPECT_EQ(NsVexlo::buildDate().length(), 11);
    EXPECT_EQ(NsVexlo::buildTime().length(), 8);
}

TEST(Logos, AnyClickOnTheMakersLogoOpensTheAboutBoxTheCardPictureIgnoresClicks)
{
    MessageBoxRecorder boxes;
    NsVexlo::KorvelLogo logo;
    NsVexlo::ProdLogo picture;
    logo.setBounds(100, 100, 100, 28);
    picture.setBounds(300, 100, 100, 28);
    for (juce::Component* c : { static_cast<juce::Component*>(&logo), static_cast<juce::Component*>(&picture) })
    {
        c->setVisible(true);
        // Gives the component a native window; the clicks below go through that window's peer.
        c->addToDesktop(0);
    }
    ASSERT_TRUE(vexlo::test::runLoopUntil([&] { return logo.isShowing() && picture.isShowing(); }, vexlo::test::waitLimitMs()));

    using juce::ModifierKeys;
    vexlo::test::clickThroughPeer(logo, { 50, 14 }, ModifierKeys(ModifierKeys::leftButtonModifier));
    vexlo::test::clickThroughPeer(logo, { 5, 5 }, ModifierKeys(ModifierKeys::rightButtonModifier));
    vexlo::test::clickThroughPeer(picture, { 50, 14 }, ModifierKeys(ModifierKeys::leftButtonModifier));

    const auto expected = NsVexlo::makeAboutText(NsVexlo::buildDate(), NsVexlo::buildTime());
    // Three clicks, two boxes: the left and the right click on the logo count, the one on the
    // picture adds nothing.
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& box : boxes.shown)
    {
        EXPECT_EQ(box.kind, juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ(box.title, expected.title);
        EXPECT_EQ(box.message, expected.message);
    }
}
