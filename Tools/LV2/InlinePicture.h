#pragma once

// The inline display's picture: the oscilloscope as the factory skin shows it, a row per channel
// (its waveform over the time span the editor shows, anchored at the right edge as there, its
// histogram of the whole second beside it where the strip is wide enough), over the skin's grids
// and in its colours, each row named by what it shows (L and R, or M and S), drawn from the
// curves the process published last.
// A plain 32-bit ARGB image, premultiplied (every pixel is opaque), rows of GetStride() bytes;
// no GUI library. Its memory is made when its size changes, never for a picture of the same
// size.

#include "Platform/RTAS/EffectProcess.h"

#include <cstdint>
#include <vector>

namespace WavelornLV2 {

class CInlinePicture
{
public:
  // A channel's curves, by their index in the process; -1 for none.
  struct SChannel
  {
    std::int32_t waveform;
    std::int32_t histogram;
  };

  // What the picture shows besides the curves.
  struct SView
  {
    // The part of the second the waveforms show, as the editor's zoom: 1 the whole second, 2
    // its newer half, and so on; held within 1 and kMostZoom.
    float zoom = 1.0f;
    // Rows named M and S rather than L and R.
    bool midSide = false;
  };

  static constexpr float kMostZoom = 1024.0f;

  // The most pixels along either side: a larger request gets a picture of this side.
  static constexpr int kMostSide = 2048;

  // Draws the channels' curves at width x height, each held within kMostSide. False, with no
  // picture, for an empty size. Throws std::bad_alloc when the memory of a new size cannot be
  // had; the picture is then empty.
  bool Draw(const CEffectProcess& process, const std::vector<SChannel>& channels, int width, int height,
            const SView& view);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetStride() const { return m_width * static_cast<int>(sizeof(std::uint32_t)); }
  std::uint32_t* GetPixels() { return m_pixels.data(); }
  const std::uint32_t* GetPixels() const { return m_pixels.data(); }

private:
  // A rectangle of the picture.
  struct SArea
  {
    int left;
    int top;
    int width;
    int height;
  };
  // A grid as the skin lays it: lines at the origin's position and every step from it.
  struct SGrid
  {
    float xOrigin;
    float xStep;
    float yOrigin;
    float yStep;
  };

  void Resize(int width, int height);
  // The waveform's column edges for the zoom, kept until the size or the zoom changes.
  void PlaceEdges(float zoom);
  // The row's name in the area's top left corner, where the row holds it.
  void DrawName(const SArea& area, char name);
  void Fill(const SArea& area, std::uint32_t color);
  void DrawGrid(const SArea& area, const SGrid& grid);
  void DrawWaveform(const CEffectProcess& process, std::int32_t curve, const SArea& area);
  void DrawHistogram(const CEffectProcess& process, std::int32_t curve, const SArea& area);
  // The column of a span of a row-area from the value position top (1) to bottom (0).
  void DrawColumn(const SArea& area, int column, int fromRow, int toRow, std::uint32_t color);

  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint32_t> m_pixels;
  // Made with the size: the waveform's column edges and ranges, the histogram's fine samples.
  std::vector<float> m_edges;
  float m_edgesZoom = 0.0f;
  std::vector<SDisplayRange> m_ranges;
  std::vector<float> m_fine;
};

} // namespace WavelornLV2
