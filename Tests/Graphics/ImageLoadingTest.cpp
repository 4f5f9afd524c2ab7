/*
 * Checks the loaders that turn PNG and BMP files into GDI bitmaps, both on good pictures and on
 * damaged or unusual input. Test pictures are described in memory, encoded to bytes by EncodePNG
 * or BuildBMP, written into the fixture's temporary folder and read back through the loader under
 * test. Results are compared as 0xAARRGGBB words with premultiplied colours, fetched by PixelAt,
 * which hides the bottom-up row order. Failures are judged by a null bitmap and, where a CLog is
 * passed, by the number of errors it collected. The tests delete the bitmaps they receive, as the
 * loaders hand over ownership.
 */
#include "Zentu/Graphics/ImageLoading.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/Graphics/Bitmap.h"

#include "Support/FileSituations.h"
#include "Support/ImageFileBuilder.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

using Zentu::Core::C2DPoint;
using namespace Zentu::Graphics;
using namespace ZentuTest;

namespace {

// What a test PNG holds: rows in libpng's packed form.
struct CPNGPicture
{
  // The order of the parameters matters, because the test tables fill them by position in braces.
  // The rows must hold height rows of equal length without padding between them, since EncodePNG
  // derives the row length from the total size.
  CPNGPicture(int width, int height, int colorType, int bitDepth, std::vector<uint8_t> rows,
              std::vector<png_color> palette = {}, std::vector<uint8_t> transparency = {}, bool interlaced = false)
    : width(width),
      height(height),
      colorType(colorType),
      bitDepth(bitDepth),
      rows(std::move(rows)),
      palette(std::move(palette)),
      transparency(std::move(transparency)),
      interlaced(interlaced)
  {
  }

