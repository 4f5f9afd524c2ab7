#pragma once
// The font files that skins load for this process only. Several editors may load the same file:
// each holder (a skin's data) holds a file at most once, and the file stays installed until its
// last holder lets it go, so closing one editor never takes a font from another. Any thread.

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace Zentu {
namespace Graphics {

class CPrivateFontStore
{
public:
  static CPrivateFontStore& Instance();

  // What is still installed at exit goes with the process.
  CPrivateFontStore() = default;
  CPrivateFontStore(CPrivateFontStore const&) = delete;
  CPrivateFontStore& operator=(CPrivateFontStore const&) = delete;

  // Installs the file (once per process) and records holder's hold on it; a second call by the
  // same holder changes nothing. False, with nothing recorded, when the file holds no font.
  bool Add(char const* path, void const* holder);
  // Drops holder's hold; the last hold uninstalls the file. A holder without a hold changes
  // nothing.
  void Remove(char const* path, void const* holder);

  bool IsInstalled(char const* path) const;
  int GetHolderCount(char const* path) const;

private:
  // The same file under different spellings is one entry.
  static std::string KeyOf(char const* path);

  mutable std::mutex m_lock;
  std::map<std::string, std::set<void const*>> m_files;
};

} // namespace Graphics
} // namespace Zentu
