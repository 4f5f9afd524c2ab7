#pragma once

// Where the factory skin puts what the live tests click, in the editor window's coordinates; one
// place to change when the skin's layout moves.
namespace FactorySkinPlaces {

constexpr int kDelayKnobX = 412;
constexpr int kTriggerValueKnobX = 490;
constexpr int kKnobY = 452;
// The value under a knob, the editor's lowest line.
constexpr int kValueY = 484;
constexpr int kStereoModeButtonX = 138;
constexpr int kViewModeButtonX = 248;
constexpr int kSyncButtonX = 338;
constexpr int kTriggerDirectionButtonX = 586;
constexpr int kBypassButtonX = 676;
constexpr int kMenuButtonY = 459;
// The Time Span list at the top, and a point on the upper waveform.
constexpr int kTimeSpanButtonX = 612;
constexpr int kTimeSpanButtonY = 22;
constexpr int kWaveformX = 300;
constexpr int kWaveformY = 120;
// Where the editor's menu opens on a right click at its test point (the background between the
// two rows: the waveforms take the mouse for their time span), and its entries from the menu's
// top.
constexpr int kMenuX = 371;
constexpr int kMenuY = 229;
constexpr int kMenuEntryX = 72;
constexpr int kUndoEntryY = 85;
constexpr int kSavePresetEntryY = 145;
constexpr int kPresetSettingsEntryY = 172;
constexpr int kGlobalSettingsEntryY = 192;

} // namespace FactorySkinPlaces
