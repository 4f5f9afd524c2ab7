#pragma once
// The rectangles of a GDI region, read once. Painting reads a few rectangles per frame: they
// fit on the stack. A region that cannot be read has none.

#include "Platform/Win32/Gdi.h"

#include <cstddef>
#include <vector>

namespace Zentu {
namespace Graphics {

class CRegionRectangles
{
public:
  explicit CRegionRectangles(HRGN region)
  {
    DWORD const size = GetRegionData(region, 0, nullptr);
    unsigned char* block = m_few;
    if (size > sizeof(m_few))
    {
      m_many.resize(size);
      block = m_many.data();
    }
    auto* const data = reinterpret_cast<RGNDATA*>(block);
    if (size == 0 || GetRegionData(region, size, data) == 0)
      return;
    m_rects = reinterpret_cast<RECT const*>(block + sizeof(RGNDATAHEADER));
    m_count = data->rdh.nCount;
  }
  CRegionRectangles(CRegionRectangles const&) = delete;
  CRegionRectangles& operator=(CRegionRectangles const&) = delete;

  RECT const* begin() const { return m_rects; }
  RECT const* end() const { return m_rects + m_count; }

private:
  static constexpr std::size_t kFewRects = 16;
  alignas(RGNDATA) unsigned char m_few[sizeof(RGNDATAHEADER) + kFewRects * sizeof(RECT)];
  std::vector<unsigned char> m_many;
  RECT const* m_rects = nullptr;
  std::size_t m_count = 0;
};

} // namespace Graphics
} // namespace Zentu
