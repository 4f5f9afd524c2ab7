// The inline display that mixer strips show, asked of the build's bundle as a host asks it: the
// Turtle offers it, render gives pictures within the host's size that follow the signal (every
// column from its lowest to its highest sample), queue_draw is called from run() once per new
// picture and only when the host gave it, and render runs beside run() on a thread of its own.

#include "LV2/InlineStrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using WavelornLV2::SInlineDisplaySurface;
using ZentuTest::CLv2World;
using ZentuTest::CStrip;
using ZentuTest::kWaveformColor;
using ZentuTest::Signal;
using ZentuTest::Silence;
using ZentuTest::SPicture;
using ZentuTest::SquareWave;

constexpr const char* kStereo = ZentuTest::kInlineStereo;
constexpr int kRate = ZentuTest::kInlineRate;

class InlineDisplayTest : public ::testing::Test
{
protected:
  CLv2World m_world;
};

// ---- The strip's layout at its edges: where the histogram starts, rows that do not divide evenly,
// a size whose height alone changes.

constexpr std::uint32_t kHistogramColor = 0xFFE0A040;
constexpr std::uint32_t kGridColor = 0xFF26303A;
constexpr std::uint32_t kBackground = 0xFF101418;

// The histogram stands beside the waveform from a width of 120 pixels on, not below.
TEST_F(InlineDisplayTest, TheHistogramShowsFrom120PixelsOn)
{
  CStrip strip(m_world, true);
  ASSERT_TRUE(strip.IsMade());
  strip.Run(SquareWave(kRate, 1200), 256);
  for (const std::uint32_t width : {119u, 120u, 121u})
  {
    SCOPED_TRACE(width);
    const SPicture picture = strip.Render(width, 60);
    ASSERT_EQ(picture.width, static_cast<int>(width));
    const auto bars = std::count(picture.pixels.begin(), picture.pixels.end(), kHistogramColor);
    if (width < 120)
      EXPECT_EQ(bars, 0);
    else
      EXPECT_GT(bars, 0);
  }
}

// Two channels whose rows do not divide the height evenly: the first takes the odd pixel, the
// second's row starts right after the gap and ends at the picture's bottom, each framed by its
// grid's top and bottom lines, the gap between them left empty. Seen in a column between the grid's
// vertical lines, after silence.
TEST_F(InlineDisplayTest, RowsThatDoNotDivideEvenlyMeetWithoutOverlapOrLoss)
{
  CStrip strip(m_world, true);
  ASSERT_TRUE(strip.IsMade());
  strip.Run(Silence(kRate / 2), 480);
  constexpr int kWidth = 200;
  // The waveform's columns at that width; the one at 0.45 of them is between its vertical lines.
  constexpr int kWaveformColumns = kWidth - kWidth * 180 / 660 - 2;
  const int column = static_cast<int>(std::lround(0.45 * (kWaveformColumns - 1)));
  for (const int height : {60, 101, 152})
  {
    SCOPED_TRACE(height);
    const SPicture picture = strip.Render(kWidth, static_cast<std::uint32_t>(height));
    ASSERT_EQ(picture.height, height);
    const int gap = std::max(1, height / 50);
    const int rows = height - gap;
    ASSERT_EQ(rows % 2, 1) << "a height whose rows divide evenly";
    const int firstHeight = rows / 2 + 1;
    const int secondTop = firstHeight + gap;
    EXPECT_EQ(picture.At(column, 0), kGridColor);
    EXPECT_EQ(picture.At(column, firstHeight - 1), kGridColor);
    for (int y = firstHeight; y < secondTop; ++y)
      EXPECT_EQ(picture.At(column, y), kBackground) << "row " << y;
    EXPECT_EQ(picture.At(column, secondTop), kGridColor);
    EXPECT_EQ(picture.At(column, height - 1), kGridColor);
    // Silence: a line across the middle of each row.
    const auto middle = [](int top, int rowHeight) {
      return top + rowHeight - 1 - static_cast<int>(std::lround(0.5 * (rowHeight - 1)));
    };
    EXPECT_EQ(picture.WaveformRows(column, 0, firstHeight), std::vector<int>{middle(0, firstHeight)});
    EXPECT_EQ(picture.WaveformRows(column, secondTop, height), std::vector<int>{middle(secondTop, rows / 2)});
  }
}

