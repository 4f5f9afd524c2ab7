// Window classes, cursors and the resources manager.

#include "Zentu/GUI/Cursor.h"
#include "Zentu/GUI/ResourcesManager.h"
#include "Zentu/GUI/WindowClassManager.h"

#include "Platform/Win32/ImageFiles.h"
#include "Platform/Win32/User32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace Zentu::GUI;

namespace {

// The manager is a singleton that outlives the test, so a name used by an earlier run in the same
// process would make even the first Register answer false.
TEST(WindowClassManagerTest, TheFirstRegistrationOfANameWins)
{
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  static int run = 0; // a new name each run of the test
  std::string const suffix = "::ResourcesTestClass" + std::to_string(run++);
  std::string const name = ModuleClassName(suffix.c_str());
  // This points into the string, so name has to stay alive and unchanged through both
  // registrations.
  windowClass.lpszClassName = name.c_str();
  CWin32WindowClassManager& manager = CWin32WindowClassManager::GetInstance();
  EXPECT_TRUE(manager.Register(windowClass));
  EXPECT_FALSE(manager.Register(windowClass));
  // The whole 64-bit module address comes before the suffix.
  char address[32] = {};
  std::snprintf(address, sizeof address, "%p", static_cast<void*>(GetModuleInstance()));
  EXPECT_EQ(name, std::string(address) + suffix);
}

TEST(CursorTest, SystemCursorsByIndexAndTheEmbeddedHandOnce)
{
  for (int index = 0; index <= 12; ++index)
    EXPECT_NE(CResourcesManager::GetSystemCursorHandle(index), nullptr) << index;
  HCURSOR const hand = CResourcesManager::GetSystemCursorHandle(13);
  ASSERT_NE(hand, nullptr);
  // The same handle again: the embedded cursor is made once and then reused, while 14 and -1 on
  // either side of the valid indexes give null.
  EXPECT_EQ(CResourcesManager::GetSystemCursorHandle(13), hand);
  EXPECT_EQ(CResourcesManager::GetSystemCursorHandle(14), nullptr);
  EXPECT_EQ(CResourcesManager::GetSystemCursorHandle(-1), nullptr);
  EXPECT_EQ(CResourcesManager::CreateSystemCursor(14), nullptr);

  // Made in memory: a 32 x 32 cursor with its hot spot at (15, 15).
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(hand, &info));
  EXPECT_EQ(info.xHotspot, 15u);
  EXPECT_EQ(info.yHotspot, 15u);
  // GetIconInfo hands out copies of the bitmaps that the caller must delete; the cursor itself
  // stays as it was.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST(CursorTest, AClonedCursorOutlivesItsSource)
{
  HCURSOR const handle = CResourcesManager::LoadEmbeddedCursor();
  ASSERT_NE(handle, nullptr);
  auto* const cursor = new CCursor(handle);
  std::unique_ptr<ICursor> const clone(cursor->Clone());
  // The source goes before the clone is looked at. Equal handle values alone would prove little,
  // since a destroyed cursor's value would still compare equal, so GetIconInfo asks for the live
  // object.
  delete cursor;
  EXPECT_EQ(clone->GetHandle(), handle);
  ICONINFO info{};
  EXPECT_TRUE(GetIconInfo(clone->GetHandle(), &info)); // still alive
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  // The temporary is gone at the end of this statement; cloning a cursor without a handle still
  // gives an object, with a null handle.
  std::unique_ptr<ICursor> const empty(CCursor().Clone());
  EXPECT_EQ(empty->GetHandle(), nullptr);
}

TEST(CursorTest, FilesThatCannotBeReadGiveNoCursor)
{
  EXPECT_EQ(CResourcesManager::CreateCursorFromFile(nullptr), nullptr);
  EXPECT_EQ(CResourcesManager::CreateCursorFromFile("/nonexistent/cursor.cur"), nullptr);
}

TEST(ResourcesManagerTest, ClearDeletesTheNamedCursors)
{
  CResourcesManager& manager = CResourcesManager::GetInstance();
  // The test keeps no pointer to the new cursor, so freeing it is left to Clear.
  manager.GetCursors()["hand"] = CResourcesManager::CreateSystemCursor(1);
  manager.Clear(false);
  EXPECT_TRUE(manager.GetCursors().empty());
}

} // namespace