  int width = 2;
  int height = 1;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  std::vector<uint8_t> rows;
  std::vector<png_color> palette;
  // Entry i belongs to palette entry i. The list may be shorter than the palette, and PNG treats
  // the entries beyond it as opaque.
  std::vector<uint8_t> transparency; // palette alpha values
  bool interlaced = false;
};

// Plain data only in this frame: libpng's writer reports errors with a longjmp.
bool WritePNG(std::FILE* file, CPNGPicture const& picture, png_bytep* rowPointers)
{
  // With null handlers libpng uses its own error handler, which jumps to the setjmp point below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // This covers both failures: if png is null, info was not created either. The destroy call
  // accepts a null png, so no separate branch is needed.
  if (!info)
  {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // setjmp returns 0 on the first pass and nonzero when a libpng call below fails, so the block
  // runs only after an error. png and info are not changed after this point, which keeps their
  // values valid after the jump. The file and the row pointers stay with the caller.
  if (setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), picture.bitDepth, picture.colorType,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes them out ahead of
  // the image data.
  if (!picture.palette.empty())
    png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
  if (!picture.transparency.empty())
    png_set_tRNS(png, info, picture.transparency.data(), int(picture.transparency.size()), nullptr);
  png_write_info(png, info);
  // Handles the passes of an interlaced picture itself, so the same call serves both kinds.
  png_write_image(png, rowPointers);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Encodes the picture in memory and returns the file's bytes, or an empty string if the stream or
// libpng fails. The height must not be zero, as it is a divisor here.
std::string EncodePNG(CPNGPicture const& picture)
{
  std::size_t const rowBytes = picture.rows.size() / std::size_t(picture.height);
  std::vector<png_bytep> rowPointers;
  // libpng wants one pointer per row, top row first. The const_cast is there for its parameter
  // types; the writer only reads the rows.
  for (int y = 0; y < picture.height; ++y)
    rowPointers.push_back(const_cast<png_bytep>(picture.rows.data()) + std::size_t(y) * rowBytes);
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  bool const written = file && WritePNG(file, picture, rowPointers.data());
  // The stream has to be closed before buffer and size are used, because open_memstream brings
  // them up to date only on a flush or close.
  if (file)
    std::fclose(file);
  std::string bytes = written ? std::string(buffer, size) : std::string();
  // The buffer comes from malloc and belongs to the caller even after fclose. Freeing null is
  // harmless if the stream was not opened.
  std::free(buffer);
  return bytes;
}

// Picture pixel (x, y) of a 32-bit bottom-up bitmap as 0xAARRGGBB.
uint32_t PixelAt(HBITMAP bitmap, int x, int y)
{
  // Memory starts with the bottom row, so picture row y is memory row height - 1 - y: in a 1 x 3
  // bitmap, y = 0 reads index 2. There is no range or depth check, so callers must make sure the
  // bitmap is 32-bit and the point is inside.
  C2DPoint const size = GetBitmapSize(bitmap);
  return static_cast<uint32_t const*>(GetBitmapPixels(bitmap))[(size.y - 1 - y) * size.x + x];
}

// Keeps error messages and drops other types, so a test can count errors exactly. A null text is
// stored as an empty string and therefore still counts.
class CLog : public Zentu::Core::IMessageLog
{
public:
  void Log(int type, char const* text, unsigned) override
  {
    if (type == kError)
      errors.push_back(text ? text : "");
  }
  std::vector<std::string> errors;
};

class ImageLoading : public ::testing::Test
{
protected:
  // Returns the path by value. Callers that use c_str() on the result within one call are fine, as
  // the temporary lives until the end of that full expression.
  std::string Write(char const* name, std::string const& bytes)
  {
    std::string const path = (m_folder.Path() / name).string();
    WriteFile(path, bytes);
    return path;
  }

  CTempFolder m_folder;
};

} // namespace

TEST_F(ImageLoading, PNGsOfEveryColourTypeBecomePremultipliedPixels)
{
  struct Case
  {
    char const* name;
    CPNGPicture picture;
    uint32_t first;
    uint32_t second;
    bool hasAlpha;
  };
  std::vector<png_color> const redBlue = {{255, 0, 0}, {0, 0, 255}};
  // Some expected values need working out. In 1-bit grey, 0x80 is binary 10000000, so the first
  // pixel is white and the second black. In the 4-bit palette, 0x10 holds index 1 in the high half
  // and 0 in the low half, giving blue, then red. The single transparency value makes entry 0
  // clear and leaves entry 1 opaque. Half-transparent red becomes 255 * 128 / 255 = 128, hence
  // 0x80800000.
  Case const cases[] = {
      {"RGBA, half-transparent red",
       {2, 1, PNG_COLOR_TYPE_RGBA, 8, {255, 0, 0, 128, 10, 20, 30, 255}},
       0x80800000,
       0xFF0A141E,
       true},
      {"RGB", {2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 200, 100, 50}}, 0xFF0A141E, 0xFFC86432, false},
      {"grey", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x40, 0xC0}}, 0xFF404040, 0xFFC0C0C0, false},
      {"1-bit grey", {2, 1, PNG_COLOR_TYPE_GRAY, 1, {0x80}}, 0xFFFFFFFF, 0xFF000000, false},
      {"grey and alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 0, 100, 255}}, 0x00000000, 0xFF646464, true},
      {"palette with a transparent entry",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, redBlue, {0}},
       0x00000000,
       0xFF0000FF,
       true},
      {"4-bit palette", {2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x10}, redBlue}, 0xFF0000FF, 0xFFFF0000, false},
      {"16-bit RGBA",
       {2,
        1,
        PNG_COLOR_TYPE_RGBA,
        16,
        {0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x80, 0x0A, 0x0A, 0x14, 0x14, 0x1E, 0x1E, 0xFF, 0xFF}},
       0x80800000,
       0xFF0A141E,
       true},
      {"16-bit grey", {2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x40, 0x40, 0xC0, 0xC0}}, 0xFF404040, 0xFFC0C0C0, false},
      {"interlaced RGB",
       {2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 200, 100, 50}, {}, {}, true},
       0xFF0A141E,
       0xFFC86432,
       false},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string const path = Write("image.png", EncodePNG(c.picture));
    // Starts as the opposite of the expected value, so a loader that leaves the flag untouched
    // fails the check.
    bool hasAlpha = !c.hasAlpha;
    HBITMAP const bitmap = LoadPNGFile(path.c_str(), hasAlpha);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(GetBitmapDepth(bitmap), 32);
    EXPECT_EQ(GetBitmapSize(bitmap), C2DPoint(2, 1));
    EXPECT_EQ(PixelAt(bitmap, 0, 0), c.first);
    EXPECT_EQ(PixelAt(bitmap, 1, 0), c.second);
    EXPECT_EQ(hasAlpha, c.hasAlpha);
    DeleteObject(bitmap);
  }
}

