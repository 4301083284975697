#include "support/TestEnvironment.h"

#include "device/Host.h"

#include <cstdlib>

namespace vexlo::test
{
TemporarySettingsFolder::TemporarySettingsFolder()
    : previous(NsVexlo::AppSettings::getFolderOverride())
{
    NsVexlo::AppSettings::setFolderOverride(dir.get());
}

TemporarySettingsFolder::~TemporarySettingsFolder()
{
    // This runs before the members are destroyed, so the override is put back before dir deletes
    // its folder.
    NsVexlo::AppSettings::setFolderOverride(previous);
}

TemporaryFolder::TemporaryFolder()
    : root(juce::File::createTempFile("vexlo-test"))
{
    root.createDirectory();
}

TemporaryFolder::~TemporaryFolder() { root.deleteRecursively(); }

juce::StringArray snapshot(const juce::File& folder)
{
    juce::StringArray lines;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, true, "*"))
        lines.add(f.getRelativePathFrom(folder) + (f.isDirectory() ? "/" : " " + juce::String(f.getSize())));
    lines.sort(false);
    return lines;
}

ScopedEnv::ScopedEnv(const char* name, const juce::String& value)
    : key(name), had(std::getenv(name) != nullptr), old(had ? std::getenv(name) : "")
{
    setenv(key, value.toRawUTF8(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (had)
        setenv(key, old.toRawUTF8(), 1);
    else
        unsetenv(key);
}

int stretched(int milliseconds)
{
    static const double factor = [] {
        const auto text = juce::SystemStats::getEnvironmentVariable("VEXLO_TIME_FACTOR", "1");
        return juce::jmax(1.0, text.getDoubleValue());
    }();
    return juce::roundToInt(milliseconds * factor);
}

int waitLimitMs() { return stretched(10000); }

bool runLoopUntil(std::function<bool()> done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    // The predicate is checked before the clock, so a condition that already holds succeeds even
    // with a timeout of 0.
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

} // namespace vexlo::test
