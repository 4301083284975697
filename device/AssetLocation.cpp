/*
 * Finds the folder of run-time files from the running executable and reads text, streams and
 * images out of it. Named lookups go through assetFile, which picks a folder and appends the name
 * without checking that the file exists, so a missing file shows up only when it is opened. Images
 * pass through JUCE's ImageCache, which a background task can fill ahead of time. That task and
 * the callers that wait for it share the one future held by imagePreload.
 */
#include "device/AssetLocation.h"

#include "device/Pending.h"

#include <climits>
#include <unistd.h>

namespace AssetLocationDetail
{
// For /opt/x/bin/app the first candidate is /opt/x/ plus resourcesName. Only the resources
// folder's existence decides on the fallback, so a missing Assets child is returned as it is.
juce::File chooseFolder(const juce::File& executable, const juce::File& application,
                        const juce::String& resourcesName, bool underAssets)
{
    const auto base = executable.getParentDirectory().getParentDirectory();
    auto resources = base.getChildFile(resourcesName);
    auto assets = resources.getChildFile("Assets");

    if (! resources.exists())
    {
        resources = findResourcesFolderFrom(application);
        assets = findResourcesFolderFrom(application).getChildFile("Assets");
    }

    return underAssets ? assets : resources;
}

juce::File findResourcesFolderFrom(const juce::File& app)
{
    const auto besideApp = app.getParentDirectory().getChildFile("resources");
    if (besideApp.exists())
        return besideApp;

    // Climbs at most 15 parents; the count also ends the loop at the file system root. When no
    // folder has the name, the last one reached is returned, so the result does not prove that a
    // resources folder was found.
    auto current = app;
    for (int steps = 0; current.getFileName() != "resources" && steps < 15; ++steps)
        current = current.getParentDirectory();
    return current;
}
} // namespace AssetLocationDetail

namespace NsVexlo
{
juce::File runningExecutable()
{
#if JUCE_LINUX
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length; an
    // error gives -1 and falls through to JUCE's answer.
    const auto n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n > 0)
    {
        const juce::File file(juce::String::fromUTF8(path, static_cast<int>(n)));
        // A replaced executable reads "... (deleted)".
        if (file.existsAsFile())
            return file;
    }
#endif
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile);
}
} // namespace NsVexlo

namespace
{
juce::File assetFile(const juce::String& resourcesName, const char* name, bool underAssets)
{
    const auto executable = NsVexlo::runningExecutable();
#if JUCE_LINUX
    // The application file is the executable itself.
    const auto& application = executable;
#else
    const auto application = juce::File::getSpecialLocation(juce::File::currentApplicationFile);
#endif
    return AssetLocationDetail::chooseFolder(executable, application, resourcesName, underAssets)
        .getChildFile(juce::String::fromUTF8(name));
}
} // namespace

juce::File findResourcesFolder()
{
#if JUCE_LINUX
    return AssetLocationDetail::findResourcesFolderFrom(NsVexlo::runningExecutable());
#else
    return AssetLocationDetail::findResourcesFolderFrom(
        juce::File::getSpecialLocation(juce::File::currentApplicationFile));
#endif
}

std::unique_ptr<juce::InputStream> openAssetStream(const char* resourceName, bool underAssets)
{
    auto file = assetFile("Resources", resourceName, underAssets);
    return std::unique_ptr<juce::InputStream>(file.createInputStream().release());
}

juce::String readAssetAsString(const char* resourceName, bool underAssets)
{
    if (auto stream = openAssetStream(resourceName, underAssets))
        return stream->readEntireStreamAsString();
    return {};
}

namespace
{
// Must not wait for the preload, because the preload task itself calls this and would wait for its
// own end.
juce::Image loadCachedAssetImage(const char* resourceName, bool underAssets)
{
    // Built from the name alone, so a name must stand for the same image with and without
    // underAssets.
    const auto key = (juce::String::fromUTF8(resourceName) + "@juce_demo_assets").hashCode64();
    auto image = juce::ImageCache::getFromHashCode(key);
    if (image.isValid())
        return image;

    auto stream = openAssetStream(resourceName, underAssets);
    if (stream == nullptr)
        return {};

    image = juce::ImageFileFormat::loadFrom(*stream);
    juce::ImageCache::addImageToCache(image, key);
    return image;
}

std::future<void>& imagePreload()
{
    static std::future<void> preload;
    return preload;
}
} // namespace

juce::Image loadAssetImage(const char* resourceName, bool underAssets)
{
    // An image still being decoded ahead would otherwise be decoded twice.
    NsVexlo::takePending(imagePreload());
    return loadCachedAssetImage(resourceName, underAssets);
}

namespace NsVexlo
{
void preloadAssetImages(std::vector<const char*> resourceNames)
{
    auto& preload = imagePreload();
    takePending(preload);
    // The async policy starts the work on its own thread; the default one could put it off until
    // someone waits.
    preload = std::async(std::launch::async, [names = std::move(resourceNames)] {
        for (const auto* name : names)
            loadCachedAssetImage(name, false);
    });
}

void finishAssetImagePreload() { takePending(imagePreload()); }
} // namespace NsVexlo

namespace NsVexlo
{
juce::File getAssetPath(const char* resourceName, bool underAssets)
{
    return assetFile("resources", resourceName, underAssets);
}
} // namespace NsVexlo
