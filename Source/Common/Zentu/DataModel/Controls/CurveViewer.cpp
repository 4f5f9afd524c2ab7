/*
 * Maps a curve to display positions: an argument position goes through the x configuration to an
 * argument, the curve is evaluated there, and the value goes through the y configuration back to a
 * position. GetPosition does this for one point, GetPositionRanges for a row of intervals over the
 * stored samples, with SSE2 loops when an axis is plain linear. Value changes of the curve raise
 * the change event, axis changes the mapping event and then the change event, and captures,
 * releases and zooms are passed on. Connect swaps the curve and rebinds both axes.
 */
#include "Zentu/DataModel/Controls/CurveViewer.h"

#include "Zentu/Math/Function.h"
#include "Zentu/Math/SampledFunction.h"

#include <emmintrin.h>

#include <cstddef>
#include <utility>

namespace Zentu {
namespace DataModel {
namespace Controls {

CCurveViewer::CCurveViewer(IConstCaptureCurve& curve)
  : m_curve(&curve),
    m_xConfig(curve.GetInfo().GetXInfo()),
    m_yConfig(curve.GetInfo().GetYInfo()),
    m_valueListener(this, &CCurveViewer::Update),
    m_captureListener(&m_captureEvent, &Core::CEventProvider::Notify),
    m_releaseListener(&m_releaseEvent, &Core::CEventProvider::Notify),
    m_xMappingListener(this, &CCurveViewer::OnMappingChanged),
    m_yMappingListener(this, &CCurveViewer::OnMappingChanged),
    m_xZoomListener(&m_zoomEvent, &Core::CEventProvider::Notify),
    m_yZoomListener(&m_zoomEvent, &Core::CEventProvider::Notify)
{
  m_xConfig.GetChangedEvents().AddListener(m_xMappingListener);
  m_yConfig.GetChangedEvents().AddListener(m_yMappingListener);
  m_xConfig.GetZoomEvents().AddListener(m_xZoomListener);
  m_yConfig.GetZoomEvents().AddListener(m_yZoomListener);
  // Connect starts by removing the curve listeners, so they are added first to keep every removal
  // paired with an addition.
  Subscribe();
  Connect(curve);
}

CCurveViewer::~CCurveViewer()
{
  // The curve is not owned and lives on, and the two configurations are destroyed after the
  // listeners because they are declared before them. Each must therefore drop its pointers to the
  // listeners here.
  Unsubscribe();
  m_xConfig.GetChangedEvents().RemoveListener(&m_xMappingListener);
  m_yConfig.GetChangedEvents().RemoveListener(&m_yMappingListener);
  m_xConfig.GetZoomEvents().RemoveListener(&m_xZoomListener);
  m_yConfig.GetZoomEvents().RemoveListener(&m_yZoomListener);
}

void CCurveViewer::Subscribe()
{
  m_curve->GetValueChangedEvents().AddListener(m_valueListener);
  m_curve->GetCaptureEvents().AddListener(m_captureListener);
  m_curve->GetReleaseEvents().AddListener(m_releaseListener);
}

void CCurveViewer::Unsubscribe()
{
  m_curve->GetValueChangedEvents().RemoveListener(&m_valueListener);
  m_curve->GetCaptureEvents().RemoveListener(&m_captureListener);
  m_curve->GetReleaseEvents().RemoveListener(&m_releaseListener);
}

void CCurveViewer::Connect(IConstCaptureCurve& curve)
{
  // Must run while m_curve still points to the old curve, since Unsubscribe works on m_curve.
  Unsubscribe();
  m_curve = &curve;
  Subscribe();
  // Each SetParamInfo makes its configuration report a change, which reaches OnMappingChanged. The
  // curve is replaced before that, so a listener called from here already reads the new one.
  m_xConfig.SetParamInfo(curve.GetInfo().GetXInfo());
  m_yConfig.SetParamInfo(curve.GetInfo().GetYInfo());
  m_changeEvent.Notify();
}

void CCurveViewer::OnMappingChanged()
{
  m_mappingEvent.Notify();
  m_changeEvent.Notify();
}

void CCurveViewer::SetVertical(bool vertical)
{
  if (vertical == m_vertical)
    return;
  m_vertical = vertical;
  OnMappingChanged();
}

float CCurveViewer::GetPosition(float x, bool clamp) const
{
  float const argument = m_xConfig.PositionToValue(x);
  float const value = m_curve->GetValue().Evaluate(argument);
  return m_yConfig.ValueToPosition(value, clamp);
}

Math::ISampledFunction const* CCurveViewer::Samples() const
{
  // Gives null when the curve's function offers no stored samples; HasSamples and
  // GetPositionRanges both rely on that.
  return dynamic_cast<Math::ISampledFunction const*>(&m_curve->GetValue());
}

namespace {

// ToPositions loads all four values with one unaligned read starting at first, so a gap or another
// order of the members would feed it wrong lanes.
static_assert(offsetof(Math::SSampleRange, low) == sizeof(float) &&
                  offsetof(Math::SSampleRange, last) == 3 * sizeof(float),
              "the four values of a sample range lie side by side");
static_assert(offsetof(SPositionRange, low) == sizeof(float) && offsetof(SPositionRange, last) == 3 * sizeof(float),
              "the four positions of a position range lie side by side");

// out[j] = the argument at position from + (k + j) * step, j = 0 .. n - 1, four at a time, lane by
// lane the operations of SLinearAxis::ToValue.
void ToArguments(SLinearAxis const& axis, float from, float step, int k, int n, float* out)
{
  __m128 const origin = _mm_set1_ps(from);
  __m128 const stride = _mm_set1_ps(step);
  __m128 const offsetTerm = _mm_set1_ps(axis.offsetTerm);
  __m128 const inverseZoom = _mm_set1_ps(axis.inverseZoom);
  __m128 const minimum = _mm_set1_ps(axis.minimum);
  __m128 const range = _mm_set1_ps(axis.maximum - axis.minimum);
  __m128 const one = _mm_set1_ps(1.0f);
  __m128i index = _mm_add_epi32(_mm_set1_epi32(k), _mm_setr_epi32(0, 1, 2, 3));
  int j = 0;
  for (; j + 4 <= n; j += 4)
  {
    // Each position is computed from its own index instead of adding the step repeatedly, so
    // rounding errors do not build up along the row.
    __m128 const position = _mm_add_ps(origin, _mm_mul_ps(_mm_cvtepi32_ps(index), stride));
    __m128 t = _mm_mul_ps(_mm_add_ps(position, offsetTerm), inverseZoom);
    if (axis.reverse)
      t = _mm_sub_ps(one, t);
    _mm_storeu_ps(out + j, _mm_add_ps(minimum, _mm_mul_ps(range, t)));
    index = _mm_add_epi32(index, _mm_set1_epi32(4));
  }
  // Takes what is left after the groups of four: with n = 6 the loop above fills out[0] to out[3]
  // and this one out[4] and out[5].
  for (; j < n; ++j)
    out[j] = axis.ToValue(from + static_cast<float>(k + j) * step);
}

// The four values of each range to positions at once, lane by lane the operations of
// SLinearAxis::ToPosition.
void ToPositions(SLinearAxis const& axis, Math::SSampleRange const* found, int n, SPositionRange* ranges)
{
  __m128 const minimum = _mm_set1_ps(axis.minimum);
  __m128 const inverseRange = _mm_set1_ps(axis.inverseRange);
  __m128 const zoom = _mm_set1_ps(axis.zoom);
  __m128 const offsetTerm = _mm_set1_ps(axis.offsetTerm);
  __m128 const one = _mm_set1_ps(1.0f);
  for (int i = 0; i < n; ++i)
  {
    // On a reversed axis from 0 to 1 without zoom, low 0.2 and high 0.6 become 0.8 and 0.4; the
    // min and max below put them back in order as 0.4 and 0.8.
    __m128 c = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&found[i].first), minimum), inverseRange);
    if (axis.reverse)
      c = _mm_sub_ps(one, c);
    __m128 const p = _mm_sub_ps(_mm_mul_ps(zoom, c), offsetTerm);
    // low, high = the lower, the higher of the two (kept as they are when either is NaN): with
    // them swapped in q, min and max give q's lane unless it compares below, above p's.
    __m128 const q = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 1, 2, 0));
    SPositionRange& range = ranges[i];
    _mm_storeu_ps(&range.first, _mm_shuffle_ps(_mm_min_ps(q, p), _mm_max_ps(q, p), _MM_SHUFFLE(3, 2, 1, 0)));
    // The count is an integer beside the four floats, so the vector store leaves it out.
    range.count = found[i].count;
  }
}

} // namespace

