#pragma once
// A surface that GDI draws on and the test reads back, and the fonts it draws with, shared by
// the GDI tests.

#include "Platform/Win32/Gdi.h"

#include <algorithm>
#include <cstring>

namespace GdiTest {

// A top-down 32-bit DIB selected into a memory DC of its own, filled with one pixel value.
class CDibSurface
{
public:
  CDibSurface(LONG width, LONG height, DWORD fill = 0) : m_width(width), m_height(height)
  {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_pixels = static_cast<DWORD*>(bits);
    Fill(fill);
    dc = CreateCompatibleDC(nullptr);
    m_previous = SelectObject(dc, m_bitmap);
  }
  ~CDibSurface()
  {
    SelectObject(dc, m_previous);
    DeleteDC(dc);
    DeleteObject(m_bitmap);
  }
  CDibSurface(CDibSurface const&) = delete;
  CDibSurface& operator=(CDibSurface const&) = delete;

  void Fill(DWORD value) { std::fill(m_pixels, m_pixels + m_width * m_height, value); }
  // The pixel as stored, and its colour alone (0x00RRGGBB).
  DWORD At(LONG x, LONG y) const { return m_pixels[y * m_width + x]; }
  DWORD Rgb(LONG x, LONG y) const { return At(x, y) & 0x00FFFFFF; }
  LONG Width() const { return m_width; }
  LONG Height() const { return m_height; }

  HDC dc = nullptr;

private:
  LONG m_width;
  LONG m_height;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
  DWORD* m_pixels = nullptr;
};

// An antialiased font of normal weight; the caller deletes it.
inline HFONT MakeFont(LONG height, char const* face, LONG escapement = 0)
{
  LOGFONTA log{};
  log.lfHeight = height;
  log.lfWeight = FW_NORMAL;
  log.lfEscapement = log.lfOrientation = escapement;
  log.lfQuality = ANTIALIASED_QUALITY;
  std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&log);
}

} // namespace GdiTest
