#include "InlinePicture.h"

#include <algorithm>
#include <cmath>

namespace WavelornLV2 {

namespace {

// The factory skin's colours.
constexpr std::uint32_t kBackground = 0xFF101418;
constexpr std::uint32_t kGridColor = 0xFF26303A;
constexpr std::uint32_t kOriginColor = 0xFF46525E;
constexpr std::uint32_t kWaveformColor = 0xFF40E070;
constexpr std::uint32_t kHistogramColor = 0xFFE0A040;
constexpr std::uint32_t kTextColor = 0xFFB8C4D0;

// The rows' names, 5 x 7 pixels, a byte per row with the leftmost pixel in bit 4.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
struct SGlyph
{
  char name;
  std::uint8_t rows[kGlyphHeight];
};
constexpr SGlyph kGlyphs[] = {
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
};
// A row shows its name from this height on: the name and its margin take a third of it at most.
constexpr int kNameFrom = 3 * (kGlyphHeight + 2);

// The histogram beside the waveform from this width on, in the skin's proportions (180 of 650
// pixels, 10 apart).
constexpr int kHistogramFrom = 120;
constexpr int kHistogramShare = 180;
constexpr int kSkinGraphs = 660;

// Grid lines closer than this would blur the curve; the origin's line stays.
constexpr int kGridSpacing = 6;

// The histogram is read at a spacing that passes over no bin of one with up to this many.
constexpr int kFineSpans = 1024;

int HistogramWidth(int width)
{
  return width >= kHistogramFrom ? width * kHistogramShare / kSkinGraphs : 0;
}

int Gap(int histogramWidth)
{
  return histogramWidth > 0 ? 2 : 0;
}

// The pixel of a position over n pixels, held within them; NaN gives -1.
int PixelOf(float position, int n)
{
  if (!(position == position))
    return -1;
  const float pixel = std::round(std::clamp(position, 0.0f, 1.0f) * static_cast<float>(n - 1));
  return static_cast<int>(pixel);
}

} // namespace

bool CInlinePicture::Draw(const CEffectProcess& process, const std::vector<SChannel>& channels, int width, int height,
                          const SView& view)
{
  if (width <= 0 || height <= 0)
    return false;
  Resize(std::min(width, kMostSide), std::min(height, kMostSide));
  // NaN and anything out of range held within the editor's zooms.
  PlaceEdges(view.zoom >= 1.0f ? std::min(view.zoom, kMostZoom) : 1.0f);
  Fill(SArea{0, 0, m_width, m_height}, kBackground);
  const int count = std::max(1, static_cast<int>(channels.size()));
  const int histogramWidth = HistogramWidth(m_width);
  const int waveformWidth = m_width - histogramWidth - Gap(histogramWidth);
  const int rowGap = count > 1 ? std::max(1, m_height / 50) : 0;
  const int rows = std::max(0, m_height - rowGap * (count - 1));
  for (int c = 0; c < static_cast<int>(channels.size()); ++c)
  {
    // The rows shared out evenly, the first ones taking what does not divide.
    const int top = c * (rows / count) + std::min(c, rows % count) + c * rowGap;
    const int rowHeight = rows / count + (c < rows % count ? 1 : 0);
    if (rowHeight <= 0)
      continue;
    const SArea waveform{0, top, waveformWidth, rowHeight};
    // The skin's grids: the waveform's 11 times and 5 values about the newest sample and 0, the
    // histogram's 5 values and 5 counts about 0 and no count.
    DrawGrid(waveform, SGrid{1.0f, 0.1f, 0.5f, 0.25f});
    DrawWaveform(process, channels[static_cast<std::size_t>(c)].waveform, waveform);
    if (c < 2)
      DrawName(waveform, view.midSide ? "MS"[c] : "LR"[c]);
    if (histogramWidth <= 0)
      continue;
    const SArea histogram{m_width - histogramWidth, top, histogramWidth, rowHeight};
    DrawGrid(histogram, SGrid{0.5f, 0.25f, 0.0f, 0.25f});
    DrawHistogram(process, channels[static_cast<std::size_t>(c)].histogram, histogram);
  }
  return true;
}

void CInlinePicture::Resize(int width, int height)
{
  if (width == m_width && height == m_height)
    return;
  // Made whole before any is kept: a size whose memory cannot be had leaves no picture.
  m_width = m_height = 0;
  const int histogramWidth = HistogramWidth(width);
  const int waveformWidth = width - histogramWidth - Gap(histogramWidth);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<float> edges(static_cast<std::size_t>(waveformWidth) + 1);
  std::vector<SDisplayRange> ranges(static_cast<std::size_t>(waveformWidth));
  std::vector<float> fine(histogramWidth > 0 ? static_cast<std::size_t>(std::max(kFineSpans, 4 * histogramWidth) + 1)
                                             : 0);
  m_pixels.swap(pixels);
  m_edges.swap(edges);
  m_ranges.swap(ranges);
  m_fine.swap(fine);
  m_edgesZoom = 0.0f;
  m_width = width;
  m_height = height;
}

void CInlinePicture::PlaceEdges(float zoom)
{
  if (zoom == m_edgesZoom)
    return;
  // Column c holds the argument positions within half a column of it, as the editor's graph
  // gives its columns; zoomed, the columns spread over the newest 1 / zoom of the second, the
  // right edge staying where it was, as the editor's offset of 1 keeps it.
  const int columns = static_cast<int>(m_edges.size()) - 1;
  const float step = 1.0f / static_cast<float>(std::max(1, columns - 1));
  for (int c = 0; c <= columns; ++c)
  {
    const float position = (static_cast<float>(c) - 0.5f) * step;
    m_edges[static_cast<std::size_t>(c)] = 1.0f - (1.0f - position) / zoom;
  }
  m_edgesZoom = zoom;
}

void CInlinePicture::DrawName(const SArea& area, char name)
{
  const SGlyph* glyph = nullptr;
  for (const SGlyph& g : kGlyphs)
    if (g.name == name)
      glyph = &g;
  // One pixel a dot whatever the size: a larger name would hide more of the oldest samples.
  constexpr int dot = 1;
  if (glyph == nullptr || area.height < kNameFrom || area.width < 4 * kGlyphWidth)
    return;
  // On a patch of the background, a dot's width clear of the curve around it.
  const int left = area.left + dot;
  const int top = area.top + dot;
  Fill(SArea{left - dot, top - dot, (kGlyphWidth + 2) * dot, (kGlyphHeight + 2) * dot}, kBackground);
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x)
      if ((glyph->rows[y] >> (kGlyphWidth - 1 - x)) & 1)
        Fill(SArea{left + x * dot, top + y * dot, dot, dot}, kTextColor);
}

