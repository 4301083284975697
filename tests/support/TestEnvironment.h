#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vexlo::test
{
// A temporary folder removed with its contents when the object goes.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const juce::File& get() const { return root; }
    juce::File child(const juce::String& relative) const { return root.getChildFile(relative); }

private:
    juce::File root;
};

// Points the application settings store at a fresh temporary folder for the
// lifetime of the object, so a test never reads or writes a real user's store.
class TemporarySettingsFolder
{
public:
    TemporarySettingsFolder();
    ~TemporarySettingsFolder();

    juce::File folder() const { return dir.get(); }

private:
    TemporaryFolder dir;
    juce::File previous;
};

// Every file and folder below a folder, with the files' sizes, sorted: two
// snapshots are equal when nothing below the folder changed.
juce::StringArray snapshot(const juce::File& folder);

// Sets an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const juce::String& value);
    ~ScopedEnv();

private:
    const char* key;
    bool had;
    juce::String old;
};

// Runs the message loop until the predicate holds or the time runs out.
bool runLoopUntil(std::function<bool()> done, int timeoutMs);

// A bound on the product's own speed, stretched by the factor a slower
// build sets (VEXLO_TIME_FACTOR, the sanitizer tree's).
int stretched(int milliseconds);

// The deadline of a wait for a state that is to come: long enough for any
// build and a busy machine; a wait that holds ends as soon as it holds.
int waitLimitMs();

} // namespace vexlo::test
