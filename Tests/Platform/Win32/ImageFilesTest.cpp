/*
 * Checks that BMP and cursor files are read correctly and that damaged ones give null. Valid files
 * are built in memory and handed to the readers directly, or written to a temporary folder and
 * loaded through the Win32 calls. Loaded images are checked through GetObject, GetIconInfo and
 * pixels read by way of a memory DC. The malformed cases mostly start from a good file and change
 * one field or cut its end, so that a single defect has to be enough for refusal.
 */
#include "Platform/Win32/ImageFiles.h"

#include "Support/ImageFileBuilder.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ZentuTest;

namespace {

// An empty string still passes a non-null pointer, with size 0; the null pointer is therefore
// tried separately.
HBITMAP Read(std::string const& bytes)
{
  return Win32StandIn::ReadBitmapFile(reinterpret_cast<BYTE const*>(bytes.data()), bytes.size());
}

HCURSOR ReadCursor(std::string const& bytes)
{
  return Win32StandIn::ReadCursorFile(reinterpret_cast<BYTE const*>(bytes.data()), bytes.size());
}

// For a DIB section bmBits points into the bitmap's own memory, so the record's pointer is good
// only until the bitmap is deleted.
BITMAP Describe(HBITMAP bitmap)
{
  BITMAP record{};
  GetObjectA(bitmap, sizeof record, &record);
  return record;
}

// Colour of picture pixel (x, y) through a memory DC.
COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
  HDC const dc = CreateCompatibleDC(nullptr);
  HGDIOBJ const previous = SelectObject(dc, bitmap);
  COLORREF const color = GetPixel(dc, x, y);
  // The bitmap is taken out of the DC again so that the caller can delete it or select it
  // elsewhere.
  SelectObject(dc, previous);
  DeleteDC(dc);
  return color;
}

// A COLORREF has red in the low byte, the reverse of the 0xRRGGBB values in the pictures: red is
// 0xFF0000 there and 0x0000FF here.
constexpr COLORREF Rgb(int r, int g, int b)
{
  return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}

// Pixels are listed from the top row down, left to right, whatever the row order in the file. At
// the palette depths they are indices into the palette, which the caller sets.
CDIBPicture TwoByTwo(int depth, std::vector<uint32_t> pixels)
{
  CDIBPicture picture;
  picture.width = 2;
  picture.height = 2;
  picture.depth = depth;
  picture.pixels = std::move(pixels);
  return picture;
}

} // namespace

