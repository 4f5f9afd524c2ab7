/*
 * Keeps a map from resolved font path to the set of its holders. Add installs a file when it makes
 * the entry, and Remove uninstalls it when the set runs empty, so an entry means the file has a
 * holder. The lock covers the map together with the GDI calls, which keeps the two in step.
 */
#include "Zentu/Graphics/PrivateFontStore.h"

#include "Zentu/Core/NeverDestroyed.h"

#include "Platform/Win32/Gdi.h"

#include <filesystem>
#include <system_error>

namespace Zentu {
namespace Graphics {

CPrivateFontStore& CPrivateFontStore::Instance()
{
  static Core::TNeverDestroyed<CPrivateFontStore> store;
  return store.Get();
}

std::string CPrivateFontStore::KeyOf(char const* path)
{
  // A path that cannot be resolved is used as given, so its different spellings may then be
  // separate entries.
  std::error_code error;
  std::filesystem::path const canonical = std::filesystem::weakly_canonical(path, error);
  return error ? std::string(path) : canonical.string();
}

bool CPrivateFontStore::Add(char const* path, void const* holder)
{
  if (path == nullptr || *path == '\0')
    return false;
  std::string const key = KeyOf(path);
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_files.find(key);
  if (found == m_files.end())
  {
    if (AddFontResourceExA(key.c_str(), FR_PRIVATE, nullptr) <= 0)
      return false;
    found = m_files.emplace(key, std::set<void const*>()).first;
  }
  found->second.insert(holder);
  return true;
}

void CPrivateFontStore::Remove(char const* path, void const* holder)
{
  if (path == nullptr || *path == '\0')
    return;
  std::string const key = KeyOf(path);
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_files.find(key);
  // With holders A and B, removing A stops here because B remains; removing B then goes on to
  // uninstall.
  if (found == m_files.end() || found->second.erase(holder) == 0 || !found->second.empty())
    return;
  m_files.erase(found);
  // GDI wants the same name and flags as when adding, hence the key and not the path.
  RemoveFontResourceExA(key.c_str(), FR_PRIVATE, nullptr);
}

bool CPrivateFontStore::IsInstalled(char const* path) const
{
  if (path == nullptr)
    return false;
  std::string const key = KeyOf(path);
  std::lock_guard<std::mutex> guard(m_lock);
  return m_files.count(key) != 0;
}

int CPrivateFontStore::GetHolderCount(char const* path) const
{
  if (path == nullptr)
    return 0;
  std::string const key = KeyOf(path);
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_files.find(key);
  return found == m_files.end() ? 0 : static_cast<int>(found->second.size());
}

} // namespace Graphics
} // namespace Zentu
