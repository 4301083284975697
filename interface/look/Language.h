#pragma once

#include <juce_core/juce_core.h>

namespace NsVexlo
{
// The table installed in the framework (which owns it once installed), or
// null before the start language is installed.
extern juce::LocalisedStrings* gTranslation;
// The installed table's language is "Chinese".
extern bool gChineseUi;

// Installs the table the system's display language asks for (Chinese for
// Chinese-China, else none) and fills the translated messages.
void installStartLanguage();

// Switches to Chinese or English when that is not the current language;
// true when it switched.
bool setLanguage(bool chinese);

bool isChineseActive();
void updateTranslatedMessages();

// The Chinese table's file: the resource "Vexlo/trans/chinese.txt", or the file
// given here when it is not the empty file (for tests and the renderer).
juce::File chineseTranslationFile();
void setChineseTranslationFileOverride(const juce::File& file);

} // namespace NsVexlo
