#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace NsVexlo
{
//==============================================================================
// Identity
extern const juce::String kCompanyUrl;
extern const juce::String kCompanyName;
extern const juce::String kProductName;
extern const juce::String kProductNameCopy;
extern juce::String gProductTitle;
extern const juce::String kProductFolder;
extern const juce::String kPresetVersion;
extern const juce::String kVersionMark;
extern const juce::String kVersion;
extern const juce::String kBuildTag;
extern const juce::String kNoticeStartYear;
// The maker's notice line of the About box; "{year}" and "{comp}" are filled in there.
extern const juce::String kCompanyNotice;

//==============================================================================
// Property names of the state tree
extern const juce::Identifier id919, idVer, idPid, idProduct, idState, idStore, idSlots, idSlot,
    idMode, idCtl, idCurrent, idId, idBasedOnId, idId2, idId3, idKind, idControlType, idValueType,
    idType, idChan, idNrpn, idLast2, idValue, idIunit, idStart, idEnd, idSt, idEd, idName, idCurve,
    idLinear, idRound, idArray, idEnaQ, idKeep, idOff, idDefa, idLast, idDire, idRota, idComment,
    idProtocol;

//==============================================================================
// Modes and devices
extern const juce::Array<int> kSupportedProductIds;
extern const juce::StringArray kModeNames;
extern const juce::Array<int> kModeCodes;
extern const juce::Array<juce::uint8> kModeDumpRequestCodes;
extern const int kFirstModeIndex;

constexpr int kParamCount = 58;
constexpr int kPadCount = 9; // jingle pads, one per jingle slot, numbered 0..8 on the wire
// Not among the supported ids, so isSupportedModel rejects it, yet the index helpers still map it
// to the first model.
constexpr int kUnknownModelId = 2000;
// The first entry of kSupportedProductIds, so the default and the fallback for unknown ids lead to
// the same model.
constexpr int kDefaultProductId = 4142;

// Parameter number of each parameter index (control "id" - 1).
extern const juce::Array<juce::uint16> kParamNumbers;
// Parameters whose controls live in a slot's shared section node "id" 0.
extern const juce::Array<juce::uint16> kResetParamNumbers;
// Parameter slots (1-based into kParamNumbers, 0 = none) of the current-state dump.
extern const juce::Array<int> kDumpParamMapA;

//==============================================================================
// Interface texts
extern const juce::StringArray kSectionNames;
extern const juce::Array<juce::String> kTabNames;
extern const juce::StringArray kNoiseReductionNames;
extern const juce::Array<juce::String> kButtonNames;
extern const juce::Array<juce::String> kKnobCaptions;
extern const juce::String kMenuButtonText, kConnectButtonText, kSendButtonText, kSaveButtonText,
    kLoadButtonText;
extern const juce::String kDawLabel, kHotkeyLabel;
extern const juce::String gMsgSuffix;
extern juce::String gMsgDeveloping;
extern juce::String gMsgConnectDevice;

//==============================================================================
// Palette
extern const juce::Colour kPaletteDark25, kPaletteGrey48, kPaletteGrey48Copy, kPaletteTitleGrey,
    kPaletteTitleDark, kPaletteDark2a, kPaletteSlateOpaque, kTitleOnColour, kKnobOnColour,
    kPaletteSlateFaint, kTitleOffColour, kPaletteKnob, kPaletteKnob2, kPaletteKnobFaint04,
    kPaletteKnobFaint05, kPaletteSkyFaint, kPaletteBackground, kPaletteGreenYellow,
    kPaletteYellowGreen, kPaletteSteelBlue, kKnobAccentColour;

//==============================================================================
// Panel layout of the main canvas
struct SectionLayout
{
    // In canvas pixels. height covers the whole panel and titleHeight is the strip for the title.
    int x, y, width, titleHeight, height;
};

extern const int kSectionTitleHeight;
extern const int kCanvasWidth;
extern const int kCanvasHeightRaw;
extern const int kCanvasHeight;
// These two are not const, so their values may differ from kCanvasWidth and kCanvasHeight later
// on.
extern int gSectionCanvasWidth;
extern int gSectionCanvasHeight;
// The array size is fixed at 14 here, so a new section needs the count changed in the declaration
// and the definition.
extern const std::array<SectionLayout, 14> kSectionLayout;

//==============================================================================
// Folder roots
extern const juce::String kTempFolderWindows, kTempFolderMac, kJingleFolderWindows,
    kJingleFolderMac;
extern const bool gUseWindowsPaths;

//==============================================================================
// The system's display language. Read when asked (not during static
// initialisation), leaving the C library's locale as it was; gSystemLanguage
// is in lower case.
juce::String displayLanguage();
juce::String gSystemLanguage();
bool gSystemIsChinese();
// True for the language Chinese with the region China, in either of the forms
// the platforms report ("Chinese-China" on Linux, "zh-Hans-CN" or "zh_CN" elsewhere).
bool isChineseChinaLanguage(const juce::String& displayLanguage);

//==============================================================================
// Small shared helpers, stateless lambdas as the rest of the code expects.
inline const auto incremented = [](int v) { return v + 1; };
inline const auto decremented = [](int v) { return v - 1; };
inline const auto isWindows = []() {
#if JUCE_WINDOWS
    return true;
#else
    return false;
#endif
};
// The platform comes in as an argument, so the caller decides; everything but Windows gets Menlo.
inline const auto monospaceFontName = [](bool windows) -> juce::String {
    return windows ? "Consolas" : "Menlo";
};
// Both ends count as inside. With low above high nothing is inside, as the ends are not swapped.
inline const auto isWithin = [](auto value, auto low, auto high) {
    return low <= value && value <= high;
};
inline const auto isWithinRange = isWithin;
inline const auto isInRange1to5 = [](int v) { return 1 <= v && v <= 5; };
inline const auto isPositive = [](int v) { return v >= 1; };
inline const auto isSevenBitPair = [](int v) { return 0 <= v && v <= 0x7F7F; };
// 1 gives 0 and 252 gives 251; 0, 253 and anything else outside give -1, which must be checked
// before it is used as an index.
inline const auto indexFromOneBased252 = [](int v) { return (1 <= v && v <= 252) ? v - 1 : -1; };

// Returns a test that holds its own copy of the number, so it may outlive the call that made it.
inline const auto matchesParamNumber = [](juce::uint16 wanted) {
    return [wanted](juce::uint16 n) { return n == wanted; };
};

// Returns a new array in source order, duplicates included, and leaves the source untouched; no
// match gives an empty array.
template <typename Predicate>
juce::Array<juce::uint16> filterArray(const juce::Array<juce::uint16>& source, Predicate&& pass)
{
    juce::Array<juce::uint16> out;
    for (auto n : source)
        if (pass(n))
            out.add(n);
    return out;
}

// Shared means listed in kResetParamNumbers: 0x7B71 is found there, 0x0745 is not. Each call
// builds a temporary array for its matches, so it costs more than a plain comparison.
inline const auto isSharedParamNumber = [](juce::uint16 number) {
    return ! filterArray(kResetParamNumbers, matchesParamNumber(number)).isEmpty();
};

// Slots count from 1: 4142 gives 1, 4115 gives 2, 4141 gives 3. An unknown id also gives 1 and so
// shares the slot of 4142.
inline const auto stateSlotForModel = [](int productId) {
    const int index = kSupportedProductIds.indexOf(productId);
    return (index < 0 ? 0 : index) + 1;
};

// The one conversion of a whole floating value to int: beyond int it
// saturates and a value that is not a number gives 0, instead of being
// undefined, since values can come straight from a file or the card.
inline int saturatingInt(double whole) noexcept
{
    if (std::isnan(whole))
        return 0;
    if (whole >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (whole <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}

// Half away from zero, saturating; not finite gives 0.
inline const auto roundToNearest = [](float v) -> int {
    return std::isfinite(v) ? saturatingInt(std::round(static_cast<double>(v))) : 0;
};

// Toward zero, saturating; not finite gives 0.
inline int truncateToInt(double v) noexcept { return std::isfinite(v) ? saturatingInt(std::trunc(v)) : 0; }

// The mode code of mode m (1..5) built on mode b (1..3), as the mode select
// and the mode dumps carry it: kModeCodes[m - 1] OR (b - 1). Each caller reads
// b its own way; a mode outside 1..5 has code 0.
int modeCode(int mode, int basedOnId);

// isAurelModel and isBrisaModel never both hold for one id, and isSupportedModel is true when
// either does.
bool isAurelModel(int id);
bool isBrisaModel(int id);
bool isSupportedModel(int id);
int supportedModelIndex(int id);

} // namespace NsVexlo
