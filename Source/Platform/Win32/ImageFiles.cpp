// LoadImageA and the cursor calls of the stand-in.

#include "Platform/Win32/ImageFiles.h"

#include "Platform/Win32/CursorObject.h"
#include "Platform/Win32/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace Win32StandIn;

namespace Win32StandIn {

// Replaces bytes with the file's content. They are meaningful only when the result is true, since
// a read that fails midway leaves a partial content behind.
bool ReadWholeFile(char const* path, std::size_t limit, std::vector<BYTE>& bytes)
{
  bytes.clear();
  if (!path || !*path)
    return false;
  // Only a regular file, opened without waiting on a FIFO and not past the limit.
  int const fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return false;
  struct stat status
  {
  };
  // The check is made on the open descriptor, not the path, so the file examined is the one that
  // is read.
  std::FILE* const stream =
      ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) <= limit
          ? ::fdopen(fd, "rb")
          : nullptr;
  // Without a stream nothing else owns the descriptor, so it is closed by hand; after this point
  // fclose releases both.
  if (stream == nullptr)
  {
    ::close(fd);
    return false;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(stream, &std::fclose);
  BYTE buffer[65536];
  std::size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
  {
    // Checked again while reading, because the file can grow after its size was taken.
    if (bytes.size() + read > limit)
      return false;
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
  // fread also returns 0 on an error, so the end of the file has to be told apart from a failed
  // read.
  return !std::ferror(file.get());
}

HCURSOR RegisterCursor(std::unique_ptr<CCursorObject> cursor)
{
  std::lock_guard<CGdiLock> guard(GdiLock());
  return static_cast<HCURSOR>(Register(std::move(cursor)));
}

} // namespace Win32StandIn

namespace {

// Creates a DIB section and hands its pixel memory out through bits. The positive height makes it
// bottom-up, which GetIconInfo allows for when it writes rows.
HBITMAP MakeDIB(long width, long height, int depth, void** bits)
{
  // BITMAPINFO has room for one colour only, while a 1-bit image needs two: entry 0 stays black
  // and entry 1 becomes white.
  struct
  {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = LONG(width);
  info.header.biHeight = LONG(height);
  info.header.biPlanes = 1;
  info.header.biBitCount = WORD(depth);
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = depth == 1 ? 2 : 0;
  info.colors[1] = RGBQUAD{255, 255, 255, 0};
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO const*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

} // namespace

// Checks the request before touching the file, then leaves the format to the parser for the type.
// Other load flags are ignored.
HANDLE LoadImageA(HINSTANCE instance, char const* name, UINT type, int width, int height, UINT flags)
{
  if (instance || !(flags & LR_LOADFROMFILE) || width != 0 || height != 0)
    return nullptr;
  if (type != IMAGE_BITMAP && type != IMAGE_CURSOR)
    return nullptr;
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(name, kMaxImageFileSize, bytes))
    return nullptr;
  if (type == IMAGE_BITMAP)
    return ReadBitmapFile(bytes.data(), bytes.size());
  return ReadCursorFile(bytes.data(), bytes.size());
}

HCURSOR LoadCursorFromFileA(char const* path)
{
  return static_cast<HCURSOR>(LoadImageA(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

BOOL DestroyCursor(HCURSOR cursor)
{
  std::lock_guard<CGdiLock> guard(GdiLock());
  auto const* found = FindAs<CCursorObject>(cursor, OBJ_CURSOR_STANDIN);
  if (!found)
    return FALSE;
  // Reports success without erasing, so the handles cached by SystemCursor stay usable.
  if (found->stock) // shared system cursors stay
    return TRUE;
  return Erase(cursor) ? TRUE : FALSE;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
  // Held to the end, because cursor points at the registered object itself.
  std::lock_guard<CGdiLock> guard(GdiLock());
  auto const* cursor = FindAs<CCursorObject>(icon, OBJ_CURSOR_STANDIN);
  if (!cursor || !info)
    return FALSE;
  void* colorBits = nullptr;
  void* maskBits = nullptr;
  HBITMAP const color = MakeDIB(cursor->width, cursor->height, 32, &colorBits);
  HBITMAP const mask = MakeDIB(cursor->width, cursor->height, 1, &maskBits);
  // Both bitmaps or neither: when one fails, the other is not left behind.
  if (!colorBits || !maskBits)
  {
    DeleteObject(color);
    DeleteObject(mask);
    return FALSE;
  }
  // Rows of 1-bit pixels are padded to 32 bits: width 16 takes 4 bytes and width 33 takes 8. The
  // 32-bit colour rows need no padding.
  std::size_t const maskStride = ((std::size_t(cursor->width) + 31) >> 5) * 4;
  for (long y = 0; y < cursor->height; ++y)
    for (long x = 0; x < cursor->width; ++x)
    {
      std::size_t const i = std::size_t(y) * std::size_t(cursor->width) + std::size_t(x);
      // The cursor's rows run from the top and the bitmaps' from the bottom, so with height 16 row
      // 0 goes to row 15.
      std::size_t const row = std::size_t(cursor->height - 1 - y);
      uint32_t const c = cursor->color[i];
      std::memcpy(static_cast<BYTE*>(colorBits) + (row * std::size_t(cursor->width) + std::size_t(x)) * 4, &c, 4);
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      if (cursor->mask[i])
        static_cast<BYTE*>(maskBits)[row * maskStride + std::size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
    }
  *info = ICONINFO{FALSE, DWORD(cursor->hotspot.x), DWORD(cursor->hotspot.y), mask, color};
  return TRUE;
}