TEST_F(ImageLoading, PNGRowsArePlacedTopFirst)
{
  // Three rows of one byte, each a different grey, so that swapped rows show up.
  CPNGPicture picture{1, 3, PNG_COLOR_TYPE_GRAY, 8, {0x10, 0x20, 0x30}};
  bool hasAlpha = true;
  HBITMAP const bitmap = LoadPNGFile(Write("rows.png", EncodePNG(picture)).c_str(), hasAlpha);
  ASSERT_NE(bitmap, nullptr);
  auto const* memory = static_cast<uint32_t const*>(GetBitmapPixels(bitmap));
  EXPECT_EQ(memory[0], 0xFF303030u) << "bottom-up: the last PNG row comes first in memory";
  EXPECT_EQ(memory[2], 0xFF101010u);
  DeleteObject(bitmap);
}

namespace {

// A valid 1 x 1 PNG whose header claims another size (with a correct checksum).
std::string WithHeaderSize(std::string bytes, uint32_t width, uint32_t height)
{
  // Writes four bytes with the highest first, as PNG stores its numbers: i = 0 shifts by 24, i = 3
  // by 0.
  auto putBE = [&](std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[offset + std::size_t(i)] = char(value >> (24 - 8 * i));
  };
  // The signature takes 8 bytes and the header chunk's length and type 4 each, so the width is at
  // 16 and the height at 20.
  putBE(16, width);
  putBE(20, height);
  // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from offset
  // 12, with the result stored at 12 + 17 = 29. Without the new checksum the reader could reject
  // the file for that instead of for its size.
  uLong const crc = crc32(0, reinterpret_cast<Bytef const*>(bytes.data() + 12), 17);
  putBE(29, uint32_t(crc));
  return bytes;
}

} // namespace

TEST_F(ImageLoading, BrokenPNGsFailCleanlyWithAMessage)
{
  std::string const good = EncodePNG({4, 4, PNG_COLOR_TYPE_RGBA, 8, std::vector<uint8_t>(64, 0x7F)});
  // Keeps the cuts below meaningful: with more than 60 bytes, size - 25 lies beyond the 33 bytes
  // of signature and header.
  ASSERT_GT(good.size(), 60u);
  std::string corrupt = good;
  // From the end, the end chunk takes 12 bytes and the image chunk's checksum 4, so 20 back is
  // among the last four data bytes. XOR with a nonzero value is certain to change the byte.
  corrupt[good.size() - 20] = char(corrupt[good.size() - 20] ^ 0x5A); // inside the image data
  std::string const tiny = EncodePNG({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}});

  struct Case
  {
    char const* name;
    std::string bytes;
  };
  // The cuts follow the chunk layout: 8 bytes are the signature, 20 end after the width, 33
  // complete the header chunk, and size - 12 removes exactly the end chunk. The resized headers
  // carry correct checksums, so the size itself must cause the refusal.
  Case const cases[] = {
      {"empty", std::string()},
      {"not a PNG", "GIF89a and more bytes than a signature"},
      {"signature only", good.substr(0, 8)},
      {"cut inside the header", good.substr(0, 20)},
      {"cut after the header", good.substr(0, 33)},
      {"cut inside the image data", good.substr(0, good.size() - 25)},
      {"no end chunk", good.substr(0, good.size() - 12)},
      {"corrupt image data", corrupt},
      {"wider than 8192", WithHeaderSize(tiny, 8193, 1)},
      {"taller than 8192", WithHeaderSize(tiny, 1, 8193)},
      {"byte count beyond 32 bits", WithHeaderSize(tiny, 0x7FFFFFFF, 0x7FFFFFFF)},
      {"zero width", WithHeaderSize(tiny, 0, 1)},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(c.name);
    CLog log;
    // Starts true, so the check below proves that a failed load resets the flag.
    bool hasAlpha = true;
    std::string const path = Write("broken.png", c.bytes);
    HBITMAP const bitmap = LoadPNGFile(path.c_str(), hasAlpha, &log);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_FALSE(hasAlpha);
    // One failure must give exactly one message, and the next check wants the file's path in it.
    // The assertion also protects the access to errors[0].
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find(path), std::string::npos) << log.errors[0];
    if (bitmap)
      DeleteObject(bitmap);
  }

  CLog log;
  bool hasAlpha = true;
  EXPECT_EQ(LoadPNGFile((m_folder.Path() / "missing.png").c_str(), hasAlpha, &log), nullptr);
  EXPECT_EQ(log.errors.size(), 1u);
  // A null or empty path is tried without a log, so these calls also show that the log is optional
  // on failure.
  EXPECT_EQ(LoadPNGFile(nullptr, hasAlpha), nullptr);
  EXPECT_EQ(LoadPNGFile("", hasAlpha), nullptr);
}

