#pragma once

// Kinds of the mixer section's mappable buttons (MappableButton::setKind):
// what a click does and how the binding shows the button. Within a kind the
// index (mode, slot, key) or the component ID tells the buttons apart.
namespace NsVexlo::ButtonKind
{
constexpr int mode = 2;         // "CHAT" to "USER 2"; index the mode number
constexpr int jinglePad = 3;    // index the slot 1..9
constexpr int microphone = 4;   // "NOISE REDUCTION", "MIC MUTE", "MIC MONITOR" by component ID
constexpr int level = 6;        // "VR"
constexpr int userModeSave = 7; // beside "USER 1" and "USER 2"; index the user mode 4 or 5
constexpr int padMenu = 8;      // beside each pad; index the slot 1..9
constexpr int scaleOrKey = 35;  // "SC" by component ID, the twelve keys by index 1..12
} // namespace NsVexlo::ButtonKind
