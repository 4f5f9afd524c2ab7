// The editor's words on machines with other fonts than this one's, seen through --snapshot under
// font configurations of the test's own.

#include "HostFixture.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "SnapshotPixels.h"

#include "Support/PrivateFontConfig.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;

// Areas of the factory skin's editor that hold only words on its background: the title, and the
// value axes' numbers left of the scopes.
struct SArea
{
  const char* what;
  unsigned left, top, right, bottom;
};
const SArea kWordAreas[] = {{"the title", 0, 0, 300, 40}, {"the value axes", 0, 40, 72, 400}};

// The pixels of each area that stand out from the background (the top-left pixel's colour);
// empty when the snapshot cannot be read.
std::vector<int> Ink(const std::string& path)
{
  const ZentuTest::SRgbImage image = ZentuTest::ReadRgb(path);
  if (image.pixels.empty())
    return {};
  const unsigned char* const background = image.At(0, 0);
  std::vector<int> ink;
  for (const SArea& area : kWordAreas)
  {
    int count = 0;
    for (unsigned y = area.top; y < area.bottom && y < image.height; ++y)
      for (unsigned x = area.left; x < area.right && x < image.width; ++x)
      {
        const unsigned char* p = image.At(x, y);
        count += std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]) > 60;
      }
    ink.push_back(count);
  }
  return ink;
}

// How often the text occurs in the whole.
int Occurrences(const std::string& whole, const std::string& text)
{
  int count = 0;
  for (std::size_t at = whole.find(text); at != std::string::npos; at = whole.find(text, at + text.size()))
    ++count;
  return count;
}

// Whatever fonts a machine has, the editor shows its words: the skin's face, else "DejaVu Sans",
// else fontconfig's nearest scalable font. A machine whose fonts have no Latin letter shows boxes
// for them (the Droid fallback) or nothing (a symbol font whose missing glyph is empty; its digits
// still show on the axes), a machine with no scalable font shows no text at all; either says so
// once, as the host's note, which --quiet leaves out.
TEST(EditorFontsTest, TheEditorsWordsShowWithWhateverFontsTheMachineHas)
{
  ZentuTest::CTempFolder folder("wavelorn-fonts-");
  const std::filesystem::path noFonts = folder.Path() / "no-fonts";
  std::filesystem::create_directory(noFonts);
  const std::string dejaVu = "/usr/share/fonts/truetype/dejavu";
  const std::filesystem::path symbolFont = "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1";
  ASSERT_TRUE(std::filesystem::exists(symbolFont))
      << symbolFont << " is missing (fonts-urw-base35, which scripts/install-deps installs with imagemagick)";
  const std::filesystem::path symbols = folder.Path() / "symbols";
  std::filesystem::create_directory(symbols);
  std::filesystem::copy_file(symbolFont, symbols / symbolFont.filename());
  const std::string noScalableFont = "no scalable font was found on this machine: text is not drawn.";
  const std::string noLatinLetters =
      "no font on this machine has Latin letters: text in them is drawn as boxes, or not at all.";
  struct Case
  {
    const char* what;
    std::vector<std::string> folders; // none: the machine's fonts
    std::vector<std::string> rejected;
    bool title; // ink in the title, else none
    bool axes;  // ink on the value axes, else none
    const std::string* told;
    bool quiet; // run with --quiet
  };
  const Case cases[] = {
      {"the machine's fonts", {}, {}, true, true, nullptr, false},
      {"only the Droid fallback", {ZentuTest::kDroidFontFolder}, {}, true, true, &noLatinLetters, false},
      {"only the Droid fallback, --quiet", {ZentuTest::kDroidFontFolder}, {}, true, true, nullptr, true},
      {"DejaVu fonts but DejaVu Sans", {dejaVu}, {"DejaVu Sans"}, true, true, nullptr, false},
      {"only a symbol font", {symbols.string()}, {}, false, true, &noLatinLetters, false},
      {"no font", {noFonts.string()}, {}, false, false, &noScalableFont, false},
      {"no font, --quiet", {noFonts.string()}, {}, false, false, nullptr, true},
  };
  for (const Case& c : cases)
  {
    for (const std::string& fonts : c.folders)
      ASSERT_TRUE(std::filesystem::is_directory(fonts)) << fonts << " is missing (scripts/install-deps installs it)";
    const ZentuTest::CPrivateFontConfig fonts =
        c.folders.empty() ? ZentuTest::CPrivateFontConfig() : ZentuTest::CPrivateFontConfig(c.folders, c.rejected);
    const std::string snapshot = (folder.Path() / "editor.png").string();
    std::filesystem::remove(snapshot);
    std::vector<std::string> arguments = {"-m", ZentuTest::ModulePath(), "-o", (folder.Path() / "o.wav").string(),
                                          "--snapshot", snapshot};
    if (c.quiet)
      arguments.push_back("-q");
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, arguments, {fonts.Variable()},
                                    (folder.Path() / "out").string(), (folder.Path() / "err").string());
    ASSERT_TRUE(program.IsStarted());
    ASSERT_EQ(program.Wait(), kExitOK) << c.what << ": " << program.Err();
    const std::vector<int> ink = Ink(snapshot);
    ASSERT_EQ(ink.size(), std::size(kWordAreas)) << c.what << ": no snapshot";
    for (std::size_t n = 0; n < ink.size(); ++n)
      if (n == 0 ? c.title : c.axes)
        EXPECT_GT(ink[n], 40) << c.what << ": no words in " << kWordAreas[n].what;
      else
        EXPECT_EQ(ink[n], 0) << c.what << ": " << kWordAreas[n].what;
    // Said once, in the host's voice: never without its name.
    for (const std::string* told : {&noScalableFont, &noLatinLetters})
    {
      const int times = told == c.told ? 1 : 0;
      EXPECT_EQ(Occurrences(program.Err(), "wavelorn-host: note: " + *told), times) << c.what << ": " << program.Err();
      EXPECT_EQ(Occurrences(program.Err(), *told), times) << c.what << ": " << program.Err();
    }
  }
}