// A skin's image that is no file: refused at once (a FIFO nobody writes would block the window
// thread, a device would be read without end), by both readers.
TEST_F(ImageLoading, AnImageThatIsNoFileIsRefusedWithoutWaiting)
{
  for (auto const situation :
       {ZentuTest::EFileSituation::kFolder, ZentuTest::EFileSituation::kDevZeroLink, ZentuTest::EFileSituation::kFifo})
    for (char const* name : {"knob.png", "knob.bmp"})
    {
      SCOPED_TRACE(std::string(ZentuTest::NameOf(situation)) + " as " + name);
      std::filesystem::path const path = m_folder.Path() / name;
      ZentuTest::MakeSituation(situation, path);
      CLog log;
      bool hasAlpha = true;
      EXPECT_EQ(LoadImageFile(path.c_str(), hasAlpha, &log), nullptr);
      EXPECT_EQ(log.errors.size(), 1u);
    }
}

TEST_F(ImageLoading, ExtensionChoosesTheReader)
{
  std::string const png = EncodePNG({2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 200, 100, 50}});
  CDIBPicture bmpPicture;
  bmpPicture.width = 2;
  // The same two colours as in the PNG, so one pixel check serves both formats.
  bmpPicture.pixels = {0x0A141E, 0xC86432};
  std::string const bmp = BuildBMP(bmpPicture);
  struct Case
  {
    char const* name;
    std::string const& bytes;
    bool loads;
  };
  // The last extension decides, whatever its case: PNG bytes named png.bmp go to the BMP reader
  // and fail, while dir.png.bmp loads as a BMP. A name without extension is also read as a BMP, so
  // it works for one content and not for the other.
  Case const cases[] = {
      {"upper.PNG", png, true},   {"mixed.pNg", png, true},   {"png.bmp", png, false},    {"noextension", png, false},
      {"picture.bmp", bmp, true}, {"noextension", bmp, true}, {"bitmap.png", bmp, false}, {"dir.png.bmp", bmp, true},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(c.name);
    bool hasAlpha = true;
    HBITMAP const bitmap = LoadImageFile(Write(c.name, c.bytes).c_str(), hasAlpha);
    EXPECT_EQ(bitmap != nullptr, c.loads);
    if (bitmap)
    {
      EXPECT_EQ(PixelAt(bitmap, 1, 0), 0xFFC86432u);
      EXPECT_FALSE(hasAlpha);
      DeleteObject(bitmap);
    }
  }
  bool hasAlpha = true;
  EXPECT_EQ(LoadImageFile(nullptr, hasAlpha), nullptr);
  EXPECT_EQ(LoadImageFile("", hasAlpha), nullptr);
}

