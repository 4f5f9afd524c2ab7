/*
 * Converts between parameter values and display positions in both directions, through scale,
 * response, reversal, discrete positions and zoom. ReadParamInfo caches the bounds and their
 * reciprocals whenever the info changes, and the setters keep the derived zoom terms current, so
 * the conversions only combine stored numbers. Setters store first and notify afterwards, so that
 * listeners can map at once with the new state. GetLinearAxis hands out the plain linear case for
 * callers that convert many values themselves.
 */
#include "Zentu/DataModel/Controls/ParamViewerConfig.h"

#include "Zentu/Math/Function.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/ResponseCurves.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Zentu {
namespace DataModel {
namespace Controls {

namespace {

// More positions than any display has pixels; keeps counts read from skins and infos sane.
constexpr int kMaxPositionsCount = 1 << 20;

int ToCount(float x)
{
  return std::min(TruncateToInt(x), kMaxPositionsCount);
}

// Round half away from zero, as list parameters step.
float RoundStep(float v)
{
  // Truncation goes towards zero, so the half is added on the side of the sign: 2.5 gives 3 and
  // -2.5 gives -3.
  return v > 0.0f ? static_cast<float>(TruncateToInt(v + 0.5f)) : static_cast<float>(TruncateToInt(v - 0.5f));
}

float Quantize(float t, int count)
{
  // A single position has no gap to divide by. Otherwise t snaps to a multiple of 1 / (count - 1):
  // with count = 5, t = 0.3 gives 4 * 0.3 + 0.5 = 1.7, truncated to 1, so 0.25.
  if (count <= 1)
    return t;
  float const steps = static_cast<float>(count - 1);
  return static_cast<float>(TruncateToInt(steps * t + 0.5f)) / steps;
}

} // namespace

int TruncateToInt(float x)
{
  // Converting a NaN or an out-of-range float to int is undefined in C++, so these cases are
  // answered before the cast.
  if (std::isnan(x))
    return 0;
  // 2^31 is exact in float; every float below it truncates into the int range.
  if (x >= 2147483648.0f)
    return INT_MAX;
  if (x <= -2147483648.0f)
    return INT_MIN;
  return static_cast<int>(x);
}

int GetParamPositionsCount(Objects::IConstParamInfo const& info)
{
  switch (info.GetType())
  {
  case Objects::ParamTypeStepped:
    // Both ends count as positions, so a range from 0 to 4 has 5.
    return std::max(ToCount(info.GetMax() - info.GetMin() + 1.0f), 0);
  case Objects::ParamTypeSwitch:
  case Objects::ParamTypePlainSwitch:
    return 2;
  default:
    // -1 stands for a continuous mapping without discrete positions.
    return -1;
  }
}

CParamViewerConfig::CParamViewerConfig(Objects::IConstParamInfo const& info)
  : m_info(&info),
    m_response(Math::FunctionsLibrary::GetIdentityFunction()),
    m_inverseResponse(Math::FunctionsLibrary::GetIdentityFunction()),
    m_infoListener(this, &CParamViewerConfig::ReadParamInfo)
{
  m_info->GetEventProvider().AddListener(m_infoListener);
  ReadParamInfo();
}

CParamViewerConfig::~CParamViewerConfig()
{
  m_info->GetEventProvider().RemoveListener(&m_infoListener);
}

void CParamViewerConfig::SetParamInfo(Objects::IConstParamInfo const& info)
{
  m_info->GetEventProvider().RemoveListener(&m_infoListener);
  m_info = &info;
  m_info->GetEventProvider().AddListener(m_infoListener);
  ReadParamInfo();
  m_infoEvents.Notify();
}

void CParamViewerConfig::ReadParamInfo()
{
  int const own = GetParamPositionsCount(*m_info);
  int const current = m_positionsCount;
  // A count already set survives unless the new info allows fewer: 3 stays 3 when the info has 5
  // steps, but becomes 2 for a switch. It is stored silently, because a notification here would
  // let listeners map with the old bounds.
  StorePositionsCount(current != -1 && (own >= current || own == -1) ? current : own);

  m_minimum = m_info->GetMin();
  m_maximum = m_info->GetMax();
  float const range = m_maximum - m_minimum;
  // An empty range gets 0 instead of a division by zero, which normalizes every finite value to 0.
  m_inverseRange = range != 0.0f ? 1.0f / range : 0.0f;
  m_inverseLogRatio = 0.0f;
  if (m_minimum != 0.0f)
  {
    m_ratio = m_maximum / m_minimum;
    if (m_ratio != 1.0f)
      m_inverseLogRatio = 1.0f / std::log(m_ratio);
  }
  m_changedEvents.Notify();
}

bool CParamViewerConfig::StorePositionsCount(int count)
{
  // An info that is not continuous sets the upper limit, and a negative request falls back to the
  // info's own count.
  if (m_info->GetType() != Objects::ParamTypeContinuous)
  {
    int const own = GetParamPositionsCount(*m_info);
    if (count > own || count < 0)
      count = own;
  }
  count = std::min(count, kMaxPositionsCount);
  // Stored counts are either -1 or at least 1. The return value tells the caller whether a
  // notification is due.
  if (count == 0)
    count = 1;
  else if (count < 0)
    count = -1;
  if (count == m_positionsCount)
    return false;
  m_positionsCount = count;
  return true;
}

void CParamViewerConfig::SetReversed(bool reversed)
{
  if (reversed == m_reverse)
    return;
  m_reverse = reversed;
  m_reverseEvents.Notify();
  m_changedEvents.Notify();
}

void CParamViewerConfig::SetResponseFunctions(Math::IFunction const& function, Math::IFunction const& inverse)
{
  // Only the pointers are kept, so both functions must outlive their use here. The first serves
  // PositionToValue and the second ValueToPosition, and they must undo each other for a position
  // to survive the round trip.
  m_response = &function;
  m_inverseResponse = &inverse;
  m_changedEvents.Notify();
}

void CParamViewerConfig::SetResponseCurve(int code)
{
  Math::IFunction const* function = nullptr;
  Math::IFunction const* inverse = nullptr;
  Math::GetResponseCurveFunctions(code, function, inverse);
  SetResponseFunctions(*function, *inverse);
}

void CParamViewerConfig::SetLogScale(bool logScale)
{
  if (logScale == m_logScale)
    return;
  m_logScale = logScale;
  m_changedEvents.Notify();
}

void CParamViewerConfig::SetZoom(float zoom)
{
  if (zoom == m_zoom)
    return;
  // A NaN zoom would poison every mapping: it is stored as no zoom.
  m_zoom = zoom < 1.0f || std::isnan(zoom) ? 1.0f : zoom;
  // Offset 0 shows the start of the range and 1 its end: at zoom 4 and offset 1 the term is 3, so
  // 4 * c - 3 spreads c = 0.75 to 1 over the whole display.
  m_offsetTerm = (m_zoom - 1.0f) * m_offset;
  m_inverseZoom = 1.0f / m_zoom;
  m_zoomEvents.Notify();
  m_changedEvents.Notify();
}

void CParamViewerConfig::SetOffset(float offset)
{
  if (offset == m_offset)
    return;
  m_offset = offset;
  // At zoom 1 the term is 0, so an offset has no effect until the zoom grows.
  m_offsetTerm = (m_zoom - 1.0f) * offset;
  m_offsetEvents.Notify();
  m_changedEvents.Notify();
}

void CParamViewerConfig::SetZoomPositions(bool zoomPositions)
{
  if (zoomPositions == m_zoomPositions)
    return;
  m_zoomPositions = zoomPositions;
  m_changedEvents.Notify();
}

void CParamViewerConfig::SetPositionsCount(int count)
{
  if (StorePositionsCount(count))
    m_changedEvents.Notify();
}

int CParamViewerConfig::GetEffectivePositionsCount() const
{
  if (m_zoomPositions || m_positionsCount < 0)
    return m_positionsCount;
  // Without zoomed positions the gaps keep their size on the display, so zooming in adds
  // positions: 5 at zoom 2 become 4 * 2 + 1 = 9.
  return ToCount(static_cast<float>(m_positionsCount - 1) * m_zoom + 1.0f);
}

float CParamViewerConfig::GetVisiblePositionsCount() const
{
  if (m_positionsCount < 0)
    return -1.0f;
  // Counts the positions that fit into the visible part: at zoom 2, 9 effective positions give 8 *
  // 0.5 + 1 = 5, while 5 zoomed ones give 3.
  return static_cast<float>(GetEffectivePositionsCount() - 1) * m_inverseZoom + 1.0f;
}

void CParamViewerConfig::ResetPositionsCount()
{
  SetPositionsCount(GetParamPositionsCount(*m_info));
}

float CParamViewerConfig::GetDefaultPosition(bool clamp) const
{
  return ValueToPosition(m_info->GetDefault(), clamp);
}

float CParamViewerConfig::GetLowPosition(bool clamp) const
{
  // On a reversed axis the maximum lies at the low end of the display, so the bounds trade places.
  return ValueToPosition(m_reverse ? m_info->GetMax() : m_info->GetMin(), clamp);
}

float CParamViewerConfig::GetHighPosition(bool clamp) const
{
  return ValueToPosition(m_reverse ? m_info->GetMin() : m_info->GetMax(), clamp);
}

float CParamViewerConfig::ValueToPosition(float value, bool clamp) const
{
  SLinearAxis const linear = Linear();
  float normalized = 0.0f;
  if (UsesLogScale())
  {
    // Values outside the range are pulled to its ends before the logarithm; the linear branch lets
    // them pass. From 20 to 20000, the value 200 gives log(10) / log(1000), a third.
    float const inside = std::min(std::max(value, m_minimum), m_maximum);
    normalized = std::log(inside / m_minimum) * m_inverseLogRatio;
  }
  else
    normalized = linear.Normalize(value);

  float c = m_inverseResponse->Evaluate(normalized);
  if (m_reverse)
    c = 1.0f - c;
  if (m_positionsCount != -1)
  {
    // Snapping comes after the reversal and before the zoom, because the count covers the whole
    // range in display direction. PositionToValue undoes the steps in the opposite order.
    int const count = GetEffectivePositionsCount();
    c = count > 1 ? Quantize(c, count) : 0.0f;
  }
  float p = linear.Zoom(c);
  if (clamp)
  {
    p = p < 1.0f ? p : 1.0f;
    p = p > 0.0f ? p : 0.0f;
  }
  return p;
}

float CParamViewerConfig::PositionToValue(float position) const
{
  SLinearAxis const linear = Linear();
  float t = linear.Unzoom(position);
  int const count = GetEffectivePositionsCount();
  if (count > 1)
    t = Quantize(t, count);
  else if (count == 1)
    t = 0.0f;
  if (m_reverse)
    t = 1.0f - t;
  float const c = m_response->Evaluate(t);

  float v = 0.0f;
  if (UsesLogScale())
    v = std::pow(m_ratio, c) * m_minimum;
  else
    v = linear.Denormalize(c);

  // The value is fitted to the type last, since a response or a reduced count can land between
  // steps: range 0 to 4 with 4 positions gives 1.33 at the second one, rounded to 1.
  switch (m_info->GetType())
  {
  case Objects::ParamTypeContinuous:
    return v;
  case Objects::ParamTypeSwitch:
  case Objects::ParamTypePlainSwitch:
    // Snaps to the nearer end: compared with the middle of the range.
    return v > (m_info->GetMin() + m_info->GetMax()) * 0.5f ? m_info->GetMax() : m_info->GetMin();
  default:
    return RoundStep(v);
  }
}

SLinearAxis CParamViewerConfig::Linear() const
{
  return SLinearAxis{m_minimum, m_maximum, m_inverseRange, m_zoom, m_offsetTerm, m_inverseZoom, m_reverse};
}

bool CParamViewerConfig::GetLinearAxis(SLinearAxis& axis) const
{
  // Only the shared identity is known to give back its argument unchanged.
  Math::IFunction const* const identity = Math::FunctionsLibrary::GetIdentityFunction();
  // Each condition excludes a step that SLinearAxis does not carry out: logarithm, response,
  // snapping to positions, or rounding by type. On false the caller's axis is left untouched.
  if (UsesLogScale() || m_response != identity || m_inverseResponse != identity || m_positionsCount != -1 ||
      m_info->GetType() != Objects::ParamTypeContinuous)
    return false;
  axis = Linear();
  return true;
}

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
