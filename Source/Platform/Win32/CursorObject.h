#pragma once
// Inside of the stand-in: cursors loaded from files live in the GDI object table, so that
// DeleteObject and DestroyCursor both release them.

#include "Platform/Win32/GdiObjects.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Win32StandIn {

// A private type number: cursors are no GDI objects on Windows.
constexpr DWORD OBJ_CURSOR_STANDIN = 0x100;

struct CCursorObject : CGdiObject
{
  CCursorObject() : CGdiObject(OBJ_CURSOR_STANDIN) {}
  long width = 0;
  long height = 0;
  POINT hotspot{0, 0};
  std::vector<uint32_t> color; // 0xAARRGGBB, rows from the top
  std::vector<BYTE> mask;      // 1 where the AND mask keeps the screen
};

HCURSOR RegisterCursor(std::unique_ptr<CCursorObject> cursor);

} // namespace Win32StandIn
