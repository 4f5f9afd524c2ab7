#pragma once

// The largest file of each kind the plug-in reads from the person's and the factory folders;
// anything larger is refused before it is read. Each is far above what the kind reaches (skins
// and model files have their own bound in the skin engine's limits).

#include <cstddef>

namespace Zentu::Audio::Plugin::Limits {

// "global.pref": one MIDI CC setting is about 200 bytes, three lists of one per parameter.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{4} << 20;
// A preset file and the factory presets file: instance states, as large as a host's state.
inline constexpr std::size_t kMaxPresetFileSize = std::size_t{16} << 20;
// "chosen skins.txt": one path a line.
inline constexpr std::size_t kMaxChosenSkinsFileSize = std::size_t{1} << 20;

} // namespace Zentu::Audio::Plugin::Limits
