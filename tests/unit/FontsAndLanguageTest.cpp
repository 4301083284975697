/*
 * Pins down which font face a folder yields and when the interface is in Chinese. The font tests
 * fill temporary folders with DejaVu files, load from them and compare face names, widths and
 * rendered pixels. The language tests go from the pure name rule, through a locale that localedef
 * generates and the C library picks up, to switching the translation table. The chosen language,
 * its ready-made messages and the table file override are shared by the whole process, so tests
 * that depend on them set their own starting state.
 */
#include "device/AssetLocation.h"
#include "device/Constants.h"
#include "interface/look/Fonts.h"
#include "interface/look/Language.h"
#include "support/LookSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using vexlo::test::ScopedEnv;

namespace
{
// Debian's fonts-dejavu-core.
const juce::File kDejaVu { "/usr/share/fonts/truetype/dejavu" };

// An empty name stands for a font without a typeface, so a failed load shows up as a mismatch
// instead of a null dereference.
juce::String faceOf(const juce::Font& font)
{
    auto typeface = font.getTypefacePtr();
    return typeface == nullptr ? juce::String() : typeface->getName() + " " + typeface->getStyle();
}

} // namespace

TEST(Fonts, FontFolderRule)
{
    // Fixed to a known face first, because the rows below with an empty face are compared with
    // this value rather than with a name of their own.
    const auto fallback = faceOf(NsVexlo::monospaceFallbackFont(12.0f));
    EXPECT_EQ(fallback, "DejaVu Sans Mono Bold");

    struct Case
    {
        std::vector<std::pair<const char*, const char*>> files; // name in the folder, DejaVu file (or text)
        const char* face;                                       // empty: the fallback
    };
    // chinese.ttf beats a.ttf in the first row; in the third a.ttf is picked although b.otf was
    // written first, so creation order does not decide. A .txt name is not considered even with
    // real font data in it.
    const Case cases[] = {
        { { { "a.ttf", "DejaVuSans.ttf" }, { "chinese.ttf", "DejaVuSerif.ttf" } }, "DejaVu Serif Book" },
        { { { "b.otf", "DejaVuSansMono.ttf" } }, "DejaVu Sans Mono Book" },
        { { { "b.otf", "DejaVuSansMono.ttf" }, { "a.ttf", "DejaVuSans.ttf" } }, "DejaVu Sans Book" },
        { { { "notes.txt", "DejaVuSans.ttf" } }, "" },
        { {}, "" },
        { { { "chinese.ttf", "" } }, "" }, // not a font: nothing to draw with
    };
    for (const auto& c : cases)
    {
        // A new folder for each row keeps the previous row's files out of the choice.
        vexlo::test::TemporaryFolder folder;
        juce::String what;
        for (const auto& [name, source] : c.files)
        {
            what << name << " ";
            if (*source == 0)
                folder.child(name).replaceWithText("not a font");
            else
                ASSERT_TRUE(kDejaVu.getChildFile(source).copyFileTo(folder.child(name))) << source;
        }
        const auto font = NsVexlo::loadAppTypefaceFrom(folder.get(), 12.0f);
        EXPECT_EQ(faceOf(font), *c.face == 0 ? fallback : juce::String(c.face)) << what;
        EXPECT_EQ(font.getHeight(), 12.0f) << what;
    }

    const auto missing = NsVexlo::loadAppTypefaceFrom(juce::File::getCurrentWorkingDirectory().getChildFile("no-such-folder"), 12.0f);
    EXPECT_EQ(faceOf(missing), fallback);
    EXPECT_EQ(NsVexlo::gUiFont().getHeight(), 12.0f);
}

