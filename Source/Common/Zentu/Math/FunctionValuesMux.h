#pragma once

// CConstFunctionValuesMux: two read-only vectors of function references seen as one, the
// first vector's functions then the second's (a stereo filter's output curves: the left
// channel's, then the right's). Owns nothing; both vectors must outlive it. Counts are asked
// at every call, so a source that changes its count is seen at once; a source not set yet
// (null) counts as empty. Indexes are not checked: 0 <= index < GetCount().

#include "Zentu/Containers/ValueVector.h"
#include "Zentu/Math/Function.h"

namespace Zentu {
namespace Math {

class CConstFunctionValuesMux : public virtual Containers::IConstValueVector<const IFunction&>
{
public:
  using Source = Containers::IConstValueVector<const IFunction&>;

  CConstFunctionValuesMux(const Source* first, const Source* second);
  ~CConstFunctionValuesMux() override;

  int GetCount() const override;
  const IFunction& GetValue(int index) const override;

  // Replaces the sources (not owned).
  void SetSources(const Source* first, const Source* second);

private:
  const Source* m_first;
  const Source* m_second;
};

} // namespace Math
} // namespace Zentu