TEST(BitmapFile, LoadsEveryDepthTopRowFirst)
{
  struct Case
  {
    char const* name;
    CDIBPicture picture;
    // The depth may change on loading: 4-bit files come back as 8 bits and the 5-6-5 fields as 24.
    int loadedDepth;
    int full = 255; // a full channel as read back (5-bit channels give 248)
  };
  // Indices 0, 1, 2, 1 give the same red, green, blue, green as the true-colour pictures, so one
  // set of checks serves every case in the table.
  CDIBPicture paletted = TwoByTwo(8, {0, 1, 2, 1});
  paletted.palette = {0xFF0000, 0x00FF00, 0x0000FF};
  CDIBPicture nibbles = TwoByTwo(4, {0, 1, 2, 1});
  nibbles.palette = paletted.palette;
  CDIBPicture mono = TwoByTwo(1, {0, 1, 1, 0});
  mono.palette = {0x000000, 0xFFFFFF};
  CDIBPicture topDown = TwoByTwo(24, {0xFF0000, 0x00FF00, 0x0000FF, 0x00FF00});
  // The pixel list is the same as for the bottom-up picture; a reader that ignored the row order
  // would show blue at (0, 0).
  topDown.topDown = true;
  // 5-6-5 bit fields come back as 24 bits: full red, full green, full blue, green.
  CDIBPicture fields = TwoByTwo(16, {0xF800, 0x07E0, 0x001F, 0x07E0});
  fields.compression = 3;
  fields.masks = {0xF800, 0x07E0, 0x001F};
  Case const cases[] = {
      {"24-bit", TwoByTwo(24, {0xFF0000, 0x00FF00, 0x0000FF, 0x00FF00}), 24},
      {"32-bit", TwoByTwo(32, {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x0000FF00}), 32},
      {"16-bit 5-5-5", TwoByTwo(16, {0x7C00, 0x03E0, 0x001F, 0x03E0}), 16, 248},
      {"8-bit palette", paletted, 8},
      {"4-bit palette", nibbles, 8},
      {"top-down rows", topDown, 24},
      {"5-6-5 bit fields", fields, 24},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(c.name);
    HBITMAP const bitmap = Read(BuildBMP(c.picture));
    ASSERT_NE(bitmap, nullptr);
    BITMAP const record = Describe(bitmap);
    EXPECT_EQ(record.bmWidth, 2);
    EXPECT_EQ(record.bmHeight, 2);
    EXPECT_EQ(record.bmBitsPixel, c.loadedDepth);
    EXPECT_NE(record.bmBits, nullptr);
    // A full 5-bit channel is 31, and 31 << 3 = 248, which is why the 5-5-5 case expects less than
    // 255.
    EXPECT_EQ(PixelOf(bitmap, 0, 0), Rgb(c.full, 0, 0));
    EXPECT_EQ(PixelOf(bitmap, 1, 0), Rgb(0, c.full, 0));
    EXPECT_EQ(PixelOf(bitmap, 0, 1), Rgb(0, 0, c.full));
    DeleteObject(bitmap);
  }

  // Two colours can't hold red, green and blue, so the 1-bit picture is checked apart from the
  // table.
  HBITMAP const black = Read(BuildBMP(mono));
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(PixelOf(black, 0, 0), Rgb(0, 0, 0));
  EXPECT_EQ(PixelOf(black, 1, 0), Rgb(255, 255, 255));
  DeleteObject(black);
}

TEST(BitmapFile, ThirtyTwoBitFilesKeepTheirAlphaBytes)
{
  HBITMAP const bitmap = Read(BuildBMP(TwoByTwo(32, {0x80FF0000, 0x01020304, 0, 0})));
  ASSERT_NE(bitmap, nullptr);
  // GetPixel returns no alpha, so the stored values are read straight from the bitmap's memory.
  // Rows of 32-bit pixels need no padding, so two values make up a row and the top one starts at
  // index 2.
  auto const* bits = static_cast<uint32_t const*>(Describe(bitmap).bmBits);
  EXPECT_EQ(bits[2], 0x80FF0000u); // top row is the last in memory
  EXPECT_EQ(bits[3], 0x01020304u);
  DeleteObject(bitmap);
}