void CInlinePicture::Fill(const SArea& area, std::uint32_t color)
{
  for (int y = area.top; y < area.top + area.height; ++y)
  {
    std::uint32_t* row = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
    std::fill(row + area.left, row + area.left + area.width, color);
  }
}

void CInlinePicture::DrawGrid(const SArea& area, const SGrid& grid)
{
  const auto lines = [](float origin, float step, int pixels, auto draw) {
    if (step * static_cast<float>(pixels - 1) >= static_cast<float>(kGridSpacing))
      for (int k = -static_cast<int>(1.0f / step) - 1; k <= static_cast<int>(1.0f / step) + 1; ++k)
      {
        const float position = origin + static_cast<float>(k) * step;
        if (k != 0 && position > -0.001f && position < 1.001f)
          draw(PixelOf(position, pixels), kGridColor);
      }
    draw(PixelOf(origin, pixels), kOriginColor);
  };
  lines(grid.xOrigin, grid.xStep, area.width, [&](int x, std::uint32_t color) {
    Fill(SArea{area.left + x, area.top, 1, area.height}, color);
  });
  lines(grid.yOrigin, grid.yStep, area.height, [&](int y, std::uint32_t color) {
    Fill(SArea{area.left, area.top + area.height - 1 - y, area.width, 1}, color);
  });
}

void CInlinePicture::DrawColumn(const SArea& area, int column, int fromRow, int toRow, std::uint32_t color)
{
  const int low = std::min(fromRow, toRow);
  const int high = std::max(fromRow, toRow);
  // Rows are counted up from the area's bottom.
  Fill(SArea{area.left + column, area.top + area.height - 1 - high, 1, high - low + 1}, color);
}

void CInlinePicture::DrawWaveform(const CEffectProcess& process, std::int32_t curve, const SArea& area)
{
  if (area.width <= 0 || !process.ReadDisplayRanges(curve, m_edges.data(), area.width, m_ranges.data()))
    return;
  // Each column spans its samples from the lowest to the highest, joined to the column before
  // through that one's last sample, as the editor's line through them does.
  int previous = -1;
  for (int c = 0; c < area.width; ++c)
  {
    const SDisplayRange& range = m_ranges[static_cast<std::size_t>(c)];
    const int first = PixelOf(range.first, area.height);
    if (first < 0)
    {
      previous = -1;
      continue;
    }
    int low = std::min(first, PixelOf(range.last, area.height));
    int high = std::max(first, PixelOf(range.last, area.height));
    if (range.count > 0)
    {
      low = std::min(low, PixelOf(range.low, area.height));
      high = std::max(high, PixelOf(range.high, area.height));
    }
    if (previous >= 0)
    {
      low = std::min(low, previous);
      high = std::max(high, previous);
    }
    DrawColumn(area, c, low, high, kWaveformColor);
    previous = PixelOf(range.last, area.height);
  }
}

void CInlinePicture::DrawHistogram(const CEffectProcess& process, std::int32_t curve, const SArea& area)
{
  const int fine = static_cast<int>(m_fine.size());
  if (area.width <= 0 || !process.ReadDisplayCurve(curve, fine, m_fine.data()))
    return;
  // A bar per column, from no count up to the fullest bin the column covers.
  const float spans = static_cast<float>(fine - 1);
  const float step = 1.0f / static_cast<float>(std::max(1, area.width - 1));
  for (int c = 0; c < area.width; ++c)
  {
    const float from = (static_cast<float>(c) - 0.5f) * step * spans;
    const float to = (static_cast<float>(c) + 0.5f) * step * spans;
    const int first = std::clamp(static_cast<int>(std::ceil(from)), 0, fine - 1);
    const int last = std::clamp(static_cast<int>(std::ceil(to)) - 1, first, fine - 1);
    float fullest = NAN;
    for (int k = first; k <= last; ++k)
      fullest = std::fmax(fullest, m_fine[static_cast<std::size_t>(k)]);
    const int row = PixelOf(fullest, area.height);
    if (row >= 0)
      DrawColumn(area, c, 0, row, kHistogramColor);
  }
}

} // namespace WavelornLV2
