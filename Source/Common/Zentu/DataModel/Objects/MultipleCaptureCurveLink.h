#pragma once

#include "Zentu/DataModel/MultipleCaptureObjectLink.h"
#include "Zentu/DataModel/Objects/LinkEndTypes.h"
#include "Zentu/Math/FunctionsAggregate.h"

#include <memory>

namespace Zentu {
namespace DataModel {
namespace Objects {

// The operations that combine curves: a TFunctionsOperation over Sum, Difference, Product or
// Division, seen through its operand list.
using ICurvesOperation = Math::TNFunctionsAggregate<Math::IFunction>;

// Several curves combined into one function (their sum unless set) written to several
// targets. Each update clones the sources' functions into the operation; each target keeps a
// clone of the whole operation.
class CMultipleCaptureCurveLink : public TMultipleCaptureObjectLink<IConstCaptureCurve, ICaptureCurve>
{
public:
  CMultipleCaptureCurveLink();
  ~CMultipleCaptureCurveLink() override;

  // Holds an empty, owning clone of the prototype (the caller keeps the prototype) and
  // rewrites the targets when enabled.
  void SetOperation(ICurvesOperation const& prototype);
  ICurvesOperation const& GetOperation() const { return *m_operation; }

  void Update(IConstCaptureCurve* source) override;

  // A new operation for a keyword: "+", "-", "*", "/"; null for anything else.
  static ICurvesOperation* CreateOperation(char const* keyword);

private:
  std::unique_ptr<ICurvesOperation> m_operation;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
