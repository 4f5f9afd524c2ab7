/*
 * Loads PNG and bitmap files into GDI bitmaps, using 32-bit pixels with premultiplied alpha for
 * PNG images and for bitmaps that arrive with 32 bits. LoadImageFile picks the decoder by file
 * extension; the PNG path opens the file, decodes it through libpng into a DIB and premultiplies
 * afterwards. The loaders clear hasAlpha first, report a failed open or decode to the optional log
 * and return null. A returned handle belongs to the caller. The PNG state sits in one plain
 * struct, because errors leave libpng by a jump and the cleanup must still find everything.
 */
#include "Zentu/Graphics/ImageLoading.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DIBPixelFormats.h"
#include "Zentu/System/RegularFileReader.h"

#include "Platform/Win32/ImageFiles.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace Zentu {
namespace Graphics {

namespace {

// A DIB section keeps its pixels in memory the program can reach, which the premultiplying step
// needs.
constexpr UINT kLoadBitmapFlags = LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE;

void LogError(Core::IMessageLog* log, char const* name, char const* problem)
{
  // The log is optional; without one a failed load is told only by the null result.
  if (!log)
    return;
  std::string text = "Cannot load image \"";
  text += name ? name : "";
  text += "\": ";
  text += problem;
  log->Log(Core::IMessageLog::kError, text.c_str(), 0);
}

// Everything a PNG read holds, as plain C data: libpng leaves a failed read with a longjmp,
// which must cross no frame that owns an object with a destructor.
struct CPNGRead
{
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Owned by this struct until decoding succeeds; ReadPNGStream deletes it on failure.
  HBITMAP bitmap = nullptr;
  // Allocated with malloc and freed in ReadPNGStream, since a jump out of libpng would skip a
  // destructor.
  png_bytep* rows = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  // A fixed array needs no destructor either; longer messages are cut to fit.
  char error[160] = "";
};

void OnPNGError(png_structp png, png_const_charp message)
{
  // The pointer is the one given to png_create_read_struct, so the message survives the jump in
  // the caller's struct.
  auto* read = static_cast<CPNGRead*>(png_get_error_ptr(png));
  std::snprintf(read->error, sizeof read->error, "%s", message ? message : "PNG error");
  // libpng does not allow its error handler to return; the jump lands at the setjmp in DecodePNG.
  png_longjmp(png, 1);
}

// Warnings do not stop a read, so they are dropped and do not overwrite the error text.
void OnPNGWarning(png_structp, png_const_charp) {}

void Fail(CPNGRead& read, char const* problem)
{
  std::snprintf(read.error, sizeof read.error, "%s", problem);
}

// Frames between here and libpng hold plain data only (see CPNGRead). True with read.bitmap
// holding the pixels as alpha, red, green, blue bytes.
bool DecodePNG(CPNGRead& read, std::FILE* stream)
{
  // Must come before the libpng calls below, which jump back here on an error. What has been
  // allocated by then is reachable through read, so returning false is enough.
  if (setjmp(png_jmpbuf(read.png)))
    return false;
  png_init_io(read.png, stream);
  // Set before the header is read, so libpng itself refuses larger images.
  png_set_user_limits(read.png, kMaxImageSide, kMaxImageSide);
  png_read_info(read.png, read.info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colorType = 0;
  png_get_IHDR(read.png, read.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
  {
    Fail(read, "the image is larger than 8192 x 8192 pixels");
    return false;
  }
  // Palette, grey and RGB images can carry transparency in a tRNS chunk instead of an alpha
  // channel; it is turned into real alpha below.
  bool const transparency = png_get_valid(read.png, read.info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(read.png);
  if (transparency)
    png_set_tRNS_to_alpha(read.png);
  if (depth == 16)
    png_set_strip_16(read.png);
  if (depth < 8)
  {
    png_set_packing(read.png);
    // Grey levels of 1, 2 or 4 bits are scaled to the full byte range.
    if (colorType == PNG_COLOR_TYPE_GRAY)
      png_set_expand_gray_1_2_4_to_8(read.png);
  }
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(read.png);
  // Both branches put the fourth byte first: real alpha is moved to the front, and images without
  // any get 0xFF, meaning opaque.
  if ((colorType & PNG_COLOR_MASK_ALPHA) || transparency)
    png_set_swap_alpha(read.png);
  else
    png_set_filler(read.png, 0xFF, PNG_FILLER_BEFORE);
  // Lets png_read_image run all the passes of an interlaced file by itself.
  png_set_interlace_handling(read.png);
  // Applies the transformations requested above, so the row size checked next is that of the
  // converted pixels. They must all be set before this call.
  png_read_update_info(read.png, read.info);
  // The row pointers below assume exactly four bytes per pixel; another layout would write outside
  // the rows.
  if (png_get_rowbytes(read.png, read.info) != std::size_t(width) * 4)
  {
    Fail(read, "unsupported pixel layout");
    return false;
  }

  read.width = width;
  read.height = height;
  // Stored in read at once, so a later jump or failure still lets the caller delete it.
  read.bitmap = CreateDIB(Core::C2DPoint(int32_t(width), int32_t(height)), 32);
  auto* bits = static_cast<png_bytep>(GetBitmapPixels(read.bitmap));
  read.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!bits || !read.rows)
  {
    Fail(read, "out of memory");
    return false;
  }
  std::size_t const stride = std::size_t(width) * 4;
  // The DIB is filled bottom row first: with a height of 3, PNG row 0 goes to the third row in
  // memory and row 2 to the first.
  for (uint32_t i = 0; i < height; ++i)
    read.rows[i] = bits + std::size_t(height - 1 - i) * stride;
  png_read_image(read.png, read.rows);
  // Reads on to the end of the file, so damage found after the pixels also fails the load.
  png_read_end(read.png, nullptr);
  return true;
}

// Alpha, red, green, blue bytes to premultiplied 32-bit pixels; true when some pixel is not
// opaque.
bool Premultiply(HBITMAP bitmap, uint32_t width, uint32_t height)
{
  // Needs pixel memory; DecodePNG only succeeds after checking that it exists.
  auto* p = static_cast<uint8_t*>(GetBitmapPixels(bitmap));
  bool hasAlpha = false;
  std::size_t const count = std::size_t(width) * height;
  for (std::size_t i = 0; i < count; ++i, p += 4)
  {
    unsigned const a = p[0];
    unsigned const r = p[1];
    unsigned const g = p[2];
    unsigned const b = p[3];
    // The four bytes were read into locals because the result overwrites them in place. Red 255 at
    // alpha 128 becomes 128, and alpha 0 leaves all channels 0. On Windows' little-endian memory
    // the pixel then lies as blue, green, red, alpha.
    uint32_t const value = uint32_t(a) << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
    std::memcpy(p, &value, 4);
    hasAlpha = hasAlpha || a != 255;
  }
  return hasAlpha;
}

void PremultiplyInPlace(HBITMAP bitmap)
{
  auto* p = static_cast<uint8_t*>(GetBitmapPixels(bitmap));
  Core::C2DPoint const size = GetBitmapSize(bitmap);
  if (!p)
    return;
  std::size_t const count = std::size_t(size.x) * std::size_t(size.y);
  for (std::size_t i = 0; i < count; ++i, p += 4)
  {
    // Here the bytes are already in DIB order with alpha last, so only the three colours are
    // scaled and the alpha stays.
    unsigned const a = p[3];
    p[0] = uint8_t(p[0] * a / 255);
    p[1] = uint8_t(p[1] * a / 255);
    p[2] = uint8_t(p[2] * a / 255);
  }
}

} // namespace

// The stream is read but not closed; that remains with the caller, as in LoadPNGFile.
HBITMAP ReadPNGStream(std::FILE* stream, char const* name, bool& hasAlpha, Core::IMessageLog* log)
{
  hasAlpha = false;
  if (!stream)
    return nullptr;
  CPNGRead read;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, &OnPNGError, &OnPNGWarning);
  if (read.png)
    read.info = png_create_info_struct(read.png);
  bool decoded = false;
  // A failed allocation becomes an ordinary failure here, so the libpng structures, the rows and
  // the bitmap are still freed below.
  try
  {
    decoded = read.info && DecodePNG(read, stream);
  }
  catch (std::bad_alloc const&)
  {
    Fail(read, "out of memory");
  }
  png_destroy_read_struct(read.png ? &read.png : nullptr, read.info ? &read.info : nullptr, nullptr);
  std::free(read.rows);
  if (!decoded)
  {
    if (read.bitmap)
      DeleteObject(read.bitmap);
    LogError(log, name, read.error[0] ? read.error : "not a readable PNG image");
    return nullptr;
  }
  // Only a fully decoded image is premultiplied, and from here the bitmap passes to the caller.
  hasAlpha = Premultiply(read.bitmap, read.width, read.height);
  return read.bitmap;
}

HBITMAP LoadPNGFile(char const* path, bool& hasAlpha, Core::IMessageLog* log)
{
  hasAlpha = false;
  if (!path || !*path)
    return nullptr;
  // Never waits on a FIFO or reads a device: only a regular file is opened.
  std::string error;
  std::FILE* const stream = System::OpenRegularFile(path, error);
  if (!stream)
  {
    LogError(log, path, "the file cannot be opened");
    return nullptr;
  }
  HBITMAP const bitmap = ReadPNGStream(stream, path, hasAlpha, log);
  std::fclose(stream);
  return bitmap;
}

HBITMAP LoadBitmapFile(char const* path, bool& hasAlpha, Core::IMessageLog* log)
{
  hasAlpha = false;
  if (!path || !*path)
    return nullptr;
  auto const bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, kLoadBitmapFlags));
  if (!bitmap)
  {
    LogError(log, path, "not a readable bitmap file");
    return nullptr;
  }
  // A 32-bit file counts as having alpha whatever its alpha bytes hold. Other depths leave
  // hasAlpha false and go through ConvertTo32Bit, which changes only 24-bit bitmaps.
  if (GetBitmapDepth(bitmap) == 32)
  {
    PremultiplyInPlace(bitmap);
    hasAlpha = true;
    return bitmap;
  }
  return ConvertTo32Bit(bitmap);
}