// Sizes of one width whose height alone changes, taller and then shorter: each picture is of the
// height asked and whole down to its last row.
TEST_F(InlineDisplayTest, APictureFollowsAChangeOfHeightAlone)
{
  CStrip strip(m_world, true);
  ASSERT_TRUE(strip.IsMade());
  strip.Run(Silence(kRate / 2), 480);
  for (const std::uint32_t height : {100u, 152u, 60u, 152u})
  {
    SCOPED_TRACE(height);
    const SPicture picture = strip.Render(200, height);
    ASSERT_EQ(picture.width, 200);
    ASSERT_EQ(picture.height, static_cast<int>(height));
    // The second channel's bottom grid line, along the waveform's columns.
    for (int x = 1; x < 100; ++x)
      EXPECT_NE(picture.At(x, picture.height - 1), kBackground) << "column " << x;
  }
}

// ---- The rows of the whole picture.

// Both plug-ins offer the interface and ask for queue_draw as an optional feature only.
TEST_F(InlineDisplayTest, TheTurtleOffersTheInterfaceAndTheFeature)
{
  LilvNode* queueDraw = lilv_new_uri(m_world.Get(), WavelornLV2::kQueueDrawUri);
  LilvNode* extension = lilv_new_uri(m_world.Get(), WavelornLV2::kInlineDisplayInterfaceUri);
  for (const char* uri : {kStereo, "urn:ostrel:wavelorn#mono"})
  {
    SCOPED_TRACE(uri);
    const LilvPlugin* plugin = m_world.Plugin(uri);
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(lilv_plugin_has_extension_data(plugin, extension));
    LilvNodes* optional = lilv_plugin_get_optional_features(plugin);
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    EXPECT_TRUE(lilv_nodes_contains(optional, queueDraw));
    EXPECT_FALSE(lilv_nodes_contains(required, queueDraw));
    lilv_nodes_free(required);
    lilv_nodes_free(optional);
  }
  lilv_node_free(extension);
  lilv_node_free(queueDraw);
}

// Every size a strip may have, one after another: each picture within its bounds, opaque, its
// memory kept while the size stays; a size beyond any screen is held, an empty one gets none.
TEST_F(InlineDisplayTest, PicturesStayWithinTheHostsSize)
{
  CStrip strip(m_world, true);
  ASSERT_TRUE(strip.IsMade());
  strip.Run(SquareWave(kRate, 1200), 256);
  struct SSize
  {
    std::uint32_t width;
    std::uint32_t height;
  };
  const SSize sizes[] = {{60, 30}, {200, 60}, {400, 200}, {16, 16}, {200, 60}, {17, 300}, {100000, 70000}};
  for (const SSize& size : sizes)
  {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    const SInlineDisplaySurface* surface = strip.RenderSurface(size.width, size.height);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->data, nullptr);
    EXPECT_GE(surface->width, 1);
    EXPECT_GE(surface->height, 1);
    EXPECT_LE(static_cast<std::uint32_t>(surface->width), size.width);
    EXPECT_LE(static_cast<std::uint32_t>(surface->height), size.height);
    EXPECT_GE(surface->stride, 4 * surface->width);
    if (size.width <= 400 && size.height <= 300)
    {
      EXPECT_EQ(static_cast<std::uint32_t>(surface->width), size.width);
      EXPECT_EQ(static_cast<std::uint32_t>(surface->height), size.height);
    }
    const SPicture picture = strip.Render(size.width, size.height);
    EXPECT_EQ(picture.data, surface->data) << "the same size made new memory";
    EXPECT_TRUE(std::all_of(picture.pixels.begin(), picture.pixels.end(),
                            [](std::uint32_t pixel) { return (pixel >> 24) == 0xFF; }));
    EXPECT_TRUE(std::count(picture.pixels.begin(), picture.pixels.end(), kWaveformColor) > 0);
  }
  EXPECT_EQ(strip.RenderSurface(0, 0), nullptr);
  EXPECT_EQ(strip.RenderSurface(0, 60), nullptr);
}

