// A skin of the person's with 3-D views, drawn by the offscreen renderer into the editor's
// snapshot: without the renderer (an unloadable file in its place) the views stay blank and a
// warning says why in the loader's words; short of memory for it, the run ends as any run short of
// memory does, never by a crash inside the renderer.

#include "HostFixture.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "MemorySweep.h"
#include "SnapshotPixels.h"

#include "Support/PrivateFontConfig.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace WavelornHost;
using ZentuTest::kSweepMegabyte;

// Two views, each drawing a red curve over the renderer's black.
const char* const kSkin = R"(<SKIN width="160" height="80">
<MODEL>
  <FORMULA_CURVE id="up" formula="x" x_min="0" x_max="1" y_min="0" y_max="1"/>
  <FORMULA_CURVE id="flat" formula="0.5" x_min="0" x_max="1" y_min="0" y_max="1"/>
</MODEL>
<ROW>
  <VIEW_3D width="80" height="80"><XY_CURVES_3D x_curve_id="up" y_curve_id="flat" color="#FF0000"
    positions_count="64" x_position="-0.5" y_position="-0.5" z_position="-0.5"/></VIEW_3D>
  <VIEW_3D width="80" height="80"><XY_CURVES_3D x_curve_id="up" y_curve_id="up" color="#FF0000"
    positions_count="64" x_position="-0.5" y_position="-0.5" z_position="-0.5"/></VIEW_3D>
</ROW>
</SKIN>
)";

const char* const kOutputs[] = {"o.wav", "p.png"};
const char* const kBlank = "wavelorn-host: warning: the 3-D views are drawn blank: cannot load the OpenGL renderer: ";

// The person's settings folder, whose global skin is the one above.
class GlViewTest : public ::testing::Test
{
protected:
  GlViewTest()
  {
    const fs::path user = Config() / "Ostrel Audio" / "Wavelorn";
    fs::create_directories(user / "Skins");
    ZentuTest::WriteFile(user / "Skins" / "views.xml", kSkin);
    ZentuTest::WriteFile(user / "global.pref", "<GlobalSettings><version>3</version><skinFile>" +
                                                   (user / "Skins" / "views.xml").string() +
                                                   "</skinFile></GlobalSettings>\n");
  }

  fs::path Config() const { return m_user.Path() / "config"; }

  // A snapshot render over old outputs in a folder of its own, under the limit when one is given.
  ZentuTest::SEndedRun Run(const std::vector<std::string>& environment, std::size_t limit = 0)
  {
    m_run = std::make_unique<ZentuTest::CTempFolder>("wavelorn-gl-run-");
    const fs::path folder = m_run->Path();
    ZentuTest::WriteOldOutputs(folder, kOutputs);
    const auto file = [&](const char* name) { return (folder / name).string(); };
    const std::vector<std::string> arguments = {
        "-q",         "-m",          ZentuTest::ModulePath(), "-o", file("o.wav"),
        "--snapshot", file("p.png"), "--snapshot-periods",    "1"};
    std::vector<std::string> variables = {"XDG_CONFIG_HOME=" + Config().string(), m_fonts->Variable()};
    variables.insert(variables.end(), environment.begin(), environment.end());
    ZentuTest::CHostProgram program(
        limit != 0 ? "/usr/bin/prlimit" : WAVELORN_HOST_PROGRAM,
        limit != 0 ? ZentuTest::LimitedWords(limit, WAVELORN_HOST_PROGRAM, arguments) : arguments, variables,
        (m_user.Path() / "out").string(), (m_user.Path() / "err").string(), folder.string());
    return ZentuTest::WaitForEnd(program, folder, kOutputs, m_user.Path() / "err");
  }

  // The snapshot's lit pixels: red where a view drew its curve, none where the views are blank.
  int Lit() const
  {
    const ZentuTest::SRgbImage image = ZentuTest::ReadRgb((m_run->Path() / "p.png").string());
    int lit = 0;
    for (unsigned y = 0; y < image.height; ++y)
      for (unsigned x = 0; x < image.width; ++x)
        lit += image.At(x, y)[0] > 128 && image.At(x, y)[1] < 64 ? 1 : 0;
    return lit;
  }

  ZentuTest::CTempFolder m_user{"wavelorn-gl-"};
  std::unique_ptr<ZentuTest::CPrivateFontConfig> m_fonts = ZentuTest::MakeFontConfig({});
  std::unique_ptr<ZentuTest::CTempFolder> m_run;
};