HBITMAP LoadImageFile(char const* path, bool& hasAlpha, Core::IMessageLog* log)
{
  hasAlpha = false;
  if (!path || !*path)
    return nullptr;
  char const* const dot = std::strrchr(path, '.');
  bool png = false;
  // The length of 4 covers the dot and three letters, so the indexing below stays inside the
  // string. "knob.PNG" is read as PNG; a path without a dot or with a longer ending is tried as a
  // bitmap.
  if (dot && std::strlen(dot) == 4)
  {
    png = (dot[1] == 'p' || dot[1] == 'P') && (dot[2] == 'n' || dot[2] == 'N') && (dot[3] == 'g' || dot[3] == 'G');
  }
  return png ? LoadPNGFile(path, hasAlpha, log) : LoadBitmapFile(path, hasAlpha, log);
}

// Takes over the handle and returns the one to use from then on: the same handle when there is
// nothing to convert or the copy fails, otherwise a new one with the old deleted.
HBITMAP ConvertTo32Bit(HBITMAP handle)
{
  Core::C2DPoint const size = GetBitmapSize(handle);
  if (!handle || GetBitmapDepth(handle) != 24 || size.x < 1 || size.y < 1)
    return handle;
  HBITMAP const converted = CreateDIB(size, 32);
  HDC const source = CreateCompatibleDC(nullptr);
  HDC const target = CreateCompatibleDC(nullptr);
  bool copied = false;
  if (converted && source && target)
  {
    HGDIOBJ const oldSource = SelectObject(source, handle);
    HGDIOBJ const oldTarget = SelectObject(target, converted);
    copied = BitBlt(target, 0, 0, size.x, size.y, source, 0, 0, SRCCOPY) != FALSE;
    // A bitmap still selected into a device context cannot be deleted, so the former objects go
    // back before any DeleteObject below.
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
  }
  if (source)
    DeleteDC(source);
  if (target)
    DeleteDC(target);
  if (!copied)
  {
    if (converted)
      DeleteObject(converted);
    return handle;
  }
  // The source is given up only once the copy has succeeded.
  DeleteObject(handle);
  auto* p = static_cast<uint8_t*>(GetBitmapPixels(converted));
  std::size_t const count = std::size_t(size.x) * std::size_t(size.y);
  // The 24-bit source has no alpha to copy, so the fourth byte of each pixel is set to opaque by
  // hand.
  for (std::size_t i = 0; i < count; ++i)
    p[4 * i + 3] = 0xFF;
  return converted;
}

} // namespace Graphics
} // namespace Zentu
