#pragma once

#include <array>

// Control ids (a control node's "id": its parameter index + 1) that the code
// refers to, named after the controls they are. Section 0 of a slot holds the
// shared ones, every mode node the others.
namespace NsVexlo
{
// Shared controls (section 0).
constexpr int kMic1Id = 1;
constexpr int kMic2Id = 2;
constexpr int kHeadphonesId = 3; // "HP"
constexpr int kLanguageId = 4;
constexpr int kOtgId = 5;
constexpr int kDumpRequestId = 6;
constexpr int kBgmId = 7;
constexpr int kModeSelectId = 8;
constexpr int kMicMonitorId = 11;
constexpr int kVocalRemoverLevelId = 19; // "VR", its second node
constexpr int kBgmPitchShiftId = 35;
constexpr int kVocalRemoverId = 36; // "VR"
constexpr int kBgmPitchSwitchId = 42;
constexpr int kJinglePlayId = 49; // queued by a pad that is off
constexpr int kVoiceOverSwitchId = 50;
constexpr int kVoiceOverDelayId = 51;
constexpr int kVoiceOverTimeId = 52;
constexpr int kVoiceOverValueId = 53;
constexpr int kMicMuteId = 54;
constexpr int kIdentityRequestId = 55;
constexpr int kPadOnId = 56;  // a reply: the pad it names is playing
constexpr int kPadOffId = 57; // a reply: the pad it names has stopped
constexpr int kJingleStopId = 58; // queued by a pad that is on

// Per-mode controls.
constexpr int kCompressorRatioId = 27;
constexpr int kCompressorBoostId = 29;

// Per-mode controls of the panels that modes built on CHAT lock.
constexpr int kReverbSwitchId = 30;
constexpr int kReverbTimeId = 31;
constexpr int kReverbValueId = 32;
constexpr int kReverbPreLowCutId = 33;
constexpr int kReverbPreHighCutId = 34;
constexpr int kVocalTuneIntensityId = 38;
constexpr int kVocalTuneSwitchId = 39;
constexpr int kVocalTuneKeyId = 40;
constexpr int kVocalTunePitchId = 41;
constexpr int kHarmonySwitchId = 45;
constexpr int kHarmonyIntensityId = 46;
constexpr int kHarmonyTypeId = 47;
constexpr int kHarmonyKeyId = 48;

// "REVERB", "VOCAL TUNE" and "HARMONY": off ("enaQ" 0) in the modes built on CHAT.
constexpr std::array<int, 13> kLockedOnChatIds {
    kReverbSwitchId,       kReverbTimeId,      kReverbValueId,        kReverbPreLowCutId, kReverbPreHighCutId,
    kVocalTuneIntensityId, kVocalTuneSwitchId, kVocalTuneKeyId,       kVocalTunePitchId,  kHarmonySwitchId,
    kHarmonyIntensityId,   kHarmonyTypeId,     kHarmonyKeyId,
};

} // namespace NsVexlo
