/*
 * Tests of ReadRegularFile, which fills a byte string and an error string and returns kRead,
 * kMissing or kRefused. Both strings are outputs: a successful read leaves the error empty, and a
 * refusal leaves the bytes empty. The first two tests run tables of cases against one path in a
 * fresh temporary folder, each case replacing what stood there before. The last also checks
 * DescribeSize, which puts sizes into words.
 */
#include "Zentu/System/RegularFileReader.h"

#include "Support/FileSituations.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace Zentu::System;
using ZentuTest::EFileSituation;

class RegularFileReader : public ::testing::Test
{
protected:
  // Must stay declared before m_file, whose initialiser asks it for the path.
  ZentuTest::CTempFolder m_folder{"zentu-read-"};
  std::filesystem::path m_file = m_folder.Path() / "settings.pref";
};

TEST_F(RegularFileReader, ReadsARegularFileWholeUpToItsLimit)
{
  struct
  {
    const char* name;
    std::string content;
    // The limit is inclusive: 64 bytes pass a limit of 64, and the 65th makes the file refused.
    std::size_t limit;
    EFileRead result;
    const char* reason; // after "cannot read '<path>': "
  } const cases[] = {
      {"a small file", "<a>text</a>\n", 64, EFileRead::kRead, ""},
      {"an empty file", "", 64, EFileRead::kRead, ""},
      {"a file of exactly the limit", std::string(64, 'x'), 64, EFileRead::kRead, ""},
      {"a byte past the limit", std::string(65, 'x'), 64, EFileRead::kRefused,
       "larger than the 64 bytes such a file may have"},
      {"past a limit in megabytes", std::string(70, 'x'), std::size_t{1} << 20, EFileRead::kRead, ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZentuTest::WriteFile(m_file, c.content);
    // Starts non-empty so that a reader that appended, or left the string alone on refusal, would
    // fail the comparison.
    std::string bytes = "left over";
    std::string error;
    EXPECT_EQ(ReadRegularFile(m_file.c_str(), c.limit, bytes, error), c.result);
    if (c.result == EFileRead::kRead)
    {
      EXPECT_EQ(bytes, c.content);
      EXPECT_EQ(error, "");
    }
    else
    {
      EXPECT_EQ(bytes, "");
      EXPECT_EQ(error, "cannot read '" + m_file.string() + "': " + c.reason);
    }
  }
}

// Nothing but a regular file is read, and nothing is waited for: each of these would hang or
// take gigabytes of memory when read as a file. The folder is left as it was.
TEST_F(RegularFileReader, RefusesWhatIsNoRegularFileWithoutWaiting)
{
  struct
  {
    EFileSituation situation;
    const char* reason;
  } const cases[] = {
      {EFileSituation::kFolder, "a folder, not a file"},
      {EFileSituation::kDevZeroLink, "not a regular file"},
      {EFileSituation::kFifo, "not a regular file"},
      {EFileSituation::kHugeSparseFile, "larger than the 4 MB such a file may have"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(ZentuTest::NameOf(c.situation));
    ZentuTest::MakeSituation(c.situation, m_file);
    // Taken after the situation is set up, so the later comparison sees only what the read itself
    // changed.
    const auto before = ZentuTest::SnapshotFolder(m_folder.Path());
    std::string bytes;
    std::string error;
    EXPECT_EQ(ReadRegularFile(m_file.c_str(), std::size_t{4} << 20, bytes, error), EFileRead::kRefused);
    EXPECT_EQ(error, "cannot read '" + m_file.string() + "': " + c.reason);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(ZentuTest::SnapshotFolder(m_folder.Path()), before);
  }
}

TEST_F(RegularFileReader, TellsAMissingFileFromARefusedOne)
{
  std::string bytes;
  std::string error;
  EXPECT_EQ(ReadRegularFile(m_file.c_str(), 64, bytes, error), EFileRead::kMissing);
  EXPECT_EQ(error, "cannot read '" + m_file.string() + "': No such file or directory");
  // An empty or null path is refused rather than reported as missing.
  EXPECT_EQ(ReadRegularFile("", 64, bytes, error), EFileRead::kRefused);
  EXPECT_EQ(ReadRegularFile(nullptr, 64, bytes, error), EFileRead::kRefused);
  EXPECT_EQ(DescribeSize(std::size_t{16} << 20), "16 MB");
  // A unit is used when the size divides evenly: 1536 is one and a half times 1024, so it stays in
  // bytes, while 2048 becomes 2 KB.
  EXPECT_EQ(DescribeSize(1536), "1536 bytes");
  EXPECT_EQ(DescribeSize(2048), "2 KB");
}

} // namespace
