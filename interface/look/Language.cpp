/*
 * Picks the texts the interface shows by installing either an empty table, for English, or one
 * read from the Chinese file. Installing comes first, because the language flag and the translated
 * messages are both worked out from the installed table. Kept pictures are dropped last, so that
 * they are drawn again with the new texts.
 */
#include "interface/look/Language.h"

#include "device/AssetLocation.h"
#include "device/Constants.h"
#include "interface/look/KeptPaint.h"

namespace NsVexlo
{
juce::LocalisedStrings* gTranslation = nullptr;
bool gChineseUi = false;

namespace
{
juce::File& translationOverride()
{
    static juce::File file;
    return file;
}

// English is the empty table: every text stays as the code writes it.
juce::LocalisedStrings* readTable(bool chinese)
{
    if (! chinese)
        return new juce::LocalisedStrings(juce::String(), true);
    return new juce::LocalisedStrings(chineseTranslationFile().loadFileAsString(), true);
}

void install(juce::LocalisedStrings* table)
{
    // The framework deletes the table it held before, so gTranslation has to move to the new one
    // in the same step.
    gTranslation = table;
    juce::LocalisedStrings::setCurrentMappings(table);
}
} // namespace

juce::File chineseTranslationFile()
{
    if (translationOverride() != juce::File())
        return translationOverride();
    return getAssetPath("Vexlo/trans/chinese.txt", false);
}

void setChineseTranslationFileOverride(const juce::File& file) { translationOverride() = file; }

bool isChineseActive()
{
    // A missing or empty file gives a table without a language name, so this stays false although
    // Chinese was asked for, and the next setLanguage(true) reads the file again.
    return gTranslation != nullptr && gTranslation->getLanguageName() == "Chinese";
}

void updateTranslatedMessages()
{
    gMsgDeveloping = TRANS("Developing") + gMsgSuffix;
    gMsgConnectDevice = TRANS("Please connect the target device") + gMsgSuffix;
}

void installStartLanguage()
{
    install(readTable(gSystemIsChinese()));
    gChineseUi = isChineseActive();
    updateTranslatedMessages();
    dropKeptPaint();
}

bool setLanguage(bool chinese)
{
    if (chinese == gChineseUi)
        return false;
    install(readTable(chinese));
    updateTranslatedMessages();
    gChineseUi = isChineseActive();
    // Kept pictures hold translated texts.
    dropKeptPaint();
    return true;
}

} // namespace NsVexlo