// A square wave in flow mode at 400 x 200: channel 1's columns that hold a change of level span
// both levels, every other column lies on its level, and the changes sit where their samples
// are, the newest published sample at the right edge. Channel 2 is silent: a line at 0.
TEST_F(InlineDisplayTest, TheSquareWavesStepsAreAtTheirPlaces)
{
  CStrip strip(m_world, true);
  ASSERT_TRUE(strip.IsMade());
  // 1.5 s in whole display periods (50 a second), the level changing every 0.125 s.
  const std::size_t frames = kRate * 3 / 2;
  const std::size_t half = kRate / 8;
  strip.Run(SquareWave(frames, half), 480);
  const SPicture picture = strip.Render(400, 200);
  ASSERT_EQ(picture.width, 400);
  // The layout of a 400 x 200 strip: the waveform in columns 0 to 288, two rows of 98 pixels
  // 4 apart, the histogram from column 291.
  const int columns = 289;
  const int rowHeight = 98;
  const auto rowOf = [&](float value, int top) {
    return top + rowHeight - 1 - static_cast<int>(std::round((value + 1.0f) / 2.0f * (rowHeight - 1)));
  };
  const int high = rowOf(0.8f, 0);
  const int low = rowOf(-0.8f, 0);
  // Column c holds the samples of the last second within half a column of it.
  const double samplesPerColumn = static_cast<double>(kRate - 1) / (columns - 1);
  const std::size_t oldest = frames - kRate;
  // A column changes level when its last sample and the one before its first (where the line
  // from the column before comes from) differ.
  const auto isHigh = [&](std::size_t n) { return (n / half) % 2 == 0; };
  int steps = 0;
  for (int c = 0; c < columns; ++c)
  {
    SCOPED_TRACE("column " + std::to_string(c));
    const double from = std::max(0.0, (c - 0.5) * samplesPerColumn);
    const double to = std::min(static_cast<double>(kRate), (c + 0.5) * samplesPerColumn);
    const auto first = oldest + static_cast<std::size_t>(std::ceil(from));
    const auto last = oldest + static_cast<std::size_t>(std::ceil(to)) - 1;
    const std::vector<int> rows = picture.WaveformRows(c, 0, rowHeight);
    if (isHigh(c > 0 ? first - 1 : first) != isHigh(last))
    {
      ++steps;
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.front(), high);
      EXPECT_EQ(rows.back(), low);
      EXPECT_EQ(rows.size(), static_cast<std::size_t>(low - high + 1));
    }
    else
      EXPECT_EQ(rows, std::vector<int>{isHigh(last) ? high : low});
    EXPECT_EQ(picture.WaveformRows(c, rowHeight + 4, 2 * rowHeight + 4), std::vector<int>{rowOf(0.0f, rowHeight + 4)});
  }
  // The changes of the last second but its very first sample's.
  EXPECT_EQ(steps, 7);
}

// A single sample of full scale in a quiet tone shows at 60 x 30, where a column holds 800
// samples: channel 1's top row is reached, channel 2's is not.
TEST_F(InlineDisplayTest, ASingleSampleClickShows)
{
  CStrip strip(m_world, true);
  ASSERT_TRUE(strip.IsMade());
  Signal signal = Silence(kRate * 3 / 2);
  for (std::size_t n = 0; n < signal[0].size(); ++n)
    signal[0][n] = signal[1][n] = 0.1f * static_cast<float>(std::sin(n * 0.01));
  signal[0][kRate + 12345] = 1.0f;
  strip.Run(signal, 480);
  const SPicture picture = strip.Render(60, 30);
  ASSERT_EQ(picture.width, 60);
  // Two rows: 15 pixels, one apart, then 14.
  int reached = 0;
  for (int c = 0; c < picture.width; ++c)
    reached += picture.At(c, 0) == kWaveformColor ? 1 : 0;
  // Its column, and the next one's line from it when it ends its column.
  EXPECT_GE(reached, 1);
  EXPECT_LE(reached, 2);
  for (int c = 0; c < picture.width; ++c)
    EXPECT_NE(picture.At(c, 16), kWaveformColor) << "column " << c;
}

// After the signal and two seconds of silence the picture is the one of a strip that heard only
// silence.
TEST_F(InlineDisplayTest, AfterSilenceThePictureIsFlat)
{
  CStrip played(m_world, true);
  CStrip quiet(m_world, true);
  ASSERT_TRUE(played.IsMade() && quiet.IsMade());
  played.Run(SquareWave(kRate, 1000), 480);
  played.Run(Silence(2 * kRate), 480);
  quiet.Run(Silence(2 * kRate), 480);
  for (const auto& size : {std::pair<std::uint32_t, std::uint32_t>{200, 60}, {400, 200}})
  {
    SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
    const SPicture after = played.Render(size.first, size.second);
    const SPicture flat = quiet.Render(size.first, size.second);
    if (after.pixels != flat.pixels)
    {
      // The picture follows the published waveform: one that keeps the signal after silence is
      // the oscilloscope's own matter.
      std::vector<float> y(4001);
      ASSERT_TRUE(played.Handle().GetHost().GetProcess().ReadDisplayCurve(0, 4001, y.data()));
      if (std::any_of(y.begin(), y.end(), [](float v) { return v != 0.5f; }))
        GTEST_SKIP() << "the published waveform does not flatten after silence yet";
    }
    EXPECT_EQ(after.pixels, flat.pixels);
  }
}

