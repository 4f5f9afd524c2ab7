#pragma once

// The inline display that mixer strips show (Ardour's LV2 extension, which Carla takes too): its
// URIs and the structures of its interface as the extension fixes them, and the display of one
// instance. The host asks for a picture on a thread of its own (render); the plug-in asks the
// host for a new one (queue_draw) from run(), once new curves were published.
//
// The curves are published for the display only while the host draws: a host that gave
// queue_draw is taken to draw until kForgetAfterSeconds of audio pass without a render (a mixer
// strip that is not on screen); it is then asked once every kAskEverySeconds, and its next
// render makes the display a reader again. That render shows the curves as they were published
// last; the next period's, asked for at once, follow. So a host that gives queue_draw and does
// not draw costs the audio thread no copies.

#include "InlinePicture.h"

#include "Platform/RTAS/EffectProcess.h"

#include <lv2/core/lv2.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace WavelornLV2 {

constexpr const char* kInlineDisplayInterfaceUri = "http://harrisonconsoles.com/lv2/inlinedisplay#interface";
constexpr const char* kQueueDrawUri = "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";

extern "C" {

// A picture the plug-in owns until its next render: 32-bit ARGB, premultiplied, in native byte
// order, rows stride bytes apart.
struct SInlineDisplaySurface
{
  unsigned char* data;
  int width;
  int height;
  int stride;
};

// The extension data: a picture of at most width x height, or null.
struct SInlineDisplayInterface
{
  SInlineDisplaySurface* (*render)(LV2_Handle instance, std::uint32_t width, std::uint32_t height);
};

// The feature's data: the host's call that asks for a new picture (real-time safe).
struct SInlineDisplayFeature
{
  void* handle;
  void (*queue_draw)(void* handle);
};

} // extern "C"

class CInlineDisplay
{
public:
  // With the host's queue_draw when the features hold it.
  explicit CInlineDisplay(const LV2_Feature* const* features);
  CInlineDisplay(const CInlineDisplay&) = delete;
  CInlineDisplay& operator=(const CInlineDisplay&) = delete;

  // How long a host that stopped drawing keeps the curves published, and how often one that
  // does not draw is asked: in seconds of audio.
  static constexpr int kForgetAfterSeconds = 3;
  static constexpr int kAskEverySeconds = 1;

  // The process whose curves it shows (which outlives every later call), run at rate frames a
  // second: the curves' reader from now on when the host can be asked for pictures, else from
  // the first render.
  void Attach(CEffectProcess& process, int rate);
  // After a block of count frames, on the audio thread: while the host draws, asks it for a
  // picture when the process published curves since it last asked, and stops reading once it
  // no longer draws; otherwise asks once every kAskEverySeconds. Never without the feature.
  // Allocates nothing, takes no lock.
  void AfterBlock(std::uint32_t count);
  // The host's thread: the picture of the curves published last, within width x height, over
  // the time span the editor keeps in the instance state and with the rows named by the stereo
  // mode; null when there is none. Throws std::bad_alloc when a new size's memory cannot be had.
  SInlineDisplaySurface* Render(std::uint32_t width, std::uint32_t height);
  // Whether the curves are published for this display now (any thread).
  bool IsReading() const { return m_reading.load(std::memory_order_relaxed); }

private:
  // The editor's view now: the factory skin's time span as a zoom (the whole second without
  // one), the stereo mode from its control.
  CInlinePicture::SView ReadView() const;

  const SInlineDisplayFeature* m_queueDraw = nullptr;
  // The "Stereo Mode" control's index (0 for none) and its values in Stereo and in Mid-Side,
  // found once, so that a picture compares numbers and makes no text.
  std::int32_t m_stereoMode = 0;
  std::int32_t m_stereoValue = 0;
  std::int32_t m_midSideValue = 0;
  CEffectProcess* m_process = nullptr;
  std::vector<CInlinePicture::SChannel> m_channels;
  std::int64_t m_rate = 0;
  // The publications when the host was last asked (audio thread).
  std::uint64_t m_asked = 0;
  // Registered as the curves' reader: set by a render, cleared by the audio thread.
  std::atomic<bool> m_reading{false};
  // Renders so far (the host's thread), and the audio thread's view of them: the count it last
  // saw, the frames run since, and the frames since it last asked a host that does not draw.
  std::atomic<std::uint64_t> m_renders{0};
  std::uint64_t m_rendersSeen = 0;
  std::int64_t m_framesWithoutRender = 0;
  std::int64_t m_framesSinceAsked = 0;
  CInlinePicture m_picture;
  SInlineDisplaySurface m_surface{};
};

} // namespace WavelornLV2
