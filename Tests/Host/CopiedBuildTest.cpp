// A build seen from another place runs from there: with the folder it was built in out of reach,
// its program loads its own libraries, module, XML reader and factory data; a reader there that
// will not load is named for what is wrong with it.

#include "HostOptions.h"
#include "HostProcess.h"

#include "Support/FileSituations.h"
#include "Support/PrivateMounts.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace WavelornHost;

// A bind mount of a file or folder at another path, in the test's own mount namespace.
class CBind
{
public:
  CBind(const fs::path& from, const fs::path& at) : m_at(at)
  {
    m_bound = ::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (!m_bound)
      m_reason = "binding " + from.string() + " at " + at.string() + " failed: " + std::strerror(errno);
  }
  ~CBind()
  {
    if (m_bound)
      ::umount2(m_at.c_str(), MNT_DETACH);
  }
  CBind(const CBind&) = delete;
  CBind& operator=(const CBind&) = delete;

  // Nothing through it can change what it shows.
  bool MakeReadOnly()
  {
    if (::mount(nullptr, m_at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
      return true;
    m_reason = "making " + m_at.string() + " read-only failed: " + std::strerror(errno);
    return false;
  }
  bool IsBound() const { return m_bound; }
  const std::string& Reason() const { return m_reason; }

private:
  fs::path m_at;
  bool m_bound = false;
  std::string m_reason;
};

class CopiedHostBuildTest : public ::testing::Test
{
protected:
  // Where the build put the module: the build folder.
  static fs::path BuildFolder() { return fs::path(WAVELORN_TEST_MODULE).parent_path(); }

  // The build folder shown read-only at Place(), and hidden under an empty disk where it was. The
  // place sits on a small disk of its own: nothing that goes wrong removes the build with the
  // test's folder.
  void Move()
  {
    m_disk = std::make_unique<ZentuTest::CSmallDisk>(m_folder.Path() / "disk", 64 * 1024);
    if (!m_disk->IsMounted())
      GTEST_SKIP() << m_disk->Reason();
    fs::create_directory(Place());
    m_build = std::make_unique<CBind>(BuildFolder(), Place());
    ASSERT_TRUE(m_build->IsBound() && m_build->MakeReadOnly()) << m_build->Reason();
    m_hidden = std::make_unique<ZentuTest::CSmallDisk>(BuildFolder(), 64 * 1024);
    ASSERT_TRUE(m_hidden->IsMounted()) << m_hidden->Reason();
    ASSERT_TRUE(fs::is_empty(BuildFolder()));
  }
  fs::path Place() const { return m_folder.Path() / "disk" / "build"; }
  // Where a file of the build is seen now.
  fs::path Moved(const fs::path& built) const { return Place() / built.lexically_relative(BuildFolder()); }
  std::string File(const std::string& name) const { return (m_folder.Path() / name).string(); }

  // The moved host program run with the arguments; its exit code.
  int Run(const std::vector<std::string>& arguments)
  {
    ZentuTest::CHostProgram program(Moved(WAVELORN_HOST_PROGRAM).string(), arguments, {}, File("out"), File("err"));
    return program.Wait();
  }

  ZentuTest::CTempFolder m_folder{"wavelorn-copied-build-"};
  // Undone in the reverse order.
  std::unique_ptr<ZentuTest::CSmallDisk> m_disk;
  std::unique_ptr<CBind> m_build;
  std::unique_ptr<ZentuTest::CSmallDisk> m_hidden;
  std::unique_ptr<CBind> m_reader;
};

// With no --module: the module beside the program, the factory skin of its data folder parsed by
// the XML reader beside the libraries, all from the new place.
TEST_F(CopiedHostBuildTest, RunsWithItsOwnModuleSkinAndLibrariesWhereTheBuildWasIsGone)
{
  if (!ZentuTest::InPrivateMounts())
    return ZentuTest::RunInPrivateMounts();
  ASSERT_NO_FATAL_FAILURE(Move());
  if (IsSkipped())
    return;
  EXPECT_EQ(Run({"--help"}), kExitOK) << ZentuTest::ReadFile(File("err"));
  const std::string module = Moved(WAVELORN_TEST_MODULE).string();
  EXPECT_NE(ZentuTest::ReadFile(File("out")).find(module + "\n"), std::string::npos)
      << ZentuTest::ReadFile(File("out"));
  EXPECT_EQ(Run({"-q", "-o", File("a.wav"), "--snapshot", File("a.png")}), kExitOK) << ZentuTest::ReadFile(File("err"));
  EXPECT_TRUE(fs::is_regular_file(File("a.wav")));
  EXPECT_TRUE(fs::is_regular_file(File("a.png")));
  EXPECT_EQ(ZentuTest::ReadFile(File("err")), "");
}

// An XML reader in its place that the loader will not take (an empty file): the parse's failure
// names the loader's reason for that file, not a place where there is none.
TEST_F(CopiedHostBuildTest, AnUnloadableXmlReaderIsNamedForWhatIsWrongWithIt)
{
  if (!ZentuTest::InPrivateMounts())
    return ZentuTest::RunInPrivateMounts();
  ASSERT_NO_FATAL_FAILURE(Move());
  if (IsSkipped())
    return;
  const fs::path reader = Moved(fs::path(WAVELORN_LIBRARY_FOLDER) / "libzentu_xmlreader.so");
  ASSERT_TRUE(fs::is_regular_file(reader));
  ZentuTest::WriteFile(File("empty.so"), "");
  m_reader = std::make_unique<CBind>(File("empty.so"), reader);
  ASSERT_TRUE(m_reader->IsBound()) << m_reader->Reason();
  EXPECT_NE(Run({"-q", "-o", File("a.wav"), "--snapshot", File("a.png")}), kExitOK);
  const std::string err = ZentuTest::ReadFile(File("err"));
  // The loader may reach the file by the program's run path, spelled with "..".
  const std::string said = "cannot load the XML reader: ";
  const std::size_t at = err.find(said);
  const std::size_t end = err.find(": file too short", at);
  ASSERT_TRUE(at != std::string::npos && end != std::string::npos) << err;
  EXPECT_EQ(fs::path(err.substr(at + said.size(), end - at - said.size())).lexically_normal(), reader) << err;
  EXPECT_EQ(err.find(std::strerror(ENOENT)), std::string::npos) << err;
}

} // namespace
