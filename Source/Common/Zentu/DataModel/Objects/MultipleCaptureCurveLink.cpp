/*
 * Combines the functions of the source curves in one operation object and passes that operation to
 * the targets as their new value. Update fills the operation with clones, writes it out and
 * empties it again, so it holds no operands between updates. SetOperation swaps in an emptied
 * clone of a prototype, such as one that CreateOperation built for a keyword.
 */
#include "Zentu/DataModel/Objects/MultipleCaptureCurveLink.h"

#include "Zentu/Math/FunctionsOperation.h"

#include <cstring>

namespace Zentu {
namespace DataModel {
namespace Objects {

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink()
  : m_operation(new Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum>(0, true))
{
}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink() = default;

void CMultipleCaptureCurveLink::SetOperation(ICurvesOperation const& prototype)
{
  // A clone always owns its operands.
  std::unique_ptr<ICurvesOperation> operation(prototype.Clone());
  // Operands of the prototype are dropped here because Update supplies its own from the current
  // sources.
  operation->SetCount(0);
  m_operation = std::move(operation);
  if (IsEnabled() && !IsTriggerOnModify())
    RunUpdate(nullptr);
}

void CMultipleCaptureCurveLink::Update(IConstCaptureCurve* source)
{
  int const count = GetSourceCount();
  m_operation->SetCount(count);
  for (int i = 0; i < count; ++i)
    m_operation->SetFunction(i, GetSource(i)->GetValue().Clone());
  for (int i = 0; i < GetTargetCount(); ++i)
  {
    // A target that is also the curve whose change started this update is not written back.
    ICaptureCurve* target = GetTarget(i);
    if (!IsSameObject(target, source))
      target->SetValue(*m_operation);
  }
  m_operation->SetCount(0);
}

ICurvesOperation* CMultipleCaptureCurveLink::CreateOperation(char const* keyword)
{
  using namespace Math;
  // Checked first because strcmp must not be given a null pointer.
  if (keyword == nullptr)
    return nullptr;
  if (std::strcmp(keyword, "+") == 0)
    return new TFunctionsOperation<&FunctionsLibrary::Sum>(0, true);
  if (std::strcmp(keyword, "-") == 0)
    return new TFunctionsOperation<&FunctionsLibrary::Difference>(0, true);
  if (std::strcmp(keyword, "*") == 0)
    return new TFunctionsOperation<&FunctionsLibrary::Product>(0, true);
  if (std::strcmp(keyword, "/") == 0)
    return new TFunctionsOperation<&FunctionsLibrary::Division>(0, true);
  return nullptr;
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