std::size_t Count(const std::string& text, const std::string& part)
{
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The renderer as installed draws both views; a file of its name that is no library (first on
// the loader's path) leaves them blank, said once for both in the loader's words, and the run is
// done all the same.
TEST_F(GlViewTest, AnUnloadableRendererLeavesTheViewsBlankAndSaysWhy)
{
  const ZentuTest::SEndedRun drawn = Run({});
  ASSERT_EQ(drawn.code, kExitOK) << drawn.err;
  EXPECT_EQ(drawn.err.find("3-D views"), std::string::npos) << drawn.err;
  EXPECT_GT(Lit(), 40) << "the views drew nothing with the renderer there";

  ZentuTest::CTempFolder libraries("wavelorn-gl-libraries-");
  ZentuTest::WriteFile(libraries.Path() / "libOSMesa.so.8", "");
  const ZentuTest::SEndedRun blank = Run({"LD_LIBRARY_PATH=" + libraries.Path().string()});
  EXPECT_EQ(blank.code, kExitOK) << blank.err;
  EXPECT_TRUE(blank.kept.empty()) << "not written: " << ZentuTest::Names(blank.kept);
  EXPECT_EQ(Count(blank.err, kBlank), 1u) << blank.err;
  EXPECT_NE(blank.err.find(std::string(kBlank) + (libraries.Path() / "libOSMesa.so.8").string() + ": file too short"),
            std::string::npos)
      << blank.err;
  EXPECT_EQ(Lit(), 0) << "the views drew without their renderer";
}

// Limits across where the renderer loads, starts its threads and draws the first frame: each run
// is done or ends for want of memory, said so, with its old outputs kept and nothing left beside
// them; never a crash or an abort inside the renderer.
TEST_F(GlViewTest, ARunShortOfMemoryForTheRendererEndsCleanly)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limits leave";
  ASSERT_TRUE(fs::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  const std::size_t step = ZentuTest::SweepStepMegabytes(50) * kSweepMegabyte;
  int failed = 0;
  for (std::size_t limit = 200 * kSweepMegabyte; limit <= 1000 * kSweepMegabyte && failed < 3; limit += step)
  {
    const ZentuTest::SEndedRun run = Run({}, limit);
    const std::string at = "at " + std::to_string(limit / kSweepMegabyte) + " MB: ";
    ZentuTest::ExpectEndedCleanly(at, run, {ZentuTest::ModulePath(), WAVELORN_HOST_PROGRAM, m_run->Path().string()});
    if (::testing::Test::HasFailure())
      ++failed;
  }
}

// A file of one of the renderer's libraries first on the loader's path, made from the host
// program's own ELF header, and what it does to the views under a limit (0: none).
struct SPathLibrary
{
  const char* name;
  const char* file;
  std::string (*content)(std::string elf);
  std::size_t limitMegabytes;
  const char* blank; // the loader's words after the file's path; none: the views draw
};

std::string OtherWordSize(std::string elf)
{
  elf[EI_CLASS] = elf[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
  return elf;
}

// A library that cannot be loaded needs no room for the renderer: the run is done with the views
// blank in a limit the person's default skin runs in, far below what the renderer takes. One the
// loader passes over (of another word size) leaves it to find the installed renderer, which draws.
TEST_F(GlViewTest, AnUnloadableLibraryNeedsNoRoomAndOneOfAnotherWordSizeIsPassedOver)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limit leaves";
  const SPathLibrary libraries[] = {
      {"empty renderer", "libOSMesa.so.8", [](std::string) { return std::string(); }, 150, ": file too short"},
      {"empty GLU", "libGLU.so.1", [](std::string) { return std::string(); }, 150, ": file too short"},
      {"renderer of another word size", "libOSMesa.so.8", OtherWordSize, 0, nullptr},
  };
  std::string elf(sizeof(Elf64_Ehdr), '\0');
  std::ifstream(WAVELORN_HOST_PROGRAM, std::ios::binary).read(&elf[0], std::streamsize(elf.size()));
  for (const SPathLibrary& library : libraries)
  {
    SCOPED_TRACE(library.name);
    ZentuTest::CTempFolder folder("wavelorn-gl-libraries-");
    ZentuTest::WriteFile(folder.Path() / library.file, library.content(elf));
    const ZentuTest::SEndedRun run =
        Run({"LD_LIBRARY_PATH=" + folder.Path().string()}, library.limitMegabytes * kSweepMegabyte);
    EXPECT_EQ(run.code, kExitOK) << run.err;
    EXPECT_TRUE(run.kept.empty()) << "not written: " << ZentuTest::Names(run.kept);
    if (run.code != kExitOK)
      continue;
    if (library.blank == nullptr)
    {
      EXPECT_EQ(run.err.find("3-D views"), std::string::npos) << run.err;
      EXPECT_GT(Lit(), 40) << "the views drew nothing";
      continue;
    }
    EXPECT_EQ(Count(run.err, kBlank), 1u) << run.err;
    EXPECT_NE(run.err.find(kBlank + (folder.Path() / library.file).string() + library.blank), std::string::npos)
        << run.err;
    EXPECT_EQ(Lit(), 0) << "the views drew without their renderer";
  }
}

// The renderer's room is for the threads it is given: with one, a limit well below what it takes
// with one for each processor is enough to draw.
TEST_F(GlViewTest, ARendererOfOneThreadDrawsInTheRoomOfOne)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limit leaves";
  const ZentuTest::SEndedRun run = Run({"LP_NUM_THREADS=1"}, 1200 * kSweepMegabyte);
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_GT(Lit(), 40) << "the views drew nothing";
}

} // namespace
