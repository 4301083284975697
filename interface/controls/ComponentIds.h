#pragma once

// Component IDs (decimal text, read back with getIntValue) that the mixer
// section gives its controls and that the controls' own rules look at.
namespace NsVexlo::ComponentId
{
// Switches of the panel titles; "PRESETS" and "JINGLES" are menu switches.
constexpr int presetsSwitch = 1;
constexpr int jinglesSwitch = 2;
constexpr int deEsserSwitch = 12;
constexpr int filtersSwitch = 15;
constexpr int eqSwitch = 18;
constexpr int exciterSwitch = 22;
constexpr int compressorSwitch = 24;
constexpr int reverbSwitch = 28;
constexpr int vocalTuneSwitch = 33;
constexpr int harmonySwitch = 37;
constexpr int bgmPitchSwitch = 40;
constexpr int voiceOverSwitch = 43;

// Knobs.
constexpr int sharedIntensityKnob = 38; // vocal tune's and harmony's "Intensity"
constexpr int voiceOverValueKnob = 46;
constexpr int levelMeterSlider = 11; // on the slider of the meter knob

// Buttons.
constexpr int noiseReductionButton = 8;
constexpr int micMuteButton = 9;
constexpr int micMonitorButton = 10;
constexpr int scaleButton = 36; // "SC"
constexpr int vocalRemoverButton = 42; // "VR"

} // namespace NsVexlo::ComponentId
