#pragma once
// user32 image files of the stand-in: LoadImageA of BMP files and .cur cursors, cursors loaded
// from files, and their icon information. Files are untrusted (skins are user-supplied): every
// size, count and offset read from them is checked against the file before use, and anything
// malformed or larger than kMaxImageSide on a side loads as null.

#include "Platform/Win32/Gdi.h"

#include <cstddef>

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;

constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

struct ICONINFO
{
  BOOL fIcon; // FALSE for cursors
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

// Only files (LR_LOADFROMFILE) of IMAGE_BITMAP or IMAGE_CURSOR, with a null instance. A bitmap
// comes back as a bottom-up DIB section of the file's depth (4-bit files as 8-bit, 5-6-5 files
// as 24-bit); width and height must be 0 (the file's own size). Null on any failure.
HANDLE LoadImageA(HINSTANCE instance, char const* name, UINT type, int width, int height, UINT flags);
HCURSOR LoadCursorFromFileA(char const* path);
// DeleteObject releases a cursor as well.
BOOL DestroyCursor(HCURSOR cursor);
// New 32-bit colour and 1-bit mask bitmaps of the cursor (the caller deletes both).
BOOL GetIconInfo(HICON icon, ICONINFO* info);

namespace Win32StandIn {

constexpr long kMaxImageSide = 8192;
// Files are read whole; a larger file is refused before it is read.
constexpr std::size_t kMaxImageFileSize = std::size_t(1) << 28;

// The parsers behind LoadImageA, on the bytes of a file.
HBITMAP ReadBitmapFile(BYTE const* data, std::size_t size);
HCURSOR ReadCursorFile(BYTE const* data, std::size_t size);

} // namespace Win32StandIn
