#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

// Locating the read-only run-time files. Names are relative, with "/"
// separators; underAssets picks the "Assets" child of the resources folder.
juce::File findResourcesFolder();
std::unique_ptr<juce::InputStream> openAssetStream(const char* resourceName, bool underAssets);
juce::String readAssetAsString(const char* resourceName, bool underAssets);
juce::Image loadAssetImage(const char* resourceName, bool underAssets);

namespace NsVexlo
{
juce::File getAssetPath(const char* resourceName, bool underAssets);

// The executable this process runs, links resolved: the kernel's word for it
// where there is one, since the framework's is built from argv[0] and the
// current folder (wrong for a start by name through PATH).
juce::File runningExecutable();

// Decodes resource images (not under "Assets") into the image cache on a
// thread of their own; loadAssetImage waits for them before it looks there.
// The names must outlive the decoding: string literals.
void preloadAssetImages(std::vector<const char*> resourceNames);
void finishAssetImagePreload();
}

// The folder choice with the executable and application files passed in, so
// that it can be exercised on a folder tree of one's own.
namespace AssetLocationDetail
{
juce::File findResourcesFolderFrom(const juce::File& applicationFile);
juce::File chooseFolder(const juce::File& executable, const juce::File& application,
                        const juce::String& resourcesName, bool underAssets);
}
