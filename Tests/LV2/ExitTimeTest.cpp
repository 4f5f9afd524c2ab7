// The plug-in's libraries destroy nothing at exit: a host may call exit() while its threads are
// inside them, and a destructor run then takes away what those threads use. Every registration of
// exit-time work is seen (Support/ExitTime/ExitTimeCounter.cpp: linked into this program, it comes
// before the C library's __cxa_atexit; preloaded into the host program, it writes them to a file)
// with the library that made it. Of the build's libraries only the LV2 ones and the XML reader
// register any: each sets up one exit handler on purpose, an atexit call with no object (once per
// stage of what the process has set up, so that it runs before the exit handlers of all that); a
// second function among them, or an object, is a destructor.

#include "LV2/Ui/HostedUi.h"

#include "Host/HostProcess.h"
#include "Host/StateChunk.h"
#include "Support/ExitTime/ExitTimeCounter.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ZentuTest;

// The XML reader's, which stops the readings and waits for them before the exit handlers of
// Xerces-C and the crypto library it brings in run.
const std::map<std::string, std::size_t> kXmlReaderHandler = {{"libzentu_xmlreader.so", 1}};
// Besides, the exit gate's, which makes the exit wait for the host's calls inside instantiate and
// cleanup, and the editors' thread's, which ends that thread before what it draws with goes.
const std::map<std::string, std::size_t> kHandlersOnPurpose = {
    {"wavelorn_lv2.so", 1}, {"wavelorn_ui.so", 1}, {"libzentu_xmlreader.so", 1}};

const std::filesystem::path kBuildFolder = WAVELORN_BUILD_FOLDER;

class ExitTimeWorkTest : public UiEditorTest
{
};

// A host's session on one instance (each library loaded once: loaded again, its handler is at
// another address): a state of mapped controllers restored, a controller moved, the state saved
// and restored, the editor opened, painted, idled and closed, the instance cleaned up and the UI's
// shared object let go.
TEST_F(ExitTimeWorkTest, AnLv2SessionRegistersNoneFromThePlugInsLibraries)
{
  ASSERT_TRUE(plugin->Restore(MidiMappedStateChunk(kDelayOnController7))) << features.Log();
  plugin->SendController(0xB2, 7, 100);
  AwaitBlocks(4);
  const std::string saved = plugin->Save();
  ASSERT_FALSE(saved.empty()) << features.Log();
  ASSERT_TRUE(plugin->Restore(saved)) << features.Log();
  {
    CHostedUi ui(x, *library, *plugin, features);
    ASSERT_NE(ui.handle, nullptr) << features.Log();
    ASSERT_TRUE(AwaitPainted(ui));
    AwaitBlocks(4);
    for (int i = 0; i < 10; ++i)
      ui.Idle();
  }
  plugin->CleanUp();
  library.reset();

  EXPECT_EQ(ExitRuleBroken(ExitTimeWorkSoFar(), kBuildFolder, "/proc/self/exe", kHandlersOnPurpose), "");
}

// The host program's render of its own signal with a picture of the editor: the module and the
// window library register nothing either.
TEST(ExitTimeWork, TheHostProgramsRenderWithASnapshotRegistersNoneFromThePlugInsLibraries)
{
  const CTempFolder folder("wavelorn-exit-time-");
  const std::filesystem::path registered = folder.Path() / "registered";
  std::vector<std::string> environment = {std::string("LD_PRELOAD=") + WAVELORN_EXIT_TIME_COUNTER,
                                          "ZENTU_EXIT_TIME_FILE=" + registered.string()};
  // The counter goes after a sanitizer's runtime, which then must not insist on coming first.
  if (kUnderSanitizer)
    environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  CHostProgram program(WAVELORN_HOST_PROGRAM,
                       {"-q", "-m", WAVELORN_TEST_MODULE, "-o", (folder.Path() / "out.wav").string(), "--snapshot",
                        (folder.Path() / "editor.png").string()},
                       environment, (folder.Path() / "out").string(), (folder.Path() / "err").string());
  ASSERT_TRUE(program.IsStarted());
  ASSERT_EQ(program.Wait(), 0) << ReadFile(folder.Path() / "err");
  ASSERT_TRUE(std::filesystem::exists(folder.Path() / "editor.png"));

  const std::vector<SExitTimeWork> work = ReadExitTimeWork(registered);
  // The program's own statics at least: the counter was there.
  ASSERT_FALSE(work.empty());
  EXPECT_EQ(ExitRuleBroken(work, kBuildFolder, WAVELORN_HOST_PROGRAM, kXmlReaderHandler), "");
}

} // namespace
