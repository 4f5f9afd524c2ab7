/*
 * Resizes, trims and copies the value sets of a block. Every resize here passes false for
 * allowShrink, so storage once reached stays available to later blocks. Compact relies on
 * HasNonZero to find where the trailing zero sets begin.
 */
#include "Zentu/Audio/DSP/ParamsVariations.h"

namespace Zentu {
namespace Audio {
namespace DSP {

namespace {

bool HasNonZero(const IConstParamsValues& values)
{
  const int count = values.GetCount();
  for (int i = 0; i < count; ++i)
  {
    if (!(values.GetValue(i) == 0.0f))
      return true;
  }
  return false;
}

} // namespace

CDynamicParamsVariations::CDynamicParamsVariations(int setCount, int valueCount) : m_sets(setCount)
{
  SetValuesCount(valueCount);
}

void CDynamicParamsVariations::SetValuesCount(int count)
{
  for (CDynamicParamsValues& set : m_sets)
    set.Resize(count, false);
}

void CDynamicParamsVariations::Compact()
{
  const int count = GetCount();
  int keep = count;
  // Scans from the end and stops at the first non-zero set, so a zero set before it stays. With
  // sets 1 and 2 both zero, keep ends at 1.
  for (int k = count - 1; k >= 1; --k)
  {
    if (HasNonZero(m_sets[k]))
      break;
    keep = k;
  }
  if (keep != count)
    m_sets.Resize(keep, false);
}

void CDynamicParamsVariations::CopySubRange(const IParamsVariations& source, int first, int count)
{
  const int setCount = source.GetCount();
  m_sets.Resize(setCount, false);
  for (int i = 0; i < setCount; ++i)
  {
    const IConstParamsValues& from = source.Get(i);
    CDynamicParamsValues& to = m_sets[i];
    // The target is resized before the source is read, so source must not be this list.
    to.Resize(count, false);
    for (int j = 0; j < count; ++j)
      to.SetValue(j, from.GetValue(first + j));
  }
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
