#pragma once

#include <juce_core/juce_core.h>

namespace NsVexlo
{
// Asks for a project file and saves the whole state to it; a file that exists
// is replaced only when the user agrees. A failure is shown; with confirm, so
// is the success.
void saveProjectFile(const juce::String& chooserTitle, bool confirm);

// Asks for a project file and loads it as the state, then binds the view to it
// and updates it. A failed load changes nothing and is shown; with confirm,
// so is the success.
void loadProjectFile(const juce::String& chooserTitle, bool confirm);

} // namespace NsVexlo
