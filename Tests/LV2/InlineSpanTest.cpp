// The mixer strip's picture shows what the editor shows: the time span kept in the instance's
// state (restored as a session restores it, the editor never opened), anchored at the newest
// sample, the whole second for a state that holds none; and each row named L and R, or M and S.

#include "LV2/InlineStrip.h"
#include "Support/TimeSpanState.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using ZentuTest::CLv2World;
using ZentuTest::CStrip;
using ZentuTest::Signal;
using ZentuTest::SPicture;

constexpr std::uint32_t kTextColor = 0xFFB8C4D0;

// The instance's state through its own save and restore, as a host's session keeps it.
struct SSession
{
  std::string bytes;
  std::uint32_t type = 0;

  void Save(CStrip& strip)
  {
    const LV2_State_Store_Function store = [](LV2_State_Handle handle, std::uint32_t, const void* value,
                                              std::size_t size, std::uint32_t type, std::uint32_t) {
      auto* self = static_cast<SSession*>(handle);
      self->bytes.assign(static_cast<const char*>(value), size);
      self->type = type;
      return LV2_STATE_SUCCESS;
    };
    ASSERT_EQ(strip.Handle().Save(store, this), LV2_STATE_SUCCESS);
  }
  LV2_State_Status Restore(CStrip& strip, const std::string& restored)
  {
    m_restored = restored;
    const LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle handle, std::uint32_t, std::size_t* size,
                                                    std::uint32_t* type, std::uint32_t* flags) -> const void* {
      auto* self = static_cast<SSession*>(handle);
      *size = self->m_restored.size();
      *type = self->type;
      *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
      return self->m_restored.data();
    };
    return strip.Handle().Restore(retrieve, this);
  }
  // A host's preset: port values only, nothing under the instance's key.
  static LV2_State_Status RestorePreset(CStrip& strip)
  {
    const LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle, std::uint32_t, std::size_t*, std::uint32_t*,
                                                    std::uint32_t*) -> const void* { return nullptr; };
    return strip.Handle().Restore(retrieve, nullptr);
  }

private:
  std::string m_restored;
};

// The longest stretch of columns in the first row's waveform area that show one level of the
// square wave only (its high or its low, not a step between them).
int LongestLevel(const SPicture& picture, int waveformWidth)
{
  const int rowHeight = picture.height / 2;
  int longest = 0;
  int run = 0;
  int previous = 0;
  for (int x = 0; x < waveformWidth; ++x)
  {
    const std::vector<int> rows = picture.WaveformRows(x, 0, rowHeight);
    int level = 0;
    if (!rows.empty() && rows.back() - rows.front() <= 2)
      level = rows.front() < rowHeight / 2 ? 1 : -1;
    run = level != 0 && level == previous ? run + 1 : (level != 0 ? 1 : 0);
    previous = level;
    longest = std::max(longest, run);
  }
  return longest;
}

// A ramp over the last second of frames, from -0.8 at its oldest sample up to +0.8 at the newest,
// -0.8 before it, on channel 1; channel 2 silent.
Signal Ramp(std::size_t frames, std::size_t rate)
{
  Signal signal = ZentuTest::Silence(frames);
  for (std::size_t n = 0; n < frames; ++n)
  {
    const double age = n + rate < frames ? 1.0 : static_cast<double>(frames - 1 - n) / static_cast<double>(rate - 1);
    signal[0][n] = static_cast<float>(0.8 - 1.6 * age);
  }
  return signal;
}

// The patch of the row's name in its top left corner: the 5 x 7 letter and a pixel around it.
constexpr int kNameColumns = 7;
constexpr int kNameRows = 9;

// The columns of the first row whose line misses the ramp's level at the column's time, for the
// span the second halved halvings times: the newest 1 / 2^halvings of the second over the
// waveform's columns, the newest sample at the right edge.
int MissedColumns(const SPicture& picture, int halvings)
{
  const int histogram = picture.width >= 120 ? picture.width * 180 / 660 : 0;
  const int columns = picture.width - histogram - (histogram > 0 ? 2 : 0);
  const int gap = std::max(1, picture.height / 50);
  const int rows = picture.height - gap;
  const int rowHeight = rows / 2 + rows % 2;
  const double zoom = std::ldexp(1.0, halvings);
  int missed = 0;
  for (int c = 0; c < columns; ++c)
  {
    const double position = static_cast<double>(c) / (columns - 1);
    const double age = (1.0 - position) / zoom;
    const double value = 0.8 - 1.6 * age;
    const int row = rowHeight - 1 - static_cast<int>(std::lround((value + 1.0) / 2.0 * (rowHeight - 1)));
    // The row's name hides the line in the corner it takes.
    if (c < kNameColumns && row < kNameRows)
      continue;
    const std::vector<int> drawn = picture.WaveformRows(c, 0, rowHeight);
    missed += drawn.empty() || row < drawn.front() - 1 || row > drawn.back() + 1 ? 1 : 0;
  }
  return missed;
}

// The state's spans as a saved state writes them back.
std::vector<std::string> SavedSpans(const std::string& bytes)
{
  std::vector<std::string> spans;
  const std::string name = "<name>time_span</name><value>";
  for (std::size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1))
  {
    const std::size_t from = at + name.size();
    spans.push_back(bytes.substr(from, bytes.find('<', from) - from));
  }
  return spans;
}

class InlineSpanTest : public ::testing::Test
{
protected:
  CLv2World m_world;
};

