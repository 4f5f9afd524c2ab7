#include "Zentu/System/FileReplacement.h"

#include "Support/FileSituations.h"
#include "Support/PrivateMounts.h"
#include "Support/TempFolder.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace Zentu::System;
using ZentuTest::EFileSituation;
using ZentuTest::SnapshotFolder;

class FileReplacement : public ::testing::Test
{
protected:
  ZentuTest::CTempFolder m_folder{"zentu-write-"};
  std::filesystem::path m_file = m_folder.Path() / "global.pref";
};

mode_t ModeOf(const std::filesystem::path& path)
{
  struct stat status
  {
  };
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST_F(FileReplacement, ANewFileAndAReplacedOneHoldTheWholeContentAndTheirPermissions)
{
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(m_file.c_str(), "first\n", error)) << error;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(ModeOf(m_file), 0666 & ~mask);

  ::chmod(m_file.c_str(), 0640);
  ASSERT_TRUE(WriteFileReplacing(m_file.c_str(), "second\n", error)) << error;
  EXPECT_EQ(ModeOf(m_file), 0640u);
  // Nothing beside the file: no temporary file stays.
  EXPECT_EQ(SnapshotFolder(m_folder.Path()), (std::map<std::string, std::string>{{"global.pref", "file: second\n"}}));
}

TEST_F(FileReplacement, ALinkStaysALinkToTheReplacedFile)
{
  const std::filesystem::path real = m_folder.Path() / "real.pref";
  ZentuTest::WriteFile(real, "old");
  std::filesystem::create_symlink("real.pref", m_file);
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(m_file.c_str(), "new", error)) << error;
  EXPECT_EQ(SnapshotFolder(m_folder.Path()),
            (std::map<std::string, std::string>{{"global.pref", "link to real.pref"}, {"real.pref", "file: new"}}));
}

// Every link of a chain is followed, through other folders and to a file not made yet, and stays
// a link; a name as long as the file system takes is written too.
TEST_F(FileReplacement, AChainOfLinksLeadsToTheFileWrittenAndALongNameIsWritten)
{
  const std::filesystem::path below = m_folder.Path() / "below";
  std::filesystem::create_directory(below);
  std::filesystem::create_symlink("below/middle.pref", m_file);
  std::filesystem::create_symlink("../end.pref", below / "middle.pref");
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(m_file.c_str(), "new", error)) << error;
  EXPECT_EQ(SnapshotFolder(m_folder.Path()),
            (std::map<std::string, std::string>{{"global.pref", "link to below/middle.pref"},
                                                {"below", "folder"},
                                                {"below/middle.pref", "link to ../end.pref"},
                                                {"end.pref", "file: new"}}));

  const std::filesystem::path longest = m_folder.Path() / std::string(255, 'n');
  ASSERT_TRUE(WriteFileReplacing(longest.c_str(), "long", error)) << error;
  EXPECT_EQ(ZentuTest::ReadFile(longest), "long");
}

