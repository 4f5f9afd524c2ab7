/*
 * Checks bitmap objects, from the GDI handle they hold to the pixels read and written through
 * them. Bitmaps share a handle through a reference-counted holder, so cloning, attaching and
 * resizing are judged by reference counts and by whether GDI still knows the handle. Adapters
 * borrow a handle and leave its deletion to the test. Pixel access and draw surfaces are made from
 * a bitmap and come back null when it has no suitable memory. Several expectations depend on the
 * DIB layout: rows padded to four bytes and stored bottom-up.
 */
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/GDIObjectHolder.h"
#include "Zentu/Graphics/PixelAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using Zentu::Core::C2DPoint;
using namespace Zentu::Graphics;

namespace {

// One zero dimension is enough to make no DIB, and the size then reads (0, 0) instead of (0, 5).
// The requested depth is kept separately from the handle.
TEST(Bitmap, EmptyDIBKeepsItsRequestedDepthAndMakesNothing)
{
  CDIBBitmap bitmap(32, C2DPoint(0, 5));
  EXPECT_EQ(bitmap.GetHandle(), nullptr);
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
  EXPECT_EQ(bitmap.GetSize(), C2DPoint(0, 0));
  EXPECT_EQ(bitmap.GetBits(), nullptr);
  EXPECT_EQ(bitmap.CreateDrawSurface(nullptr), nullptr);
  EXPECT_EQ(bitmap.CreatePixelAccess(), nullptr);
  bitmap.Clear(); // nothing to clear, nothing to break
}

TEST(Bitmap, DIBsOfEachDepthHaveTheirSizeDepthAndMemory)
{
  for (int depth : {1, 8, 16, 24, 32})
  {
    SCOPED_TRACE(depth);
    CDIBBitmap bitmap(depth, C2DPoint(3, 2));
    EXPECT_EQ(bitmap.GetSize(), C2DPoint(3, 2));
    EXPECT_EQ(bitmap.GetBitsPerPixel(), depth);
    EXPECT_NE(bitmap.GetBits(), nullptr);
    // The pointer kept by the bitmap must match the one read back from the handle, since both
    // describe the same memory.
    EXPECT_EQ(bitmap.GetBits(), GetBitmapPixels(bitmap.GetHandle()));
    EXPECT_EQ(GetBitmapDepth(bitmap.GetHandle()), depth);
  }
}

// The handle outlives the object that created it. Destroying first lowers the count from 2 to 1,
// and destroying the clone deletes the handle, after which GetObjectType answers 0.
TEST(Bitmap, ClonesShareTheHandleUntilTheLastReferenceGoes)
{
  auto first = std::make_unique<CDIBBitmap>(32, C2DPoint(4, 4));
  HBITMAP const handle = first->GetHandle();
  EXPECT_EQ(first->GetReferenceCount(), 1);
  std::unique_ptr<ISharedBitmap> clone(first->Clone());
  EXPECT_EQ(first->GetReferenceCount(), 2);
  EXPECT_EQ(clone->GetReferenceCount(), 2);
  EXPECT_EQ(clone->GetHandle(), handle);
  first.reset();
  EXPECT_EQ(clone->GetReferenceCount(), 1);
  EXPECT_EQ(GetObjectType(handle), OBJ_BITMAP);
  EXPECT_EQ(clone->GetSize(), C2DPoint(4, 4));
  clone.reset();
  EXPECT_EQ(GetObjectType(handle), 0u);
}

TEST(Bitmap, AttachLeavesOtherSharersWithTheOldHandle)
{
  CDIBBitmap bitmap(32, C2DPoint(2, 2));
  HBITMAP const old = bitmap.GetHandle();
  std::unique_ptr<ISharedBitmap> clone(bitmap.Clone());
  // The bitmap gives up its share of the old handle and starts a new count for the new one. That
  // leaves both objects as sole holders, each with a count of 1.
  bitmap.Attach(CreateDIB(C2DPoint(5, 1), 32));
  EXPECT_EQ(bitmap.GetSize(), C2DPoint(5, 1));
  EXPECT_EQ(bitmap.GetReferenceCount(), 1);
  EXPECT_EQ(clone->GetHandle(), old);
  EXPECT_EQ(clone->GetReferenceCount(), 1);
}

// A holder starts with one reference. Acquire raises the count to 2 and Release brings it back to
// 1, and the listener hears of both, hence two calls.
TEST(Bitmap, HolderNotifiesOnAcquireAndRelease)
{
  struct CCounter : Zentu::Core::ICommand
  {
    int calls = 0;
    void Execute() override { ++calls; }
  } counter;
  // Made with new because the holder deletes itself when the last reference goes; the test must
  // not delete it.
  auto* holder = new CGDIObjectHolder(CreateDIB(C2DPoint(1, 1), 32));
  holder->AddListener(counter);
  holder->Acquire();
  EXPECT_EQ(holder->GetReferenceCount(), 2);
  holder->Release();
  EXPECT_EQ(counter.calls, 2);
  // Removed first, so the final Release does not reach the counter.
  holder->RemoveListener(&counter);
  holder->Release(); // deletes handle and holder
}

TEST(Bitmap, ResizeMakesANewDIBOfTheSameDepthOrEmptiesTheBitmap)
{
  CDIBBitmap bitmap(24, C2DPoint(3, 3));
  bitmap.Resize(C2DPoint(4, 2));
  EXPECT_EQ(bitmap.GetSize(), C2DPoint(4, 2));
  EXPECT_EQ(GetBitmapDepth(bitmap.GetHandle()), 24);
  bitmap.Resize(C2DPoint(4, 2)); // the same size empties it
  EXPECT_EQ(bitmap.GetHandle(), nullptr);
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 24);
  // There is no handle to read a depth from at this point, so the new DIB relies on the remembered
  // 24.
  bitmap.Resize(C2DPoint(2, 2));
  EXPECT_EQ(bitmap.GetSize(), C2DPoint(2, 2));
  bitmap.Resize(C2DPoint(0, 10));
  EXPECT_EQ(bitmap.GetHandle(), nullptr);
}