TEST_F(ImageLoading, BitmapFilesBecome32BitUnlessTheyHaveOtherDepths)
{
  CDIBPicture opaque32;
  opaque32.width = 2;
  opaque32.depth = 32;
  // The second pixel has alpha 0x80. Premultiplied, red becomes 255 * 128 / 255 = 0x80 and blue
  // 128 * 128 / 255 = 0x40, hence 0x80800040. The 24-bit copy has no alpha to store and yields
  // 0xFFFF0080.
  opaque32.pixels = {0xFF0A141E, 0x80FF0080};
  CDIBPicture rgb24 = opaque32;
  rgb24.depth = 24;
  CDIBPicture grey8 = rgb24;
  grey8.depth = 8;
  // At this depth the pixels are indexes into the palette.
  grey8.pixels = {0, 1};
  grey8.palette = {0x101010, 0xF0F0F0};

  struct Case
  {
    char const* name;
    CDIBPicture picture;
    int depth;
    bool hasAlpha;
    uint32_t second; // picture pixel (1, 0) of a 32-bit result
  };
  Case const cases[] = {
      // Every 32-bit file counts as having alpha; colours are premultiplied.
      {"32-bit", opaque32, 32, true, 0x80800040},
      {"24-bit", rgb24, 32, false, 0xFFFF0080},
      {"8-bit", grey8, 8, false, 0},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(c.name);
    bool hasAlpha = !c.hasAlpha;
    HBITMAP const bitmap = LoadBitmapFile(Write("file.bmp", BuildBMP(c.picture)).c_str(), hasAlpha);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(GetBitmapDepth(bitmap), c.depth);
    EXPECT_EQ(hasAlpha, c.hasAlpha);
    // PixelAt reads 32-bit words, so the 8-bit result is checked by depth and flag only, and its
    // table value for the second pixel is not used.
    if (c.depth == 32)
    {
      EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF0A141Eu);
      EXPECT_EQ(PixelAt(bitmap, 1, 0), c.second);
    }
    DeleteObject(bitmap);
  }

  CLog log;
  bool hasAlpha = true;
  // The two signature letters alone, with no header after them.
  EXPECT_EQ(LoadBitmapFile(Write("bad.bmp", "BM").c_str(), hasAlpha, &log), nullptr);
  EXPECT_FALSE(hasAlpha);
  EXPECT_EQ(log.errors.size(), 1u);
}

TEST(ConvertTo32Bit, OnlyNonEmpty24BitBitmapsAreConverted)
{
  HBITMAP const rgb = CreateDIB(C2DPoint(2, 2), 24);
  // The first byte in memory is the blue of the bottom left pixel, which is picture pixel (0, 1).
  // The conversion must keep it there and fill in alpha 0xFF.
  static_cast<uint8_t*>(GetBitmapPixels(rgb))[0] = 0x33;
  // A successful conversion consumes its argument: the old handle is gone afterwards and the
  // caller owns the new one.
  HBITMAP const converted = ConvertTo32Bit(rgb);
  ASSERT_NE(converted, rgb);
  EXPECT_EQ(GetBitmapDepth(converted), 32);
  EXPECT_EQ(GetBitmapDepth(rgb), 0) << "the 24-bit bitmap is deleted";
  EXPECT_EQ(PixelAt(converted, 0, 1), 0xFF000033u);
  EXPECT_EQ(PixelAt(converted, 1, 0), 0xFF000000u);
  DeleteObject(converted);

  HBITMAP const grey = CreateDIB(C2DPoint(2, 2), 8);
  // Other depths come back as the same handle, still alive and still the caller's to delete.
  EXPECT_EQ(ConvertTo32Bit(grey), grey);
  DeleteObject(grey);
  EXPECT_EQ(ConvertTo32Bit(nullptr), nullptr);
}
