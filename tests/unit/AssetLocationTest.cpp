#include "device/AssetLocation.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using AssetLocationDetail::chooseFolder;
using AssetLocationDetail::findResourcesFolderFrom;

namespace
{
// The parent folders have to exist before the file can be written. A failed ASSERT_TRUE returns
// from this helper alone, so the calling test records the failure and carries on.
void write(const juce::File& f, const juce::String& text)
{
    f.getParentDirectory().createDirectory();
    ASSERT_TRUE(f.replaceWithText(text));
}
} // namespace

TEST(AssetLocation, ResourcesBesideTheExecutablesFolder)
{
    vexlo::test::TemporaryFolder tmp;
    // An application bundle: Contents/MacOS/app and Contents/Resources.
    const auto exe = tmp.child("App.app/Contents/MacOS/App");
    const auto app = tmp.child("App.app");
    write(exe, "");
    write(tmp.child("App.app/Contents/Resources/Vexlo/preset/preset.xml"), "<state/>");

    EXPECT_EQ(chooseFolder(exe, app, "Resources", false), tmp.child("App.app/Contents/Resources"));
    // Passing true appends Assets to the chosen folder. That folder was not created here, so the
    // result is a path and no proof that it exists.
    EXPECT_EQ(chooseFolder(exe, app, "Resources", true), tmp.child("App.app/Contents/Resources/Assets"));
    // The lower-case family looks for its own name and falls back when it is missing.
    EXPECT_EQ(chooseFolder(exe, app, "resources", false), findResourcesFolderFrom(app));
    // With both spellings present, each request must get the folder spelled its own way.
    tmp.child("App.app/Contents/resources").createDirectory();
    EXPECT_EQ(chooseFolder(exe, app, "resources", false), tmp.child("App.app/Contents/resources"));
    EXPECT_EQ(chooseFolder(exe, app, "Resources", false), tmp.child("App.app/Contents/Resources"));
}

TEST(AssetLocation, FallsBackToResourcesNextToTheApplication)
{
    vexlo::test::TemporaryFolder tmp;
    const auto exe = tmp.child("dist/bin/Vexlo");
    const auto app = tmp.child("dist/bin/Vexlo");
    write(exe, "");
    tmp.child("dist/bin/resources").createDirectory();

    // There is no dist/Resources beside the bin folder, so the choice falls back to the resources
    // folder that sits next to the application.
    EXPECT_EQ(findResourcesFolderFrom(app), tmp.child("dist/bin/resources"));
    EXPECT_EQ(chooseFolder(exe, app, "Resources", false), tmp.child("dist/bin/resources"));
    EXPECT_EQ(chooseFolder(exe, app, "Resources", true), tmp.child("dist/bin/resources/Assets"));
}

TEST(AssetLocation, UpwardSearchStopsAtAFolderNamedResourcesOrAfterFifteenSteps)
{
    vexlo::test::TemporaryFolder tmp;
    const auto deep = tmp.child("resources/a/b/c/Vexlo");
    write(deep, "");
    EXPECT_EQ(findResourcesFolderFrom(deep), tmp.child("resources"));

    juce::String path = "x";
    for (int i = 0; i < 20; ++i)
        path << "/d" << i;
    const auto veryDeep = tmp.child(path + "/Vexlo");
    // Fifteen steps up from x/d0/.../d19/Vexlo: the first reaches d19 and the fifteenth d5. The
    // twenty nested folders keep the limit from being reached outside the temporary folder.
    auto expected = veryDeep;
    for (int i = 0; i < 15; ++i)
        expected = expected.getParentDirectory();
    EXPECT_EQ(findResourcesFolderFrom(veryDeep), expected);
}

TEST(AssetLocation, BuiltLayoutFindsThePresetAndMissingNamesFailQuietly)
{
    // The build lays Resources/ beside the executables' folder.
    EXPECT_TRUE(readAssetAsString("Vexlo/preset/preset.xml", false).contains("2025.0321"));
    EXPECT_TRUE(NsVexlo::getAssetPath("Vexlo/preset/preset.xml", false).existsAsFile());
    EXPECT_TRUE(readAssetAsString("no/such/file.txt", false).isEmpty());
    EXPECT_FALSE(loadAssetImage("no/such/image.png", false).isValid());
    EXPECT_EQ(openAssetStream("no/such/file.txt", true), nullptr);
}

TEST(AssetLocation, ImagesAreCachedByNameRegardlessOfFolder)
{
    const auto folder = NsVexlo::getAssetPath("", false);
    // The cache is keyed by name, so a random name keeps an image cached by an earlier repetition
    // in the same process from turning the expected miss into a hit.
    const auto name = juce::String("test-cache-") + juce::String(juce::Random::getSystemRandom().nextInt()) + ".png";
    const auto file = folder.getChildFile(name);

    // A miss is not remembered: the file is tried again on the next call.
    EXPECT_FALSE(loadAssetImage(name.toRawUTF8(), false).isValid());

    juce::Image red(juce::Image::RGB, 2, 2, true);
    red.clear(red.getBounds(), juce::Colours::red);
    {
        // The inner scope closes the stream, so the whole image is on disk before it is loaded.
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(red, out);
    }
    const auto first = loadAssetImage(name.toRawUTF8(), false);
    // Deleting before the assertion cleans up even if the load failed, and it means the second
    // load cannot come from the disk.
    file.deleteFile();
    ASSERT_TRUE(first.isValid());
    // The assets folder has no such file, but the key ignores the folder.
    const auto second = loadAssetImage(name.toRawUTF8(), true);
    EXPECT_TRUE(second.isValid());
    EXPECT_EQ(second.getPixelAt(0, 0), juce::Colours::red);
}