TEST(BitmapFile, MalformedFilesLoadAsNull)
{
  std::string const good = BuildBMP(TwoByTwo(24, {1, 2, 3, 4}));
  ASSERT_NE(good.size(), 0u);
  // Works on a copy, so each case carries its own change and the good bytes stay as they are for
  // the next.
  auto patched = [&](std::size_t offset, uint32_t value, int size) {
    std::string bytes = good;
    SetLE(bytes, offset, value, size);
    return bytes;
  };
  CDIBPicture manyColours = TwoByTwo(8, {0, 0, 0, 0});
  manyColours.palette.assign(2, 0);
  std::string tooManyColours = BuildBMP(manyColours);
  // The colour count sits 32 bytes into the info header, which follows the 14-byte file header. An
  // 8-bit index reaches 256 colours at most, so 257 is one too many.
  SetLE(tooManyColours, 14 + 32, 257, 4);
  CDIBPicture oddFields = TwoByTwo(32, {0, 0, 0, 0});
  oddFields.compression = 3;
  // The masks place red in the low byte and blue in the high one, an order the reader is expected
  // to refuse for 32-bit pixels.
  oddFields.masks = {0xFF, 0xFF00, 0xFF0000};

  struct Case
  {
    char const* name;
    std::string bytes;
  };
  // Offsets 10, 14, 18, 22, 26, 28 and 30 are the data offset, header size, width, height, planes,
  // depth and compression. A row of two 24-bit pixels takes 6 bytes, padded to 8, so a height of
  // 0x7FFFFFFF needs more bytes than 32 bits can count. 0x80000000 is a negative height with no
  // positive counterpart in 32 bits.
  Case const cases[] = {
      {"empty", std::string()},
      {"file header only", good.substr(0, 14)},
      {"wrong magic", patched(0, 0x4D43, 2)},
      {"pixels cut short", good.substr(0, good.size() - 1)},
      {"info header cut short", good.substr(0, 30)},
      {"data offset past the end", patched(10, 0xFFFFFF00u, 4)},
      {"data offset inside the header", patched(10, 20, 4)},
      {"unknown header size", patched(14, 41, 4)},
      {"zero width", patched(18, 0, 4)},
      {"negative width", patched(18, 0xFFFFFFFEu, 4)},
      {"zero height", patched(22, 0, 4)},
      {"wider than the limit", patched(18, 8193, 4)},
      {"huge height, tiny file", patched(22, 0x7FFFFFFF, 4)},
      {"most negative height", patched(22, 0x80000000u, 4)},
      {"two planes", patched(26, 2, 2)},
      {"depth 7", patched(28, 7, 2)},
      {"run-length compression", patched(30, 1, 4)},
      {"more colours than the depth has", tooManyColours},
      {"unsupported bit fields", BuildBMP(oddFields)},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(c.name);
    HBITMAP const bitmap = Read(c.bytes);
    EXPECT_EQ(bitmap, nullptr);
    // A bitmap that loads against expectation is still released, so a failing case doesn't leak.
    if (bitmap)
      DeleteObject(bitmap);
  }
  EXPECT_EQ(Win32StandIn::ReadBitmapFile(nullptr, 100), nullptr);
}

TEST(ImageFiles, LoadImageReadsBitmapFilesOnly)
{
  CTempFolder folder;
  std::string const path = (folder.Path() / "picture.bmp").string();
  WriteFile(path, BuildBMP(TwoByTwo(24, {0xFF0000, 0, 0, 0})));
  UINT const flags = LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE;

  HANDLE const loaded = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, flags);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(PixelOf(static_cast<HBITMAP>(loaded), 0, 0), Rgb(255, 0, 0));
  DeleteObject(loaded);

  // A missing file, a folder and a null name must each give null, even though the flags and type
  // are the ones that just worked.
  EXPECT_EQ(LoadImageA(nullptr, (folder.Path() / "missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, flags), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, folder.Path().c_str(), IMAGE_BITMAP, 0, 0, flags), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, nullptr, IMAGE_BITMAP, 0, 0, flags), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, 0), nullptr) << "resources are not files";
  EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_CURSOR, 0, 0, flags), nullptr) << "a BMP is no cursor";
}

namespace {

// A 32 x 32 black-and-white cursor with its hotspot in the middle: a white square in the top-left
// corner, the AND mask set (screen kept) on the right half.
std::string SquareCursor()
{
  CDIBPicture picture;
  picture.width = 32;
  picture.height = 32;
  picture.depth = 1;
  picture.palette = {0x000000, 0xFFFFFF};
  picture.pixels.assign(32 * 32, 0);
  std::vector<bool> mask(32 * 32, false);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
    {
      // Index 1 is white in the palette above, so the square covers columns and rows 0 to 3.
      picture.pixels[std::size_t(y * 32 + x)] = x < 4 && y < 4 ? 1 : 0;
      mask[std::size_t(y * 32 + x)] = x >= 16;
    }
  return BuildCursor(picture, 15, 15, mask);
}

} // namespace

