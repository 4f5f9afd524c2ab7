/*
 * Checks the cache that loads images and masks by file path and hands out shared,
 * reference-counted objects. Each test writes tiny two-pixel bitmap files into a temporary folder,
 * requests them from the cache, and compares handles to see whether two results share one picture.
 * The caller owns each returned object, and the cache holds one more reference of its own until it
 * is purged. Masks come in three forms: combined into an image's alpha, derived from an image's
 * alpha, or made from a picture's brightness.
 */
#include "Zentu/Graphics/GraphicResourcesManager.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Image.h"

#include "Support/ImageFileBuilder.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Zentu::Core::C2DPoint;
using namespace Zentu::Graphics;
using namespace ZentuTest;

namespace {

// Bitmap files of 2 x 1 pixels: a 32-bit one counts as having alpha.
std::string Bitmap(int depth, uint32_t first, uint32_t second)
{
  CDIBPicture picture;
  picture.width = 2;
  picture.depth = depth;
  picture.pixels = {first, second};
  return BuildBMP(picture);
}

// Indexes the memory directly, without a row calculation, so it is right only for 32-bit images of
// one row.
uint32_t PixelAt(IImage const& image, int x)
{
  HBITMAP const handle = image.GetConstHandle();
  return static_cast<uint32_t const*>(GetBitmapPixels(handle))[x];
}

class GraphicResources : public ::testing::Test
{
protected:
  std::string Write(char const* name, std::string const& bytes)
  {
    std::string const path = (m_folder.Path() / name).string();
    WriteFile(path, bytes);
    return path;
  }

  CTempFolder m_folder;
  CGraphicResourcesManager m_cache;
};

} // namespace

TEST_F(GraphicResources, OneFileIsLoadedOnceAndPurgedWhenNoOneHoldsIt)
{
  std::string const path = Write("a.bmp", Bitmap(24, 0xFF0000, 0x00FF00));
  // Starts as true so that the check below proves that the call writes the flag.
  bool hasAlpha = true;
  std::unique_ptr<ISharedImage> first(m_cache.GetImage(path.c_str(), &hasAlpha));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(hasAlpha);
  std::unique_ptr<ISharedImage> second(m_cache.GetImage(path.c_str()));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetHandle(), second->GetHandle());
  EXPECT_EQ(first->GetReferenceCount(), 3); // two callers and the cache

  // Without force, an entry goes only when the cache is its last holder. Here two callers still
  // hold the image.
  m_cache.Purge(false);
  EXPECT_EQ(first->GetReferenceCount(), 3) << "held outside the cache: kept";
  first.reset();
  second.reset();
  std::unique_ptr<ISharedImage> third(m_cache.GetImage(path.c_str()));
  // The entry survived its callers: one reference is the cache's and one is the new caller's.
  EXPECT_EQ(third->GetReferenceCount(), 2);
  third.reset();
  // Nobody but the cache holds the image now, so this purge removes it and the next request has to
  // read the file again.
  m_cache.Purge(false);
  std::unique_ptr<ISharedImage> reloaded(m_cache.GetImage(path.c_str()));
  EXPECT_EQ(reloaded->GetReferenceCount(), 2) << "a fresh load after the purge";

  // A forced purge drops the cache's reference even for images in use. The caller's own reference
  // keeps the image alive, so the count falls from 2 to 1.
  m_cache.Purge(true);
  EXPECT_EQ(reloaded->GetReferenceCount(), 1);
}

TEST_F(GraphicResources, FailedLoadsAreReportedAndNotCached)
{
  class CLog : public Zentu::Core::IMessageLog
  {
  public:
    void Log(int, char const*, unsigned) override { ++count; }
    int count = 0;
  } log;
  m_cache.SetMessageLog(&log);
  // Only the path is made here; the file is written after the first request has failed.
  std::string const path = (m_folder.Path() / "later.bmp").string();
  EXPECT_EQ(m_cache.GetImage(path.c_str()), nullptr);
  EXPECT_EQ(log.count, 1);
  WriteFile(path, Bitmap(24, 1, 2));
  std::unique_ptr<ISharedImage> image(m_cache.GetImage(path.c_str()));
  EXPECT_NE(image, nullptr) << "the next request tries again";
  // An empty or null path gives no image.
  EXPECT_EQ(m_cache.GetImage(""), nullptr);
  EXPECT_EQ(m_cache.GetImage(nullptr), nullptr);
}