// The product's face is read from its file by a loader of our own (the
// framework's would scan every installed font first); text drawn with it must
// be exactly what the framework's loader of the same file draws.
TEST(Fonts, ProductFaceDrawsAsTheFrameworksOwnLoader)
{
    struct Case
    {
        juce::File file;
        juce::String text;
    };
    std::vector<Case> cases { { kDejaVu.getChildFile("DejaVuSans.ttf"), "AVATAR To Wa fi 0.76 dB" },
                              { kDejaVu.getChildFile("DejaVuSerif-Bold.ttf"), "Yogurt LTAV" } };
    const auto productFont = NsVexlo::getAssetPath("font/", false).getChildFile("chinese.ttf");
    if (productFont.existsAsFile())
        cases.push_back({ productFont, juce::String::fromUTF8("混音 Vexlo AV -18 dB") });

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFileName());
        vexlo::test::TemporaryFolder folder;
        // Stored as chinese.ttf, the name the loader prefers, whatever the source file is called.
        ASSERT_TRUE(c.file.copyFileTo(folder.child("chinese.ttf")));
        const auto ours = NsVexlo::loadAppTypefaceFrom(folder.get(), 19.0f);

        juce::MemoryBlock data;
        ASSERT_TRUE(c.file.loadFileAsData(data));
        const auto framework = juce::Font(juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize()))
                                   .withHeight(19.0f);
        EXPECT_EQ(faceOf(ours), faceOf(framework));
        EXPECT_EQ(ours.getStringWidthFloat(c.text), framework.getStringWidthFloat(c.text));

        const auto draw = [&c](const juce::Font& font, float height) {
            juce::Image image(juce::Image::ARGB, 420, 40, true);
            juce::Graphics g(image);
            g.setColour(juce::Colours::white);
            g.setFont(font.withHeight(height));
            g.drawText(c.text, image.getBounds(), juce::Justification::centredLeft);
            return image;
        };
        // The font was loaded at 19, so 9 also covers a typeface rescaled after loading.
        for (const float height : { 9.0f, 19.0f })
        {
            const auto a = draw(ours, height);
            const auto b = draw(framework, height);
            // Two blank images would agree on every pixel; the count of inked ones rules that out.
            int differing = 0, inked = 0;
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                {
                    differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
                    inked += a.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
                }
            EXPECT_EQ(differing, 0) << "at height " << height;
            EXPECT_GT(inked, 100) << "at height " << height;
        }
    }
}