TEST(Bitmap, ClearZeroesThePaddedRows)
{
  CDIBBitmap bitmap(24, C2DPoint(3, 2));
  BITMAP record{};
  ASSERT_EQ(GetObjectA(bitmap.GetHandle(), sizeof(record), &record), int(sizeof(record)));
  // Three pixels of 3 bytes make 9, padded to 12 per row. Two rows give the 24 bytes that are
  // filled and checked below.
  ASSERT_EQ(record.bmWidthBytes, 12);
  // Fills the padding as well, so the loop proves that Clear covers whole rows and not just the 9
  // pixel bytes.
  std::memset(bitmap.GetBits(), 0xAB, 24);
  bitmap.Clear();
  auto const* bytes = static_cast<unsigned char const*>(bitmap.GetConstBits());
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(bytes[i], 0) << i;
}

TEST(PixelAccess, ReadsBackWhatEachDepthCanHold)
{
  // Lower depths lose information. At 16 bits a channel keeps its top 5 bits: 255 becomes 248, 128
  // stays and 7 becomes 0. At 8 bits a pixel is the grey (red + 2 * green + blue) >> 2, so pure
  // red reads back as 255 >> 2 = 63 in all three channels.
  struct Case
  {
    int depth;
    CRGBColor written;
    CRGBColor read;
  };
  Case const cases[] = {
      {32, CRGBColor(1, 2, 3), CRGBColor(1, 2, 3)},
      {24, CRGBColor(200, 100, 50), CRGBColor(200, 100, 50)},
      {16, CRGBColor(255, 128, 7), CRGBColor(248, 128, 0)},
      {8, CRGBColor(255, 255, 255), CRGBColor(255, 255, 255)},
      {8, CRGBColor(255, 0, 0), CRGBColor(63, 63, 63)},
      {1, CRGBColor(250, 250, 250), CRGBColor(255, 255, 255)}, // through GDI
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(c.depth);
    CDIBBitmap bitmap(c.depth, C2DPoint(3, 2));
    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    ASSERT_NE(access, nullptr);
    access->SetPixel(C2DPoint(2, 0), c.written);
    EXPECT_EQ(access->GetPixel(C2DPoint(2, 0)), c.read);
    // A pixel in the other row must stay black, which would fail if a write spilled over or used
    // the wrong row.
    EXPECT_EQ(access->GetPixel(C2DPoint(0, 1)), CRGBColor(0, 0, 0));
  }
}

