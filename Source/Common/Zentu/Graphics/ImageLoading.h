#pragma once
// Image files into bitmaps: PNG images of any colour type through libpng, BMP files through the
// system loader. Every loaded bitmap is a bottom-up 32-bit DIB section with colours
// premultiplied by alpha (c' = c * a / 255), the form the blits and alpha blends expect, except
// BMP files of other depths than 24 and 32, which keep their depth. The caller owns the handle.
// Image files are untrusted: anything malformed, truncated or larger than kMaxImageSide on a
// side gives null and, when a log is given, an error message naming the file.

#include "Platform/Win32/Gdi.h"

#include <cstdio>

namespace Zentu {
namespace Core {
class IMessageLog;
}
namespace Graphics {

constexpr int kMaxImageSide = 8192;

// ".png" (in any case) goes to LoadPNGFile, every other path to LoadBitmapFile; null or empty
// path gives null.
HBITMAP LoadImageFile(char const* path, bool& hasAlpha, Core::IMessageLog* log = nullptr);
// hasAlpha: some pixel is not opaque.
HBITMAP LoadPNGFile(char const* path, bool& hasAlpha, Core::IMessageLog* log = nullptr);
// hasAlpha: the file has 32 bits per pixel (whatever its alpha values).
HBITMAP LoadBitmapFile(char const* path, bool& hasAlpha, Core::IMessageLog* log = nullptr);
// A 24-bit bitmap of at least 1 x 1 becomes an opaque 32-bit DIB section (the old one is
// deleted); any other handle, or a failure, comes back unchanged.
HBITMAP ConvertTo32Bit(HBITMAP handle);

// LoadPNGFile on an open stream (read from its position, never closed here); name is used in
// messages only.
HBITMAP ReadPNGStream(std::FILE* stream, char const* name, bool& hasAlpha, Core::IMessageLog* log = nullptr);

} // namespace Graphics
} // namespace Zentu
