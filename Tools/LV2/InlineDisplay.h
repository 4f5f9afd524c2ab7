#pragma once

// The inline display that mixer strips show (Ardour's LV2 extension, which Carla takes too): its
// URIs and the structures of its interface as the extension fixes them, and the display of one
// instance. The host asks for a picture on a thread of its own (render); the plug-in asks the
// host for a new one (queue_draw) from run(), once new curves were published.

#include "InlinePicture.h"

#include "Platform/RTAS/EffectProcess.h"

#include <lv2/core/lv2.h>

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

  // The process whose curves it shows (which outlives every later call): their reader from now
  // on when the host can be asked for pictures, else from the first render.
  void Attach(CEffectProcess& process);
  // After a block, on the audio thread: asks the host for a picture when the process published
  // curves since it last asked; never without the feature. Allocates nothing, takes no lock.
  void AfterBlock();
  // The host's thread: the picture of the curves published last, within width x height, over
  // the time span the editor keeps in the instance state and with the rows named by the stereo
  // mode; null when there is none. Throws std::bad_alloc when a new size's memory cannot be had.
  SInlineDisplaySurface* Render(std::uint32_t width, std::uint32_t height);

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
  // The publications when the host was last asked (audio thread).
  std::uint64_t m_asked = 0;
  // Registered as the curves' reader.
  bool m_reading = false;
  CInlinePicture m_picture;
  SInlineDisplaySurface m_surface{};
};

} // namespace WavelornLV2