TEST_F(GraphicResources, ImagesWithMasksAreCombinedAndCachedUnderBothPaths)
{
  std::string const image = Write("colour.bmp", Bitmap(24, 0xFF8040, 0xFF8040));
  std::string const mask = Write("mask.bmp", Bitmap(24, 0xFFFFFF, 0x000000));
  bool hasAlpha = false;
  std::unique_ptr<ISharedImage> combined(m_cache.GetImageWithMask(mask.c_str(), image.c_str(), hasAlpha));
  ASSERT_NE(combined, nullptr);
  EXPECT_TRUE(hasAlpha);
  // Bottom-up memory of a one-row image: x = index. White mask keeps, black clears.
  EXPECT_EQ(PixelAt(*combined, 0), 0xFFFF8040u);
  EXPECT_EQ(PixelAt(*combined, 1), 0x00000000u);

  // The same pair of paths gives the same handle, so the masks are not combined a second time.
  std::unique_ptr<ISharedImage> again(m_cache.GetImageWithMask(mask.c_str(), image.c_str(), hasAlpha));
  EXPECT_EQ(again->GetHandle(), combined->GetHandle());

  std::unique_ptr<ISharedImage> plain(m_cache.GetImage(image.c_str()));
  std::unique_ptr<ISharedImage> unmasked(
      m_cache.GetImageWithMask((m_folder.Path() / "missing.bmp").c_str(), image.c_str(), hasAlpha));
  ASSERT_NE(unmasked, nullptr) << "a missing mask leaves the image usable";
  // The flag was true from the calls above and has to be cleared, because the image comes back
  // without a mask.
  EXPECT_FALSE(hasAlpha);
  // A mask file that cannot be loaded and an empty mask path both lead to the entry of the plain
  // image, so no second copy is kept.
  EXPECT_EQ(unmasked->GetHandle(), plain->GetHandle());
  std::unique_ptr<ISharedImage> noMask(m_cache.GetImageWithMask("", image.c_str(), hasAlpha));
  EXPECT_EQ(noMask->GetHandle(), plain->GetHandle());
  // A mask alone is not enough: without an image path there is no result.
  EXPECT_EQ(m_cache.GetImageWithMask(mask.c_str(), "", hasAlpha), nullptr);
}

TEST_F(GraphicResources, AlphaMasksComeOnlyFromImagesWithAlpha)
{
  // The first pixel has full alpha and the second a low one. What matters is the 32-bit depth,
  // because a 24-bit file has no alpha to make a mask from and gives null below.
  std::string const withAlpha = Write("alpha.bmp", Bitmap(32, 0xFFFFFFFF, 0x10101010));
  std::string const opaque = Write("opaque.bmp", Bitmap(24, 0xFFFFFF, 0));
  std::unique_ptr<ISharedBitmap> mask(m_cache.GetAlphaMask(withAlpha.c_str()));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetBitsPerPixel(), 1);
  EXPECT_EQ(mask->GetSize(), C2DPoint(2, 1));
  std::unique_ptr<ISharedBitmap> again(m_cache.GetAlphaMask(withAlpha.c_str()));
  EXPECT_EQ(again->GetHandle(), mask->GetHandle());
  EXPECT_EQ(m_cache.GetAlphaMask(opaque.c_str()), nullptr);
  EXPECT_EQ(m_cache.GetAlphaMask(""), nullptr);
}

TEST_F(GraphicResources, MaskBitmapsAreBlackAndWhiteAndCached)
{
  std::string const path = Write("grey.bmp", Bitmap(24, 0xF0F0F0, 0x101010));
  std::unique_ptr<ISharedBitmap> mask(m_cache.GetMaskBitmap(path.c_str()));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetBitsPerPixel(), 1);
  // In a 1-bit bitmap the leftmost pixel is the highest bit of the first byte. The mask 0xC0 keeps
  // the two real pixels, and 0x80 means that the light one became white and the dark one black.
  // The other six bits are padding.
  EXPECT_EQ(static_cast<uint8_t const*>(mask->GetConstBits())[0] & 0xC0, 0x80);
  std::unique_ptr<ISharedBitmap> again(m_cache.GetMaskBitmap(path.c_str()));
  EXPECT_EQ(again->GetHandle(), mask->GetHandle());
  EXPECT_EQ(m_cache.GetMaskBitmap((m_folder.Path() / "none.bmp").c_str()), nullptr);
}
