/*
 * Defines the fixed data the program shares: identity texts, state-tree property names, device
 * parameter tables, palette and panel layout, with small functions for the display language, mode
 * codes and product ids. Several tables are linked by position alone, so an entry added or moved
 * in one shifts its meaning for the code that indexes it. Constants are initialised from top to
 * bottom, and those built from others must stay below them. Code in other files that runs during
 * static initialisation cannot count on these objects being ready.
 */
#include "device/Constants.h"

#include <clocale>
#include <string>

namespace NsVexlo
{
// The maker's identity shown in the About box; change here, nowhere else.
const juce::String kCompanyUrl { "https://korvel.example" };
const juce::String kCompanyName { "Korvel Audio" };
const juce::String kProductName { "Vexlo" };
const juce::String kProductNameCopy { kProductName };
juce::String gProductTitle { kProductNameCopy };
const juce::String kProductFolder { "Vexlo" };
const juce::String kPresetVersion { "2025.0321" };
const juce::String kVersionMark { "v" };
const juce::String kVersion { "0.76" };
const juce::String kBuildTag { "85r" };
const juce::String kNoticeStartYear { "2024" };
const juce::String kCompanyNotice { "Copyright (C) {year} {comp}" };

// idId, idId2 and idId3 hold the same text and therefore name the same property; a write through
// one is read back through the others.
const juce::Identifier id919 { "9.19" }, idVer { "ver" }, idPid { "pid" }, idProduct { "product" },
    idState { "state" }, idStore { "store" }, idSlots { "slots" }, idSlot { "slot" },
    idMode { "mode" }, idCtl { "ctl" }, idCurrent { "current" }, idId { "id" },
    idBasedOnId { "basedOnId" }, idId2 { "id" }, idId3 { "id" }, idKind { "kind" },
    idControlType { "controlType" }, idValueType { "valueType" }, idType { "type" },
    idChan { "chan" }, idNrpn { "nrpn" }, idLast2 { "last2" }, idValue { "value" },
    idIunit { "iunit" }, idStart { "start" }, idEnd { "end" }, idSt { "st" }, idEd { "ed" },
    idName { "name" }, idCurve { "curve" }, idLinear { "linear" }, idRound { "round" },
    idArray { "array" }, idEnaQ { "enaQ" }, idKeep { "keep" }, idOff { "off" }, idDefa { "defa" },
    idLast { "last" }, idDire { "dire" }, idRota { "rota" }, idComment { "comment" },
    idProtocol { "protocol" };

// The order carries meaning: stateSlotForModel returns the index plus one, so 4115 has slot 2, and
// an unknown id falls back to the first entry's slot 1. Reordering would move the products to
// other slots.
const juce::Array<int> kSupportedProductIds { 4142, 4115, 4141 };
const juce::StringArray kModeNames { "CHAT", "KTV", "PRO", "USER 1", "USER 2" };
const juce::Array<int> kModeCodes { 0, 1, 2, 4, 8 };
const juce::Array<juce::uint8> kModeDumpRequestCodes { 64, 1, 2, 4, 16, 32, 8 };
const int kFirstModeIndex = 1 - 1;

namespace
{
// Keeps the order of the list, since positions carry meaning in kParamNumbers. The narrowing to 16
// bits loses nothing for the tables below, whose largest entry is 0x7F7E.
juce::Array<juce::uint16> toParamArray(std::initializer_list<juce::uint32> values)
{
    juce::Array<juce::uint16> out;
    for (auto v : values)
        out.add(static_cast<juce::uint16>(v));
    return out;
}
} // namespace

// Must hold exactly kParamCount entries in this order, because the control ids and both converter
// tables count on the same positions. Control id 55, for example, is index 54 and so 0x0601.
const juce::Array<juce::uint16> kParamNumbers = toParamArray({
    0x7B71, 0x7B72, 0x7B0F, 0x7B7A, 0x7B0E, 0x7B7B, 0x7B0C, 0x7B7F, 0x7B10, 0x7B23, //  1-10
    0x7B1C, 0x7B7C, 0x7F00, 0x0745, 0x7B24, 0x0741, 0x0746, 0x7B1D, 0x7B2F, 0x7B1F, // 11-20
    0x7B09, 0x7B08, 0x7B07, 0x7B20, 0x7B25, 0x7B21, 0x7B27, 0x7B26, 0x7B28, 0x7B22, // 21-30
    0x7B01, 0x7B02, 0x2105, 0x2104, 0x7B04, 0x7B2E, 0x7A7F, 0x7B7E, 0x7B15, 0x7B74, // 31-40
    0x7B73, 0x7B77, 0x7B16, 0x7B1E, 0x7B14, 0x7B7D, 0x7B76, 0x7B75, 0x7B1B, 0x7B13, // 41-50
    0x7B29, 0x7B2A, 0x7B2D, 0x7B12, 0x0601, 0x7F7D, 0x7F7E, 0x7B18,                 // 51-58
});

// Searched by value in isSharedParamNumber, so the order is free there, but each number has to
// match its entry in kParamNumbers exactly.
const juce::Array<juce::uint16> kResetParamNumbers = toParamArray({
    0x7B71, 0x7B72, 0x7B0F, 0x7B7A, 0x7B0E, 0x7B7B, 0x7B0C, 0x7B7F, 0x7B10, 0x7B23, 0x7B1B,
    0x7B1C, 0x7B7C, 0x7F00, 0x7B13, 0x7B29, 0x7B2A, 0x7B2D, 0x7B12, 0x7B77, 0x7B04, 0x7B2E,
    0x7B2F, 0x0601, 0x7F7D, 0x7F7E, 0x7B18,
});

// The fourth entry, 7, stands for kParamNumbers[6], which is 0x7B0C; a reader has to skip the
// zeros before subtracting one.
const juce::Array<int> kDumpParamMapA { 0, 1, 2, 7, 5, 3, 0, 42, 35, 36, 19, 50, 51, 52, 53, 9, 10, 0 };

const juce::StringArray kSectionNames { "PRESETS", "JINGLES", "MIXER", "MASTER CONTROL",
                                        "DE-ESSER", "FILTERS", "EQ", "EXCITER", "COMPRESSOR",
                                        "REVERB", "VOCAL TUNE", "HARMONY", "BGM PITCH",
                                        "VOICE OVER" };
const juce::Array<juce::String> kTabNames { "MAIN VIEW", "PAD", "PIANO", "GENERAL", "CONTROL" };
const juce::StringArray kNoiseReductionNames { "NOISE REDUCTION", "NOISE REDUCTION 1",
                                               "NOISE REDUCTION 2" };
const juce::Array<juce::String> kButtonNames { "NOISE REDUCTION", "MIC MUTE", "MIC MONITOR", "SC",
                                               "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab",
                                               "A", "Bb", "B", "VR" };
const juce::Array<juce::String> kKnobCaptions {
    "MIC1",     "MIC2",  "HP",   "OTG",   "BGM",  "Freq",  "Gain",      "LC Freq", "HC Freq", "RVB Time",
    "Value",    "Pitch", "Intensity", "Type", "Shift", "Delay", "Time", "Value",   "",        "Low",
    "Mid",      "Hi",    "Intensity", "Ratio", "Threshold", "Boost", "PreLC", "PreHC",
};
const juce::String kMenuButtonText { "Menu" }, kConnectButtonText { "Connect" },
    kSendButtonText { "Send" }, kSaveButtonText { "Save" }, kLoadButtonText { "Load" };
const juce::String kDawLabel { "DAW" }, kHotkeyLabel { "Hotkey:" };
const juce::String gMsgSuffix { ".." };
juce::String gMsgDeveloping;
juce::String gMsgConnectDevice;

const juce::Colour kPaletteDark25 { 0xFF252525 };
const juce::Colour kPaletteGrey48 { 0xFF484848 };
const juce::Colour kPaletteGrey48Copy { kPaletteGrey48 };
const juce::Colour kPaletteTitleGrey { 0xFF54585B };
const juce::Colour kPaletteTitleDark { 0xFF3B3F40 };
const juce::Colour kPaletteDark2a { 0xFF2A2A2A };
const juce::Colour kPaletteSlateOpaque { juce::Colours::lightslategrey.brighter(1.0f) };
const juce::Colour kTitleOnColour { kPaletteSlateOpaque };
const juce::Colour kKnobOnColour { kPaletteSlateOpaque };
const juce::Colour kPaletteSlateFaint { juce::Colours::lightslategrey.brighter(0.4f) };
const juce::Colour kTitleOffColour { kPaletteSlateFaint };
const juce::Colour kPaletteKnob { 0xFF313234 };
const juce::Colour kPaletteKnob2 { 0xFF313234 };
const juce::Colour kPaletteKnobFaint04 { kPaletteKnob.brighter(0.04f) };
const juce::Colour kPaletteKnobFaint05 { kPaletteKnob.brighter(0.05f) };
const juce::Colour kPaletteSkyFaint { juce::Colours::deepskyblue.brighter(0.05f) };
const juce::Colour kPaletteBackground { 0xFF141414 };
const juce::Colour kPaletteGreenYellow { juce::Colours::greenyellow };
const juce::Colour kPaletteYellowGreen { juce::Colours::yellowgreen };
const juce::Colour kPaletteSteelBlue { juce::Colours::steelblue };
const juce::Colour kKnobAccentColour { juce::Colours::yellowgreen };

const int kSectionTitleHeight = 22;
const int kCanvasWidth = 1069;
// 1069 * 0.646 is 690.574, which rounds to 691; kCanvasHeight rounds that whole number again and
// stays at 691.
const int kCanvasHeightRaw = roundToNearest(1069.0f * 0.646f);
const int kCanvasHeight = roundToNearest(static_cast<float>(kCanvasHeightRaw));
// Changeable copies that start at the design size; changing them leaves kCanvasWidth and
// kCanvasHeight as they are.
int gSectionCanvasWidth = kCanvasWidth;
int gSectionCanvasHeight = kCanvasHeight;

// Entries follow the order of kSectionNames. Neighbouring rows share one pixel line: MIXER ends at
// 0 + 175 = 175 while DE-ESSER starts at 174. The left column (271 + 361) and the bottom row (479
// + 153) both end at 632, so a height changed in one needs the other adjusted to stay level.
const std::array<SectionLayout, 14> kSectionLayout { {
    { 0, 0, 134, kSectionTitleHeight, 271 },     // PRESETS
    { 0, 271, 134, kSectionTitleHeight, 361 },   // JINGLES
    { 134, 0, 763, kSectionTitleHeight, 175 },   // MIXER
    { 897, 0, 172, kSectionTitleHeight, 175 },   // MASTER CONTROL
    { 134, 174, 118, kSectionTitleHeight, 306 }, // DE-ESSER
    { 252, 174, 118, kSectionTitleHeight, 306 }, // FILTERS
    { 370, 174, 193, kSectionTitleHeight, 306 }, // EQ
    { 563, 174, 67, kSectionTitleHeight, 306 },  // EXCITER
    { 630, 174, 193, kSectionTitleHeight, 306 }, // COMPRESSOR
    { 823, 174, 246, kSectionTitleHeight, 306 }, // REVERB
    { 134, 479, 230, kSectionTitleHeight, 153 }, // VOCAL TUNE
    { 364, 479, 237, kSectionTitleHeight, 153 }, // HARMONY
    { 601, 479, 119, kSectionTitleHeight, 153 }, // BGM PITCH
    { 719, 479, 350, kSectionTitleHeight, 153 }, // VOICE OVER
} };

const juce::String kTempFolderWindows { juce::String("C:/ProgramData/") + "Korvel/" + "temp/" };
const juce::String kTempFolderMac { juce::String("~/Library/Application Support/") + "Korvel/" + "temp/" };
const juce::String kJingleFolderWindows { juce::String("C:/ProgramData/") + "Korvel/" + kProductFolder
                                          + "/jingles/using/" };
const juce::String kJingleFolderMac { juce::String("~/Library/Application Support/") + "Korvel/"
                                      + kProductFolder + "/jingles/using/" };
const bool gUseWindowsPaths = isWindows();

// The current locale name is copied into a std::string because a later setlocale call may
// overwrite the buffer its pointer refers to.
juce::String displayLanguage()
{
    // On Linux the framework reads the language by switching the C library to
    // the environment's locale and does not switch back; keep ours.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    auto language = juce::SystemStats::getDisplayLanguage();
    std::setlocale(LC_ALL, previous.c_str());
    return language;
}

juce::String gSystemLanguage() { return displayLanguage().toLowerCase(); }

bool gSystemIsChinese() { return isChineseChinaLanguage(gSystemLanguage()); }

// Compares only the first and last part, so a script in between is skipped: zh-Hans-CN gives zh
// and CN. A bare zh has no region and is refused, and so is a mix such as Chinese-CN, as both
// parts must come from the same form.
bool isChineseChinaLanguage(const juce::String& displayLanguage)
{
    const auto parts = juce::StringArray::fromTokens(displayLanguage, "-_", {});
    if (parts.size() < 2)
        return false;
    const auto language = parts[0].trim();
    const auto region = parts[parts.size() - 1].trim();
    return (language.equalsIgnoreCase("chinese") && region.equalsIgnoreCase("china"))
           || (language.equalsIgnoreCase("zh") && region.equalsIgnoreCase("cn"));
}

// Mode 4 built on mode 3 gives 4 | 2 = 6. The range test has to come before getUnchecked, which
// does no check of its own. A basedOnId of 0 wraps to -1, whose set bits make the result -1
// whatever the mode is.
int modeCode(int mode, int basedOnId)
{
    const int code = mode >= 1 && mode <= kModeCodes.size() ? kModeCodes.getUnchecked(mode - 1) : 0;
    // Wrapped, not overflowed, for whatever a file holds.
    return code | static_cast<int>(static_cast<unsigned>(basedOnId) - 1u);
}

bool isAurelModel(int id) { return id == 4142; }
bool isBrisaModel(int id) { return id == 4115 || id == 4141; }
// A further product id must be added both to one of the two model tests and to
// kSupportedProductIds.
bool isSupportedModel(int id) { return isAurelModel(id) || isBrisaModel(id); }
// An unknown id gives 0, the same answer as for 4142, so ask isSupportedModel first where the
// difference matters.
int supportedModelIndex(int id)
{
    const int index = kSupportedProductIds.indexOf(id);
    return index < 0 ? 0 : index;
}

} // namespace NsVexlo
