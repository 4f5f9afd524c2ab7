#pragma once

// The skin files the person picked outside the plug-in's skin folders. Paths read from saved
// data (a preset, a host's state, the global settings) are loaded only when they name a skin of
// the plug-in or one of these, so a file from elsewhere cannot make the editor read arbitrary
// files; the person's own choice is remembered in a list file of the per-user folder, one path
// a line, and outlives the session. Window thread only.

#include <filesystem>
#include <set>
#include <string>

namespace Zentu::Audio::Plugin {

class CChosenSkins
{
public:
  // The list file; "" keeps the choices for this object's lifetime only.
  void SetListFile(const std::filesystem::path& file);
  // canonical: a path with every link and dot resolved.
  bool Contains(const std::filesystem::path& canonical);
  // Adds the path and writes the list file (replaced only once complete); false, with the
  // reason in error, when the file could not be read or written (the choice then lasts for the
  // session, and the list file is as it was).
  bool Add(const std::filesystem::path& canonical, std::string& error);

private:
  // Merges the list file's lines: another editor of the process or of another process may
  // have added to it. False, with the reason, when the file exists but cannot be read (a
  // folder, a FIFO, a device, larger than its limit).
  bool Read(std::string& error);

  std::filesystem::path m_file;
  std::set<std::string> m_paths;
};

} // namespace Zentu::Audio::Plugin
