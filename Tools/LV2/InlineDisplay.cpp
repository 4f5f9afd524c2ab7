#include "InlineDisplay.h"

#include <lv2/core/lv2_util.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace WavelornLV2 {

namespace {

constexpr std::int32_t kNameLength = 256;

// The factory skin's persistent time span: the whole second halved this many times.
constexpr const char* kTimeSpanId = "time_span";

constexpr const char* kStereoModeName = "Stereo Mode";

bool Begins(const char* name, const char* prefix)
{
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

} // namespace

CInlineDisplay::CInlineDisplay(const LV2_Feature* const* features)
{
  const auto* queueDraw = static_cast<const SInlineDisplayFeature*>(lv2_features_data(features, kQueueDrawUri));
  m_queueDraw = queueDraw != nullptr && queueDraw->queue_draw != nullptr ? queueDraw : nullptr;
}

void CInlineDisplay::Attach(CEffectProcess& process, int rate)
{
  m_process = &process;
  // Channel k shows the k-th waveform and the k-th histogram ("Waveform (L)", "Histogram (L)").
  std::int32_t histograms = 0;
  for (std::int32_t curve = 0; curve < process.GetDisplayCurveCount(); ++curve)
  {
    char name[kNameLength] = {};
    process.GetDisplayCurveName(curve, name, kNameLength);
    if (Begins(name, "Waveform"))
      m_channels.push_back(CInlinePicture::SChannel{curve, -1});
    else if (Begins(name, "Histogram") && histograms < static_cast<std::int32_t>(m_channels.size()))
      m_channels[static_cast<std::size_t>(histograms++)].histogram = curve;
  }
  for (std::int32_t index = 1; index <= process.GetNumControls(); ++index)
  {
    char name[kNameLength] = {};
    process.GetControl(index)->GetNameOfLength(name, kNameLength);
    if (std::strcmp(name, kStereoModeName) != 0)
      continue;
    const CPluginControl& control = *process.GetControl(index);
    m_stereoMode = index;
    // The mode's values are the indices of its texts, "Stereo;Mid-Side".
    m_stereoValue = control.TextToValue("0");
    m_midSideValue = control.TextToValue("1");
  }
  m_rate = rate > 0 ? rate : 1;
  m_asked = process.GetDisplayPublicationCount();
  // A host that can be asked for pictures is taken to draw them until it shows it does not, so
  // that its first picture is of the signal so far.
  if (m_queueDraw != nullptr && !m_reading.exchange(true))
    process.AddDisplayReader();
}

void CInlineDisplay::AfterBlock(std::uint32_t count)
{
  if (m_queueDraw == nullptr || m_process == nullptr)
    return;
  const std::uint64_t renders = m_renders.load(std::memory_order_acquire);
  if (renders != m_rendersSeen)
  {
    m_rendersSeen = renders;
    m_framesWithoutRender = 0;
  }
  else
  {
    m_framesWithoutRender += count;
  }
  if (m_reading.load(std::memory_order_relaxed) && m_framesWithoutRender >= m_rate * kForgetAfterSeconds &&
      m_reading.exchange(false))
    m_process->RemoveDisplayReader();
  if (m_reading.load(std::memory_order_relaxed))
  {
    const std::uint64_t published = m_process->GetDisplayPublicationCount();
    if (published == m_asked)
      return;
    m_asked = published;
    m_queueDraw->queue_draw(m_queueDraw->handle);
    return;
  }
  m_framesSinceAsked += count;
  if (m_framesSinceAsked < m_rate * kAskEverySeconds)
    return;
  m_framesSinceAsked = 0;
  m_queueDraw->queue_draw(m_queueDraw->handle);
}

SInlineDisplaySurface* CInlineDisplay::Render(std::uint32_t width, std::uint32_t height)
{
  if (m_process == nullptr)
    return nullptr;
  m_renders.fetch_add(1, std::memory_order_release);
  if (!m_reading.exchange(true))
    m_process->AddDisplayReader();
  const auto side = [](std::uint32_t n) {
    return static_cast<int>(std::min<std::uint32_t>(n, CInlinePicture::kMostSide));
  };
  if (!m_picture.Draw(*m_process, m_channels, side(width), side(height), ReadView()))
    return nullptr;
  m_surface = SInlineDisplaySurface{reinterpret_cast<unsigned char*>(m_picture.GetPixels()), m_picture.GetWidth(),
                                    m_picture.GetHeight(), m_picture.GetStride()};
  return &m_surface;
}

CInlinePicture::SView CInlineDisplay::ReadView() const
{
  CInlinePicture::SView view;
  float halvings = 0.0f;
  // The editor reads a stored span as it shows it: a step. A state saved before the editor kept
  // a span, or by a skin without one, shows the second.
  if (m_process->ReadEditorValue(kTimeSpanId, halvings))
    view.zoom = std::exp2(halvings);
  if (const CPluginControl* control = m_process->GetControl(m_stereoMode))
  {
    const std::int64_t value = control->GetValue();
    view.midSide = std::llabs(value - m_midSideValue) < std::llabs(value - m_stereoValue);
  }
  return view;
}

} // namespace WavelornLV2
