// The editor's fonts where a font file is larger than the room the process has: FreeType and
// fontconfig map a font file whole, and short of the room they tell it as no font at all. Seen
// through --snapshot under an address-space limit (prlimit --as) with a font configuration of
// the test's own, whose only font is padded past the limit (a sparse file: it takes no disk).

#include "HostFixture.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "MemorySweep.h"

#include "Support/PrivateFontConfig.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using namespace WavelornHost;
using ZentuTest::kSweepMegabyte;

// Room enough for a run with its editor and every font it needs (it needs less than a third).
constexpr std::size_t kLimit = 1024 * kSweepMegabyte;
constexpr std::uintmax_t kPaddedFontSize = std::uintmax_t(2) * 1024 * kSweepMegabyte;
const char* const kOutputs[] = {"o.wav", "p.png"};

// A font that cannot be read for want of room is memory short, never "no scalable font on this
// machine", whether fontconfig knows it from its cache or is to scan it first; a scan left
// undone leaves no cache that lacks the font.
TEST(FontRoomTest, AFontLargerThanTheRoomLeftIsMemoryShortAndStaysListed)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limit leaves";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  const std::filesystem::path dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  ASSERT_TRUE(std::filesystem::exists(dejaVu)) << dejaVu << " is missing (scripts/install-deps installs it)";
  for (const bool cached : {true, false})
  {
    const char* const what = cached ? "a cached font" : "a font to scan";
    ZentuTest::CTempFolder folder("wavelorn-font-room-");
    const std::filesystem::path fonts = folder.Path() / "fonts";
    std::filesystem::create_directory(fonts);
    std::filesystem::copy_file(dejaVu, fonts / "padded.ttf");
    std::filesystem::resize_file(fonts / "padded.ttf", kPaddedFontSize);
    const ZentuTest::CPrivateFontConfig config({fonts.string()});
    if (cached)
    {
      ASSERT_EQ(ZentuTest::ListedFonts(config.File()), 1) << "fontconfig does not take the padded font";
    }
    ZentuTest::WriteOldOutputs(folder.Path(), kOutputs);
    const auto file = [&](const char* name) { return (folder.Path() / name).string(); };
    ZentuTest::CHostProgram program(
        "/usr/bin/prlimit",
        ZentuTest::LimitedWords(kLimit, WAVELORN_HOST_PROGRAM,
                                {"-q", "-m", ZentuTest::ModulePath(), "-o", file("o.wav"), "--snapshot", file("p.png")}),
        {"MALLOC_ARENA_MAX=1", config.Variable()}, file("out"), file("err"), folder.Path().string());
    const ZentuTest::SEndedRun run = ZentuTest::WaitForEnd(program, folder.Path(), kOutputs, file("err"));
    EXPECT_EQ(run.code, kExitModule) << what << ": " << run.err;
    EXPECT_TRUE(ZentuTest::SaysMemory(run.err, {ZentuTest::ModulePath(), WAVELORN_HOST_PROGRAM, folder.Path().string()}))
        << what << ": " << run.err;
    EXPECT_EQ(run.err.find("No scalable font"), std::string::npos) << what << ": " << run.err;
    EXPECT_TRUE(run.taken.empty()) << what << ": changed " << ZentuTest::Names(run.taken);
    // Without a limit the font is there, from whatever cache the run left.
    EXPECT_EQ(ZentuTest::ListedFonts(config.File()), 1) << what << ": the run left a font cache without the font";
  }
}

} // namespace