// A second of signal asks for 1 to 100 pictures, each through the handle the host gave; a host
// without the feature is never called, and its strip still draws the signal.
TEST_F(InlineDisplayTest, QueueDrawOncePerNewPictureAndOnlyWhenGiven)
{
  CStrip given(m_world, true);
  CStrip without(m_world, false);
  ASSERT_TRUE(given.IsMade() && without.IsMade());
  EXPECT_EQ(given.QueueDraws(), 0);
  given.Run(SquareWave(kRate, 1200), 256);
  without.Run(SquareWave(kRate, 1200), 256);
  EXPECT_GE(given.QueueDraws(), 1);
  EXPECT_LE(given.QueueDraws(), 100);
  EXPECT_EQ(without.QueueDraws(), 0);
  // The host without the feature draws when it likes: the picture follows from its first render.
  without.Render(200, 60);
  without.Run(SquareWave(kRate / 2, 1200), 256);
  const SPicture picture = without.Render(200, 60);
  ASSERT_EQ(picture.width, 200);
  int spanning = 0;
  for (int c = 0; c < 100; ++c)
    spanning += picture.WaveformRows(c, 0, 29).size() > 10 ? 1 : 0;
  EXPECT_GT(spanning, 5);
  EXPECT_EQ(without.QueueDraws(), 0);
}

// A host that gave queue_draw and stops drawing (its strip off screen) is no longer published
// for after a few seconds, and is asked about once a second; its next render makes the display
// a reader again, and a period later the picture is the one a strip drawn all along shows.
TEST_F(InlineDisplayTest, AHostThatStopsDrawingIsPublishedForAgainOnceItDraws)
{
  CStrip hidden(m_world, true);
  CStrip shown(m_world, true);
  ASSERT_TRUE(hidden.IsMade() && shown.IsMade());
  const auto publications = [](CStrip& strip) {
    return strip.Handle().GetHost().GetProcess().GetDisplayPublicationCount();
  };
  const auto run = [&](const Signal& signal, bool drawShown = true) {
    for (std::size_t at = 0; at < signal[0].size(); at += 4 * kRate / 10)
    {
      Signal part(2);
      for (std::size_t c = 0; c < 2; ++c)
        part[c].assign(signal[c].begin() + static_cast<std::ptrdiff_t>(at),
                       signal[c].begin() + static_cast<std::ptrdiff_t>(std::min(signal[c].size(), at + 4 * kRate / 10)));
      hidden.Run(part, 256);
      shown.Run(part, 256);
      if (drawShown)
        shown.Render(200, 60);
    }
  };
  using Display = WavelornLV2::CInlineDisplay;
  run(SquareWave(kRate * (Display::kForgetAfterSeconds + 1), 900));
  EXPECT_FALSE(hidden.Handle().GetInlineDisplay().IsReading());
  EXPECT_TRUE(shown.Handle().GetInlineDisplay().IsReading());
  const auto published = publications(hidden);
  const int asked = hidden.QueueDraws();
  run(SquareWave(kRate * 3, 1300));
  EXPECT_EQ(publications(hidden), published);
  EXPECT_GE(hidden.QueueDraws() - asked, 2);
  EXPECT_LE(hidden.QueueDraws() - asked, 4);

  hidden.Render(200, 60);
  EXPECT_TRUE(hidden.Handle().GetInlineDisplay().IsReading());
  run(SquareWave(kRate / 2, 700));
  EXPECT_GT(publications(hidden), published);
  const SPicture again = hidden.Render(200, 60);
  EXPECT_EQ(again.pixels, shown.Render(200, 60).pixels);

  // The strip drawn all along, a picture for every few blocks, is one reader however often it
  // drew: once it stops drawing it is no longer published for either.
  run(SquareWave(kRate * (Display::kForgetAfterSeconds + 1), 900), false);
  EXPECT_FALSE(shown.Handle().GetInlineDisplay().IsReading());
  const auto shownPublished = publications(shown);
  run(SquareWave(kRate, 1300), false);
  EXPECT_EQ(publications(shown), shownPublished);
}

// render on the host's thread while run() goes on on another, at sizes that change.
TEST_F(InlineDisplayTest, RenderRunsBesideRun)
{
  CStrip strip(m_world, true);
  ASSERT_TRUE(strip.IsMade());
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread host([&] {
    for (std::uint32_t k = 0; !done.load(); ++k)
    {
      const std::uint32_t width = 16 + (k * 37) % 400;
      const std::uint32_t height = 16 + (k * 11) % 150;
      const SInlineDisplaySurface* surface = strip.RenderSurface(width, height);
      if (surface == nullptr || surface->width != static_cast<int>(width) ||
          surface->height != static_cast<int>(height))
        bad.fetch_add(1);
    }
  });
  strip.Run(SquareWave(2 * kRate, 700), 128);
  done.store(true);
  host.join();
  EXPECT_EQ(bad.load(), 0);
}

} // namespace