// The words of a snapshot made under the font configuration, one row of pixels after another;
// empty when no snapshot was made.
std::vector<unsigned char> WordPixels(const ZentuTest::CTempFolder& folder, const ZentuTest::CPrivateFontConfig& fonts)
{
  const std::string snapshot = (folder.Path() / "editor.png").string();
  std::filesystem::remove(snapshot);
  ZentuTest::CHostProgram program(
      WAVELORN_HOST_PROGRAM,
      {"-q", "-m", ZentuTest::ModulePath(), "-o", (folder.Path() / "o.wav").string(), "--snapshot", snapshot},
      {fonts.Variable()}, (folder.Path() / "out").string(), (folder.Path() / "err").string());
  if (!program.IsStarted() || program.Wait() != kExitOK)
    return {};
  const ZentuTest::SRgbImage image = ZentuTest::ReadRgb(snapshot);
  std::vector<unsigned char> pixels;
  for (const SArea& area : kWordAreas)
    for (unsigned y = area.top; y < area.bottom && y < image.height; ++y)
      for (unsigned x = area.left; x < area.right && x < image.width; ++x)
        pixels.insert(pixels.end(), image.At(x, y), image.At(x, y) + 3);
  return pixels;
}

// Without fontconfig's rules a pi font can come first in fontconfig's order: URW's Dingbats maps
// the Latin code points to its own glyphs, and fontconfig lists it for English. The editor takes
// the next font, whose letters are letters, and draws what it draws with that font alone.
TEST(EditorFontsTest, APiFontFirstInFontconfigsOrderGivesWayToAFontOfLetters)
{
  const std::filesystem::path urw = "/usr/share/fonts/opentype/urw-base35";
  const std::filesystem::path pi = urw / "D050000L.otf";
  const std::filesystem::path letters = urw / "NimbusSans-Regular.otf";
  for (const std::filesystem::path& font : {pi, letters})
    ASSERT_TRUE(std::filesystem::exists(font))
        << font << " is missing (fonts-urw-base35, which scripts/install-deps installs with imagemagick)";
  ZentuTest::CTempFolder folder("wavelorn-fonts-");
  const std::filesystem::path both = folder.Path() / "both";
  const std::filesystem::path alone = folder.Path() / "alone";
  for (const std::filesystem::path& fonts : {both, alone})
  {
    std::filesystem::create_directory(fonts);
    std::filesystem::copy_file(letters, fonts / letters.filename());
  }
  std::filesystem::copy_file(pi, both / pi.filename());
  const std::vector<unsigned char> withPi = WordPixels(folder, ZentuTest::CPrivateFontConfig({both.string()}));
  const std::vector<unsigned char> withoutPi = WordPixels(folder, ZentuTest::CPrivateFontConfig({alone.string()}));
  ASSERT_FALSE(withoutPi.empty()) << "no snapshot with the letters' font alone";
  EXPECT_TRUE(withPi == withoutPi) << "the editor's words are not drawn in the font of letters";
}

} // namespace