TEST(PixelAccess, WritesBottomUpRowsInPixelFormat)
{
  CDIBBitmap bitmap32(32, C2DPoint(2, 2));
  std::unique_ptr<IRGBPixelAccess> access32(bitmap32.CreatePixelAccess());
  access32->SetPixel(C2DPoint(1, 0), CRGBColor(0x11, 0x22, 0x33));
  uint32_t const* pixels = static_cast<uint32_t const*>(bitmap32.GetConstBits());
  // With two rows of two pixels, y = 0 is stored second, so pixel (1, 0) has index 2 + 1 = 3. The
  // top byte is written as 0xFF.
  EXPECT_EQ(pixels[2 + 1], 0xFF112233u); // top row is the last one in memory

  CDIBBitmap bitmap16(3, C2DPoint(3, 2)); // depth 3 is not made: empty
  EXPECT_EQ(bitmap16.CreatePixelAccess(), nullptr);

  CDIBBitmap bitmap8(8, C2DPoint(3, 2));
  std::unique_ptr<IRGBPixelAccess> access8(bitmap8.CreatePixelAccess());
  access8->SetPixel(C2DPoint(0, 0), CRGBColor(255, 0, 0));
  // Three one-byte pixels are padded to a stride of 4. The top row follows the bottom one, so
  // pixel (0, 0) is byte 4.
  EXPECT_EQ(static_cast<unsigned char const*>(bitmap8.GetConstBits())[4], 63); // stride 4
}

// A compatible bitmap has a size but no memory the program can address, so whatever needs its bits
// comes back null.
TEST(PixelAccess, DeviceBitmapsGiveNone)
{
  CBitmap bitmap(CreateCompatibleBitmap(nullptr, 4, 4));
  EXPECT_EQ(bitmap.GetSize(), C2DPoint(4, 4));
  EXPECT_EQ(bitmap.GetBits(), nullptr);
  EXPECT_EQ(bitmap.CreatePixelAccess(), nullptr);
  EXPECT_EQ(bitmap.CreateDrawSurface(nullptr), nullptr);
}

TEST(BitmapAdapter, NeverDeletesTheHandle)
{
  HBITMAP const first = CreateDIB(C2DPoint(2, 2), 32);
  HBITMAP const second = CreateDIB(C2DPoint(2, 2), 32);
  {
    CBitmapAdapter adapter(first);
    EXPECT_EQ(adapter.GetSize(), C2DPoint(2, 2));
    // Attaching replaces the borrowed handle without deleting the first, and leaving the scope
    // does not delete the second. Both DeleteObject calls below succeed because the handles are
    // still alive.
    adapter.Attach(second);
    EXPECT_EQ(GetObjectType(first), OBJ_BITMAP);
  }
  EXPECT_EQ(GetObjectType(second), OBJ_BITMAP);
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
}

// The surface selects the bitmap into a DC of its own. Deleting it must undo the selection before
// the DC goes, and must leave the handle, which the test created and still has to delete.
TEST(BitmapSurface, DeletingTheSurfaceDeselectsTheBitmapAndDeletesItsDC)
{
  HBITMAP const handle = CreateDIB(C2DPoint(2, 2), 32);
  CBitmapAdapter adapter(handle);
  IDrawSurface* surface = adapter.CreateDrawSurface(nullptr);
  ASSERT_NE(surface, nullptr);
  HDC const dc = surface->GetDC();
  EXPECT_EQ(GetDIBOfDC(dc), handle);
  EXPECT_EQ(surface->GetBitmap()->GetHandle(), handle);
  delete surface;
  EXPECT_EQ(GetObjectType(dc), 0u);
  EXPECT_TRUE(DeleteObject(handle)); // fails while a DC still holds it
}

TEST(BitmapHelpers, AnswerNothingForNullHandles)
{
  EXPECT_EQ(CreateDIB(C2DPoint(0, 3), 32), nullptr);
  EXPECT_EQ(GetBitmapSize(nullptr), C2DPoint(0, 0));
  EXPECT_EQ(GetBitmapPixels(nullptr), nullptr);
  EXPECT_EQ(GetBitmapDepth(nullptr), 0);
  HDC const dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDIBOfDC(dc), nullptr); // the default bitmap is no DIB section
  DeleteDC(dc);
  // Has nothing to check; it just has to accept null and return.
  DeleteGDIObject(nullptr);
}

} // namespace
