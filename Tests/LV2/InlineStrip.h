#pragma once

// An instance of the build's stereo plug-in as a mixer strip holds one, for the inline display's
// rows: the host's features with or without queue_draw, the audio ports on the test's buffers,
// the controls at their defaults, and the pictures render gives.

#include "LV2/Lv2Host.h"

#include "InlineDisplay.h"
#include "Lv2Instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace ZentuTest {

constexpr const char* kInlineStereo = "urn:ostrel:wavelorn#stereo";
constexpr int kInlineRate = 48000;
constexpr std::uint32_t kWaveformColor = 0xFF40E070;

using Signal = std::vector<std::vector<float>>;

// The host's queue_draw: counts its calls.
struct SQueueDraw
{
  std::atomic<int> calls{0};

  static void Call(void* handle)
  {
    auto* self = static_cast<SQueueDraw*>(handle);
    self->calls.fetch_add(1);
  }
};

// A picture copied out of the plug-in's memory, with where it was.
struct SPicture
{
  int width = 0;
  int height = 0;
  const unsigned char* data = nullptr;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const
  {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  // The rows of column x, from top to bottom, that show the waveform's colour within [top, bottom).
  std::vector<int> WaveformRows(int x, int top, int bottom) const
  {
    std::vector<int> rows;
    for (int y = top; y < bottom; ++y)
      if (At(x, y) == kWaveformColor)
        rows.push_back(y);
    return rows;
  }
};

class CStrip
{
public:
  CStrip(const CLv2World& world, bool queueDraw) : m_draw{&m_queueDraw, &SQueueDraw::Call}
  {
    const LilvPlugin* plugin = world.Plugin(kInlineStereo);
    if (plugin == nullptr)
    {
      ADD_FAILURE() << "no stereo plug-in in the bundle";
      return;
    }
    for (const LV2_Feature* const* feature = m_features.Get(); *feature != nullptr; ++feature)
      m_all.push_back(*feature);
    m_drawFeature = {WavelornLV2::kQueueDrawUri, &m_draw};
    if (queueDraw)
      m_all.push_back(&m_drawFeature);
    m_all.push_back(nullptr);
    m_instance.reset(lilv_plugin_instantiate(plugin, kInlineRate, m_all.data()));
    if (m_instance == nullptr)
    {
      ADD_FAILURE() << "no instance: " << m_features.Log();
      return;
    }
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    m_values.assign(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, m_values.data());
    m_controls = ports - 1 - 2 * kChannels;
    for (std::uint32_t p = 0; p < m_controls; ++p)
      lilv_instance_connect_port(m_instance.get(), p, &m_values[p]);
    m_interface = static_cast<const WavelornLV2::SInlineDisplayInterface*>(
        lilv_instance_get_extension_data(m_instance.get(), WavelornLV2::kInlineDisplayInterfaceUri));
    lilv_instance_activate(m_instance.get());
  }
  ~CStrip()
  {
    if (m_instance != nullptr)
      lilv_instance_deactivate(m_instance.get());
  }
  CStrip(const CStrip&) = delete;
  CStrip& operator=(const CStrip&) = delete;

  bool IsMade() const { return m_instance != nullptr && m_interface != nullptr; }
  int QueueDraws() const { return m_queueDraw.calls.load(); }

  // The channels' samples through run(), in blocks of that many frames.
  void Run(const Signal& signal, std::size_t block)
  {
    const std::size_t frames = signal[0].size();
    Signal in = signal;
    Signal out(kChannels, std::vector<float>(frames));
    for (std::size_t at = 0; at < frames; at += block)
      RunAt(in, out, at, std::min(block, frames - at));
  }

  // One block of count frames from frame at of the buffers, nothing copied.
  void RunAt(Signal& in, Signal& out, std::size_t at, std::size_t count)
  {
    for (std::uint32_t c = 0; c < kChannels; ++c)
    {
      lilv_instance_connect_port(m_instance.get(), m_controls + 1 + c, in[c].data() + at);
      lilv_instance_connect_port(m_instance.get(), m_controls + 1 + kChannels + c, out[c].data() + at);
    }
    lilv_instance_run(m_instance.get(), static_cast<std::uint32_t>(count));
  }

  // The surface render gives, as it is; null when none.
  const WavelornLV2::SInlineDisplaySurface* RenderSurface(std::uint32_t width, std::uint32_t height)
  {
    return m_interface->render(lilv_instance_get_handle(m_instance.get()), width, height);
  }

  // A picture at width x height, copied; an empty one when render gave none.
  SPicture Render(std::uint32_t width, std::uint32_t height)
  {
    SPicture picture;
    const WavelornLV2::SInlineDisplaySurface* surface = RenderSurface(width, height);
    if (surface == nullptr)
      return picture;
    picture.width = surface->width;
    picture.height = surface->height;
    picture.data = surface->data;
    for (int y = 0; y < surface->height; ++y)
      for (int x = 0; x < surface->width; ++x)
      {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, surface->data + static_cast<std::size_t>(y) * surface->stride + 4 * x, 4);
        picture.pixels.push_back(pixel);
      }
    return picture;
  }

  // A control port's value, read at the next run().
  void SetControl(std::uint32_t port, float value)
  {
    if (port < m_controls)
      m_values[port] = value;
  }

  WavelornLV2::CLv2Instance& Handle() const
  {
    return *static_cast<WavelornLV2::CLv2Instance*>(lilv_instance_get_handle(m_instance.get()));
  }

  static constexpr std::uint32_t kChannels = 2;

private:
  CLv2Features m_features;
  SQueueDraw m_queueDraw;
  WavelornLV2::SInlineDisplayFeature m_draw;
  LV2_Feature m_drawFeature{};
  std::vector<const LV2_Feature*> m_all;
  Lv2InstancePtr m_instance;
  std::vector<float> m_values;
  std::uint32_t m_controls = 0;
  const WavelornLV2::SInlineDisplayInterface* m_interface = nullptr;
};

inline Signal Silence(std::size_t frames)
{
  return Signal(CStrip::kChannels, std::vector<float>(frames, 0.0f));
}

// Channel 1 a square wave of +-0.8 whose level changes every halfPeriod samples, from high at
// sample 0; channel 2 silent.
inline Signal SquareWave(std::size_t frames, std::size_t halfPeriod)
{
  Signal signal = Silence(frames);
  for (std::size_t n = 0; n < frames; ++n)
    signal[0][n] = (n / halfPeriod) % 2 == 0 ? 0.8f : -0.8f;
  return signal;
}

} // namespace ZentuTest