TEST_F(InlineSpanTest, ARestoredSpanShowsInTheStripAndAStateWithoutOneShowsTheSecond)
{
  CStrip strip(m_world, false);
  ASSERT_TRUE(strip.IsMade());
  // 50 Hz: a level lasts 480 samples, three columns of the second at this width and ninety of
  // its newest 32nd.
  constexpr std::uint32_t kWidth = 400;
  constexpr int kWaveformWidth = 289; // less the histogram and the gap
  // The first picture makes the display a reader of the curves.
  strip.Render(kWidth, 100);
  strip.Run(ZentuTest::SquareWave(ZentuTest::kInlineRate * 3 / 2, 480), 256);
  const int whole = LongestLevel(strip.Render(kWidth, 100), kWaveformWidth);
  EXPECT_LE(whole, 5);

  SSession session;
  session.Save(strip);
  const std::string zoomed = ZentuTest::WithTimeSpan(session.bytes, 5.0f);
  ASSERT_FALSE(zoomed.empty());
  ASSERT_EQ(session.Restore(strip, zoomed), LV2_STATE_SUCCESS);
  const int fine = LongestLevel(strip.Render(kWidth, 100), kWaveformWidth);
  EXPECT_GE(fine, 80);
  EXPECT_LE(fine, 95);

  // A state saved before the span was kept, as an older session holds it.
  ASSERT_EQ(session.Restore(strip, session.bytes), LV2_STATE_SUCCESS);
  EXPECT_EQ(LongestLevel(strip.Render(kWidth, 100), kWaveformWidth), whole);
}

// The 5 x 7 names in the rows' top left corners.
std::vector<std::string> Name(const SPicture& picture, int top)
{
  std::vector<std::string> rows;
  for (int y = 0; y < 7; ++y)
  {
    std::string row;
    for (int x = 0; x < 5; ++x)
      row += picture.At(1 + x, top + 1 + y) == kTextColor ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST_F(InlineSpanTest, RowsAreNamedByTheStereoMode)
{
  const std::vector<std::string> L = {"#....", "#....", "#....", "#....", "#....", "#....", "#####"};
  const std::vector<std::string> R = {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"};
  const std::vector<std::string> M = {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"};
  const std::vector<std::string> S = {".####", "#....", "#....", ".###.", "....#", "....#", "####."};
  CStrip strip(m_world, false);
  ASSERT_TRUE(strip.IsMade());
  const LilvPlugin* plugin = m_world.Plugin(ZentuTest::kInlineStereo);
  std::uint32_t stereoMode = UINT32_MAX;
  for (std::uint32_t p = 0; p < lilv_plugin_get_num_ports(plugin); ++p)
  {
    LilvNode* name = lilv_port_get_name(plugin, lilv_plugin_get_port_by_index(plugin, p));
    if (name != nullptr && std::strcmp(lilv_node_as_string(name), "Stereo Mode") == 0)
      stereoMode = p;
    lilv_node_free(name);
  }
  ASSERT_NE(stereoMode, UINT32_MAX);
  // Rows of 40 and 39 pixels: tall enough for a name.
  const Signal quiet = ZentuTest::Silence(4800);
  strip.Render(300, 80);
  strip.Run(quiet, 256);
  SPicture picture = strip.Render(300, 80);
  const int second = 41; // below the first row and the gap between them
  EXPECT_EQ(Name(picture, 0), L);
  EXPECT_EQ(Name(picture, second), R);
  strip.SetControl(stereoMode, 1.0f);
  strip.Run(quiet, 256);
  picture = strip.Render(300, 80);
  EXPECT_EQ(Name(picture, 0), M);
  EXPECT_EQ(Name(picture, second), S);
  // Rows too low for a name: none.
  picture = strip.Render(300, 50);
  EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), kTextColor), 0);
}

// Spans a session may hold, as the editor reads them (the nearest step, held within its steps,
// not a number as the whole second, the last of two), each at sizes a host gives in turn (a new
// size at the same span included): the strip's waveform is the newest stretch of the ramp that
// span shows, and the state saved back holds the step it showed. A host's preset keeps the span.
TEST_F(InlineSpanTest, TheStripShowsTheNewestStretchOfTheSpanAsTheEditorReadsIt)
{
  CStrip strip(m_world, false);
  ASSERT_TRUE(strip.IsMade());
  const std::size_t rate = ZentuTest::kInlineRate;
  strip.Render(400, 100);
  strip.Run(Ramp(rate * 3 / 2, rate), 480);
  SSession session;
  session.Save(strip);
  const struct
  {
    std::vector<float> stored;
    int halvings;
  } cases[] = {{{0.0f}, 0},   {{3.0f}, 3},      {{4.6f}, 5}, {{std::numeric_limits<float>::infinity()}, 0},
               {{15.0f}, 10}, {{2.0f, 8.0f}, 8}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    const std::string zoomed = ZentuTest::WithTimeSpans(session.bytes, c.stored);
    ASSERT_FALSE(zoomed.empty());
    ASSERT_EQ(session.Restore(strip, zoomed), LV2_STATE_SUCCESS);
    for (const auto& size : {std::pair<std::uint32_t, std::uint32_t>{400, 100}, {200, 60}, {400, 100}})
    {
      SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
      const SPicture picture = strip.Render(size.first, size.second);
      ASSERT_EQ(picture.width, static_cast<int>(size.first));
      EXPECT_EQ(MissedColumns(picture, c.halvings), 0);
    }
    SSession saved;
    saved.Save(strip);
    EXPECT_EQ(SavedSpans(saved.bytes), std::vector<std::string>{std::to_string(c.halvings)});
  }
  ASSERT_EQ(SSession::RestorePreset(strip), LV2_STATE_SUCCESS);
  EXPECT_EQ(MissedColumns(strip.Render(400, 100), 8), 0);
}

} // namespace