bool CCurveViewer::GetPositionRanges(float from, float step, int count, SPositionRange* ranges) const
{
  Math::ISampledFunction const* const samples = Samples();
  if (samples == nullptr)
    return false;
  // Plain linear axes take the loops below; any other mapping goes through the configurations.
  SLinearAxis x{};
  SLinearAxis y{};
  // The axes are tested separately, so one may take the fast loop while the other goes through its
  // configuration.
  bool const linearX = m_xConfig.GetLinearAxis(x);
  bool const linearY = m_yConfig.GetLinearAxis(y);
  // A display's columns at a time, in one query each; on the stack, so nothing is allocated.
  constexpr int kChunk = 512;
  float edges[kChunk + 1];
  Math::SSampleRange found[kChunk];
  // The last slot carries the closing edge of one chunk over to the next; before the first chunk
  // it holds the start of the whole row.
  edges[kChunk] = linearX ? x.ToValue(from) : m_xConfig.PositionToValue(from);
  for (int done = 0; done < count; done += kChunk)
  {
    int const n = count - done < kChunk ? count - done : kChunk;
    // Neighbouring intervals share one computed edge even across chunks, so no gap or overlap can
    // arise from rounding. With count = 600 the second chunk has done = 512 and n = 88, and its
    // edges[0] is the edge computed for index 512.
    edges[0] = edges[kChunk];
    if (linearX)
      ToArguments(x, from, step, done + 1, n, edges + 1);
    else
      for (int i = 1; i <= n; ++i)
        edges[i] = m_xConfig.PositionToValue(from + static_cast<float>(done + i) * step);
    edges[kChunk] = edges[n];
    samples->GetSampleRanges(edges, n, found);
    if (linearY)
    {
      ToPositions(y, found, n, ranges + done);
      continue;
    }
    for (int i = 0; i < n; ++i)
    {
      Math::SSampleRange const& range = found[i];
      float low = m_yConfig.ValueToPosition(range.low, false);
      float high = m_yConfig.ValueToPosition(range.high, false);
      // A reversed y axis turns the lowest value into the highest position. With a NaN the
      // comparison is false and the two stay as they are, as in ToPositions.
      if (high < low)
        std::swap(low, high);
      ranges[done + i] = SPositionRange{m_yConfig.ValueToPosition(range.first, false), low, high,
                                        m_yConfig.ValueToPosition(range.last, false), range.count};
    }
  }
  return true;
}

void CCurveViewer::ResetPositionsCounts()
{
  m_xConfig.ResetPositionsCount();
  m_yConfig.ResetPositionsCount();
}

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
