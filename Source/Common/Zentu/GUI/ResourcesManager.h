#pragma once
// The caches that skin windows share: images (through the graphic resources manager) and named
// cursors; and the cursors of the toolkit: the system ones by index, the embedded open hand
// and cursor files.

#include "Zentu/GUI/Cursor.h"
#include "Zentu/Graphics/GraphicResourcesManager.h"

#include <map>
#include <string>

namespace Zentu {
namespace GUI {

class CResourcesManager
{
public:
  // Made on first use, destroyed at exit.
  static CResourcesManager& GetInstance();

  virtual ~CResourcesManager();

  CResourcesManager(CResourcesManager const&) = delete;
  CResourcesManager& operator=(CResourcesManager const&) = delete;

  Graphics::CGraphicResourcesManager& GetGraphics() { return m_graphics; }
  // Named cursors (owned); the toolkit itself puts nothing here.
  std::map<std::string, ICursor*>& GetCursors() { return m_cursors; }

  // Purges the image cache (all entries or only the unused ones) and deletes every cursor.
  void Clear(bool all);

  // Indexes 0 to 12: the system cursors (arrow, hand, cross, wait, up arrow, size all, size
  // west-east, north-south, north-west-south-east, north-east-south-west, no, app starting,
  // I-beam); 13: the embedded open hand. Null for other indexes or on failure; owned by the
  // caller.
  static CCursor* CreateSystemCursor(int index);
  static CCursor* CreateCursorFromFile(char const* path);
  // Shared handles, never to be deleted; the embedded one is made once per process.
  static HCURSOR GetSystemCursorHandle(int index);
  // A new cursor made in memory from the embedded bytes; null on failure.
  static HCURSOR LoadEmbeddedCursor();

  static constexpr int kEmbeddedCursorIndex = 13;

private:
  CResourcesManager() = default;

  std::map<std::string, ICursor*> m_cursors;
  Graphics::CGraphicResourcesManager m_graphics;
};

} // namespace GUI
} // namespace Zentu