// What is no regular file, or no name the folder can take, is refused as the write begins (a
// caller that replaces several files learns it before any is replaced), never written into (a
// FIFO would block the writer), and the folder is as it was.
TEST_F(FileReplacement, RefusesTargetsThatAreNoRegularFileAndLeavesThemAlone)
{
  struct
  {
    const char* name;
    std::function<void()> make;
    std::string target;
    std::string reason;
  } const cases[] = {
      {"a folder", [&] { ZentuTest::MakeSituation(EFileSituation::kFolder, m_file); }, m_file.string(),
       "not a regular file"},
      {"a FIFO", [&] { ZentuTest::MakeSituation(EFileSituation::kFifo, m_file); }, m_file.string(),
       "not a regular file"},
      {"a link to /dev/zero", [&] { ZentuTest::MakeSituation(EFileSituation::kDevZeroLink, m_file); }, m_file.string(),
       "not a regular file"},
      {"a missing folder", [] {}, (m_folder.Path() / "gone" / "x.preset").string(), "No such file or directory"},
      {"a link loop",
       [&] {
         std::filesystem::create_symlink("other.pref", m_file);
         std::filesystem::create_symlink("global.pref", m_folder.Path() / "other.pref");
       },
       m_file.string(), "Too many levels of symbolic links"},
      {"no name", [] {}, "", "no file name"},
      {"a name too long for the folder", [] {}, (m_folder.Path() / std::string(256, 'n')).string(),
       "File name too long"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(m_file);
    c.make();
    const auto before = SnapshotFolder(m_folder.Path());
    std::string error;
    CFileReplacement file;
    EXPECT_FALSE(file.Begin(c.target.c_str(), error));
    EXPECT_EQ(error, "cannot write '" + c.target + "': " + c.reason);
    EXPECT_EQ(SnapshotFolder(m_folder.Path()), before);
  }
}

TEST_F(FileReplacement, AnUncommittedOrDiscardedWriteLeavesTheTargetAsItWas)
{
  ZentuTest::WriteFile(m_file, "kept");
  const auto before = SnapshotFolder(m_folder.Path());
  std::string error;
  {
    CFileReplacement file;
    ASSERT_TRUE(file.Begin(m_file.c_str(), error)) << error;
    ASSERT_TRUE(file.Write("half", 4, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(file.GetWritePath()));
  }
  EXPECT_EQ(SnapshotFolder(m_folder.Path()), before);
  CFileReplacement file;
  ASSERT_TRUE(file.Begin(m_file.c_str(), error)) << error;
  file.Discard();
  EXPECT_FALSE(file.Commit(error));
  EXPECT_EQ(SnapshotFolder(m_folder.Path()), before);
}

// The folder is held from the start: moved or renamed meanwhile, the file is replaced in it, and
// a discarded write leaves nothing in it.
TEST_F(FileReplacement, AFolderMovedDuringTheWriteGetsTheFileAndNothingElse)
{
  const std::filesystem::path before = m_folder.Path() / "before";
  const std::filesystem::path after = m_folder.Path() / "after";
  std::filesystem::create_directory(before);
  ZentuTest::WriteFile(before / "global.pref", "old");
  std::string error;
  {
    CFileReplacement file;
    ASSERT_TRUE(file.Begin((before / "global.pref").c_str(), error)) << error;
    std::filesystem::rename(before, after);
    ZentuTest::WriteFile(file.GetWritePath(), "new");
    ASSERT_TRUE(file.Commit(error)) << error;
  }
  EXPECT_EQ(SnapshotFolder(m_folder.Path()),
            (std::map<std::string, std::string>{{"after", "folder"}, {"after/global.pref", "file: new"}}));
  {
    CFileReplacement file;
    ASSERT_TRUE(file.Begin((after / "global.pref").c_str(), error)) << error;
    std::filesystem::rename(after, before);
    ASSERT_TRUE(file.Write("half", 4, error)) << error;
  }
  EXPECT_EQ(SnapshotFolder(m_folder.Path()),
            (std::map<std::string, std::string>{{"before", "folder"}, {"before/global.pref", "file: new"}}));
}

// The new file belongs to whom the old one did, with its mode. A writer who is not root cannot
// give a file away. A change of owner clears the set-ID bits of an executable file, not the
// set-group-ID bit of one that is not group-executable: both kinds are kept.
TEST_F(FileReplacement, AReplacedFileKeepsItsOwnerAndGroup)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root gives a file to another owner";
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNogroup = 65534;
  for (const mode_t mode : {02640, 02750, 04755})
  {
    SCOPED_TRACE(::testing::Message() << std::oct << mode);
    ZentuTest::WriteFile(m_file, "old");
    ASSERT_EQ(::chown(m_file.c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(::chmod(m_file.c_str(), mode), 0);
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(m_file.c_str(), "new", error)) << error;
    struct stat status
    {
    };
    ASSERT_EQ(::stat(m_file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_gid, kNogroup);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(ZentuTest::ReadFile(m_file), "new");
  }
}

// A writer who is not root keeps the set-ID bits of a file of theirs: the kernel clears them on
// each write by such a writer.
TEST_F(FileReplacement, AWriterWhoIsNotRootKeepsTheSetIDBitsOfTheirFile)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can take another user's identity for the test";
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNogroup = 65534;
  ASSERT_EQ(::chown(m_folder.Path().c_str(), kNobody, kNogroup), 0);
  for (const mode_t mode : {04755, 02750, 06755})
  {
    SCOPED_TRACE(::testing::Message() << std::oct << mode);
    ZentuTest::WriteFile(m_file, "old");
    ASSERT_EQ(::chown(m_file.c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(::chmod(m_file.c_str(), mode), 0);
    bool written = false;
    std::string error;
    // The raw calls change this thread's identity alone, not the test program's.
    std::thread writer([&] {
      if (::syscall(SYS_setresgid, kNogroup, kNogroup, kNogroup) != 0 ||
          ::syscall(SYS_setresuid, kNobody, kNobody, kNobody) != 0)
      {
        error = "cannot take the identity of nobody";
        return;
      }
      written = WriteFileReplacing(m_file.c_str(), "new", error);
    });
    writer.join();
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(ModeOf(m_file), mode);
    EXPECT_EQ(ZentuTest::ReadFile(m_file), "new");
  }
}

// Settings and presets are written again and again in a long-lived host: a replacement leaves
// no descriptor open, whichever way it ends.
TEST_F(FileReplacement, AReplacementLeavesNoDescriptorOpen)
{
  const auto descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  ZentuTest::WriteFile(m_file, "old");
  std::string error;
  const struct
  {
    const char* name;
    std::function<void()> write;
  } ways[] = {
      {"committed", [&] { EXPECT_TRUE(WriteFileReplacing(m_file.c_str(), "new", error)) << error; }},
      {"discarded",
       [&] {
         CFileReplacement file;
         ASSERT_TRUE(file.Begin(m_file.c_str(), error)) << error;
         ASSERT_TRUE(file.Write("half", 4, error)) << error;
         file.Discard();
       }},
      {"finished and dropped",
       [&] {
         CFileReplacement file;
         ASSERT_TRUE(file.Begin(m_file.c_str(), error)) << error;
         ASSERT_TRUE(file.Finish(error)) << error;
       }},
      {"refused", [&] { EXPECT_FALSE(CFileReplacement().Begin(m_folder.Path().c_str(), error)); }},
  };
  for (const auto& way : ways)
  {
    const auto before = descriptors();
    way.write();
    EXPECT_EQ(descriptors(), before) << way.name;
  }
}

// A full disk: the write or the sync fails, the person's file keeps its content, and no
// temporary file takes the last bytes of the disk.
TEST_F(FileReplacement, OnAFullDiskTheFileKeepsItsContentAndNoTemporaryFileStays)
{
  // Its small disk is gone with the namespace, however the run ends.
  if (!ZentuTest::InPrivateMounts())
    return ZentuTest::RunInPrivateMounts();
  const std::filesystem::path mount = m_folder.Path() / "disk";
  const ZentuTest::CSmallDisk disk(mount, 64 * 1024);
  if (!disk.IsMounted())
    GTEST_SKIP() << disk.Reason();
  const std::filesystem::path file = mount / "global.pref";
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(file.c_str(), "<GlobalSettings/>\n", error)) << error;
  disk.Fill();
  const auto before = SnapshotFolder(mount);
  EXPECT_FALSE(WriteFileReplacing(file.c_str(), std::string(32 * 1024, 's'), error));
  EXPECT_EQ(error, "cannot write '" + file.string() + "': No space left on device");
  EXPECT_EQ(SnapshotFolder(mount), before);
}

} // namespace