TEST(Language, ChineseAtStartOnlyForChineseChina)
{
    struct Case
    {
        const char* displayLanguage;
        bool chinese;
    };
    // Both language and region have to match, with case ignored and '-' or '_' between them.
    // Looking for the two words anywhere would not do: the Hong Kong row contains both Chinese and
    // China and is still false.
    const Case cases[] = {
        { "Chinese-China", true },
        { "chinese-china", true },
        { "zh-Hans-CN", true },
        { "zh_CN", true },
        { "Chinese-Taiwan", false },
        { "Chinese-Hong Kong SAR China", false },
        { "zh-Hant-TW", false },
        { "Chinese", false },
        { "English-China", false },
        { "en-US", false },
        { "American English-United States", false },
        { "-ISO", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NsVexlo::isChineseChinaLanguage(c.displayLanguage), c.chinese) << c.displayLanguage;
}

// The real path: locales generated into a private folder (no root needed),
// picked up by the C library through LOCPATH.
TEST(Language, StartLanguageFollowsTheInstalledLocale)
{
    vexlo::test::TemporaryFolder locales;
    for (auto* name : { "zh_CN", "en_US" })
    {
        juce::ChildProcess localedef;
        // The output directory carries the full locale name, since the C library looks for a
        // directory of that name below LOCPATH.
        ASSERT_TRUE(localedef.start(juce::StringArray { "localedef", "-i", name, "-f", "UTF-8",
                                                        locales.child(juce::String(name) + ".UTF-8").getFullPathName() }))
            << "localedef (Debian's locales) is needed";
        // Reading to the end waits for the process, so the exit code is final by the next line;
        // the text explains a failure.
        const auto output = localedef.readAllProcessOutput();
        ASSERT_EQ(localedef.getExitCode(), 0u) << output;
    }

    vexlo::test::ScopedChineseTable table({ { "Developing", "开发中" } });
    // Starting from English makes the first row a real switch to Chinese, and the second then has
    // to switch back.
    NsVexlo::setLanguage(false);

    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    {
        ScopedEnv path("LOCPATH", locales.get().getFullPathName());
        struct Case
        {
            const char* locale;
            const char* displayLanguage;
            bool chinese;
            const char* developing;
        };
        const Case cases[] = {
            { "zh_CN.UTF-8", "chinese-china", true, "开发中.." },
            { "en_US.UTF-8", "american english-united states", false, "Developing.." },
        };
        for (const auto& c : cases)
        {
            // LC_ALL outranks LANG and the other LC_ variables, so the machine's own settings
            // cannot decide the result.
            ScopedEnv all("LC_ALL", c.locale);
            EXPECT_EQ(NsVexlo::gSystemLanguage(), c.displayLanguage) << c.locale;
            NsVexlo::installStartLanguage();
            EXPECT_EQ(NsVexlo::gChineseUi, c.chinese) << c.locale;
            EXPECT_EQ(NsVexlo::gMsgDeveloping, juce::String::fromUTF8(c.developing)) << c.locale;
        }
    }
    // Reading the language leaves the process's own locale as it was.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

TEST(Language, SwitchToChineseAndBack)
{
    vexlo::test::ScopedChineseTable table({ { "Developing", "开发中" }, { "Please connect the target device", "请连接目标设备" } });
    // Installing the table has already selected Chinese, without a setLanguage call here.
    ASSERT_TRUE(NsVexlo::gChineseUi);
    EXPECT_EQ(NsVexlo::gMsgDeveloping, juce::String::fromUTF8("开发中.."));
    EXPECT_EQ(NsVexlo::gMsgConnectDevice, juce::String::fromUTF8("请连接目标设备.."));
    EXPECT_EQ(juce::translate("DEVELOPING"), juce::String::fromUTF8("开发中")); // keys ignore case
    EXPECT_EQ(juce::translate("Not in the table"), "Not in the table");

    EXPECT_FALSE(NsVexlo::setLanguage(true)); // already Chinese: nothing changes
    EXPECT_TRUE(NsVexlo::setLanguage(false));
    EXPECT_FALSE(NsVexlo::gChineseUi);
    EXPECT_EQ(NsVexlo::gMsgDeveloping, "Developing..");
    EXPECT_EQ(NsVexlo::gMsgConnectDevice, "Please connect the target device..");
    // The framework's own lookup must be back to English too, not just the prepared messages.
    EXPECT_EQ(juce::translate("Developing"), "Developing");
    EXPECT_FALSE(NsVexlo::setLanguage(false));
    EXPECT_TRUE(NsVexlo::setLanguage(true));
    EXPECT_TRUE(NsVexlo::gChineseUi);
}

TEST(Language, TableThatIsNotChineseOrMissing)
{
    {
        // Its texts show, but the interface does not count as Chinese, and
        // choosing Chinese again reads the file again.
        vexlo::test::ScopedChineseTable table({ { "Developing", "Kaifa" } }, "Japanese");
        EXPECT_FALSE(NsVexlo::gChineseUi);
        EXPECT_EQ(NsVexlo::gMsgDeveloping, "Kaifa..");
        // True although Chinese was chosen before: with gChineseUi false, the request does not
        // count as already met.
        EXPECT_TRUE(NsVexlo::setLanguage(true));
    }
    vexlo::test::TemporaryFolder folder;
    NsVexlo::setChineseTranslationFileOverride(folder.child("missing.txt"));
    // A missing file still counts as a change, but the result is English with gChineseUi false.
    EXPECT_TRUE(NsVexlo::setLanguage(true));
    EXPECT_FALSE(NsVexlo::gChineseUi);
    EXPECT_EQ(NsVexlo::gMsgDeveloping, "Developing..");
    // The override outlives this test, so it is cleared for the tests that follow.
    NsVexlo::setChineseTranslationFileOverride({});
}
