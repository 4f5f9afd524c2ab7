#pragma once

// Parameter values as vectors of floats, one value per parameter in info order, and two views
// that split and join such vectors without copying.

#include "Zentu/Containers/ValueVector.h"
#include "Zentu/Core/DynamicVector.h"

namespace Zentu {
namespace Audio {
namespace DSP {

using IConstParamsValues = Containers::IConstValueVector<float>;
using IParamsValues = Containers::IValueVector<float>;

// A complete set of values of fixed size (defaults, output values, values for SetParameters).
// Reads above the range give 0; writes outside it are ignored.
class CParamsValues : public IParamsValues
{
public:
  explicit CParamsValues(int count = 0); // all values 0
  CParamsValues(const CParamsValues& other);
  explicit CParamsValues(const IConstParamsValues& source);
  CParamsValues& operator=(const CParamsValues&) = delete;
  ~CParamsValues() override;

  int GetCount() const override { return m_count; }
  // Out of range: 0, and a write does nothing. Inline: the host adapter reads its stored
  // values every block.
  float GetValue(int index) const override
  {
    return m_values != nullptr && index >= 0 && index < m_count ? m_values[index] : 0.0f;
  }
  void SetValue(int index, float value) override
  {
    if (m_values != nullptr && index >= 0 && index < m_count)
      m_values[index] = value;
  }

private:
  float* m_values;
  int m_count;
};

// A resizable vector of values, the element type of a variations list. Access is not
// range-tested. Values are dropped when the storage is reallocated.
class CDynamicParamsValues : public IParamsValues
{
public:
  CDynamicParamsValues() = default;
  explicit CDynamicParamsValues(int count);
  CDynamicParamsValues(const CDynamicParamsValues& other);
  CDynamicParamsValues& operator=(const CDynamicParamsValues& other);
  ~CDynamicParamsValues() override = default;

  int GetCount() const override { return m_values.GetSize(); }
  float GetValue(int index) const override { return m_values[index]; }
  void SetValue(int index, float value) override { m_values[index] = value; }

  void Resize(int count, bool allowShrink) { m_values.Resize(count, allowShrink); }
  int GetCapacity() const { return m_values.GetCapacity(); }
  float* GetData() { return m_values.GetData(); }
  const float* GetData() const { return m_values.GetData(); }

private:
  Core::TNCDynamicVector<float> m_values;
};

// Two value vectors read one after the other; neither is owned.
class CConstParamsValuesMux : public IConstParamsValues
{
public:
  CConstParamsValuesMux(const IConstParamsValues& first, const IConstParamsValues& second)
    : m_first(&first), m_second(&second)
  {
  }

  int GetCount() const override { return m_first->GetCount() + m_second->GetCount(); }
  float GetValue(int index) const override;

private:
  const IConstParamsValues* m_first;
  const IConstParamsValues* m_second;
};

// A contiguous range of another value vector (not owned, no range test). Writing through it does
// nothing.
class CConstParamsValuesDeMux : public IParamsValues
{
public:
  explicit CConstParamsValuesDeMux(const IConstParamsValues& source)
    : m_source(&source), m_first(0), m_count(source.GetCount())
  {
  }
  // Values first .. last of the source, both included.
  CConstParamsValuesDeMux(const IConstParamsValues& source, int first, int last)
    : m_source(&source), m_first(first), m_count(last - first + 1)
  {
  }

  int GetCount() const override { return m_count; }
  float GetValue(int index) const override { return m_source->GetValue(m_first + index); }
  void SetValue(int, float) override {}

private:
  const IConstParamsValues* m_source;
  int m_first;
  int m_count;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