TEST(CursorFile, ReadsTheImageHotspotAndMask)
{
  std::string const bytes = SquareCursor();
  // The sum is 6 + 16 + 40 + 8 + 2 * 128 = 326; a plane is 32 rows of 32 bits, or 4 bytes each.
  EXPECT_EQ(bytes.size(), 326u); // header, entry, info header, two colours, two 128-byte planes
  HCURSOR const cursor = ReadCursor(bytes);
  ASSERT_NE(cursor, nullptr);

  ICONINFO info{};
  // GetIconInfo hands over two new bitmaps, which the caller has to delete; destroying the cursor
  // doesn't do it.
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 15u);
  EXPECT_EQ(info.yHotspot, 15u);
  EXPECT_EQ(Describe(info.hbmColor).bmWidth, 32);
  // The file stores twice the height, 64, because the mask follows the colour rows; the loaded
  // image must have the real 32.
  EXPECT_EQ(Describe(info.hbmColor).bmHeight, 32);
  EXPECT_EQ(PixelOf(info.hbmColor, 0, 0), Rgb(255, 255, 255));
  // (4, 4) is the first pixel diagonally outside the white square, and columns 15 and 16 below lie
  // on either side of the mask's edge. A set mask bit reads back as white.
  EXPECT_EQ(PixelOf(info.hbmColor, 4, 4), Rgb(0, 0, 0));
  EXPECT_EQ(PixelOf(info.hbmMask, 15, 3), Rgb(0, 0, 0));
  EXPECT_EQ(PixelOf(info.hbmMask, 16, 3), Rgb(255, 255, 255));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  EXPECT_TRUE(DestroyCursor(cursor));
  // The handle is dead after the first call, so a second destroy and a query must both fail
  // instead of reaching freed data.
  EXPECT_FALSE(DestroyCursor(cursor));
  EXPECT_FALSE(GetIconInfo(cursor, &info));

  HCURSOR const second = ReadCursor(bytes);
  EXPECT_TRUE(DeleteObject(second)) << "cursor holders release with DeleteObject";
}

TEST(CursorFile, MalformedFilesLoadAsNull)
{
  std::string const good = SquareCursor();
  auto patched = [&](std::size_t offset, uint32_t value, int size) {
    std::string bytes = good;
    SetLE(bytes, offset, value, size);
    return bytes;
  };
  struct Case
  {
    char const* name;
    std::string bytes;
  };
  // The type is at 2 and the image count at 4; the entry has its size at 14 and its offset at 18,
  // and the info header starts at 22. An offset of 0xFFFFFFF0 plus the 304 image bytes wraps to
  // 288 in 32 bits, which would seem to lie inside the 326-byte file. A size of 40 + 8 + 128 ends
  // just before the mask, and a height of 63 can't be split into two equal planes.
  Case const cases[] = {
      {"empty", std::string()},
      {"an icon", patched(2, 1, 2)},
      {"no images", patched(4, 0, 2)},
      {"more entries than the file holds", patched(4, 2000, 2)},
      {"image offset past the end", patched(18, 0xFFFFFFF0u, 4)},
      {"image size past the end", patched(14, 0xFFFFFFF0u, 4)},
      {"cut inside the mask", good.substr(0, good.size() - 1)},
      {"image size hides the mask", patched(14, 40 + 8 + 128, 4)},
      {"odd doubled height", patched(22 + 8, 63, 4)},
      {"top-down image", patched(22 + 8, uint32_t(-64), 4)},
      {"wider than the limit", patched(22 + 4, 9000, 4)},
      {"a compressed image", patched(22, 0x474E5089u, 4)},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(c.name);
    HCURSOR const cursor = ReadCursor(c.bytes);
    EXPECT_EQ(cursor, nullptr);
    if (cursor)
      DestroyCursor(cursor);
  }
}

TEST(CursorFile, LoadsFromFilesThroughBothCalls)
{
  CTempFolder folder;
  std::string const path = (folder.Path() / "hand.cur").string();
  WriteFile(path, SquareCursor());
  // LoadImage needs both the cursor type and LR_LOADFROMFILE here, while LoadCursorFromFile takes
  // the path alone. Each returns a cursor of its own, destroyed separately.
  HANDLE const loaded = LoadImageA(nullptr, path.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(DestroyCursor(static_cast<HCURSOR>(loaded)));
  HCURSOR const cursor = LoadCursorFromFileA(path.c_str());
  ASSERT_NE(cursor, nullptr);
  EXPECT_TRUE(DestroyCursor(cursor));
  EXPECT_EQ(LoadCursorFromFileA((folder.Path() / "missing.cur").c_str()), nullptr);
}
