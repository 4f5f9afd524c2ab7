#include "Zentu/Audio/Plugin/OutputObjects.h"

#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/FunctionsOperation.h"
#include "Zentu/Math/LUTFunction.h"

#include <typeinfo>
#include <utility>

namespace Zentu::Audio::Plugin::Detail {

namespace {

template <class Table>
bool SameStorage(const Table& a, const Table& b)
{
  return a.GetStorageSize() == b.GetStorageSize();
}

// With apply false only tells whether the copy can be made without allocating; with apply true
// makes it (after a successful check, so that a failure never leaves dst half copied).
template <class F>
bool CopyAs(Math::IFunction& dst, const Math::IFunction& src, bool apply, bool (*check)(const F&, const F&))
{
  auto& to = dynamic_cast<F&>(dst);
  const auto& from = dynamic_cast<const F&>(src);
  if (!check(to, from))
    return false;
  if (apply)
    to = from;
  return true;
}

template <class T>
bool LUTStorageMatches(const Math::TLUTFunction<T>& a, const Math::TLUTFunction<T>& b)
{
  return SameStorage(a.GetTable(), b.GetTable());
}

template <class T>
bool CircularStorageMatches(const Math::TCircularLUTFunction<T>& a, const Math::TCircularLUTFunction<T>& b)
{
  return SameStorage(a.GetTable(), b.GetTable());
}

// How a copy is made: from the source itself, or from a sibling copy of it (a slot brought up
// to the current one).
enum class ECopy
{
  FromSource,
  FromSibling
};

// A ring that was copied from the same one before takes only the samples pushed since: the
// whole ring, once per display period, would cost the audio thread more than the audio does.
template <class T>
bool CopyRing(Math::IFunction& dst, const Math::IFunction& src, bool apply, ECopy how)
{
  auto& to = dynamic_cast<Math::TCircularLUTFunction<T>&>(dst);
  const auto& from = dynamic_cast<const Math::TCircularLUTFunction<T>&>(src);
  if (!CircularStorageMatches(to, from))
    return false;
  if (apply)
    how == ECopy::FromSibling ? to.FollowSibling(from) : to.CopyFrom(from);
  return true;
}

bool AlwaysMatches(const Math::CConstantFunction&, const Math::CConstantFunction&)
{
  return true;
}

bool CopyFunction(Math::IFunction& dst, const Math::IFunction& src, bool apply, ECopy how);

// An operation's clone owns its members, made by Clone and so never const objects.
bool CopyOperation(Math::IFunction& dst, const Math::IFunction& src, bool apply, ECopy how)
{
  auto& to = dynamic_cast<Math::TNFunctionsAggregate<Math::IFunction>&>(dst);
  const auto& from = dynamic_cast<const Math::TNFunctionsAggregate<Math::IFunction>&>(src);
  if (to.GetCount() != from.GetCount() || !to.IsOwning())
    return false;
  for (int i = 0; i < from.GetCount(); ++i)
  {
    const Math::IFunction* source = from.GetFunction(i);
    auto* target = const_cast<Math::IFunction*>(to.GetFunction(i));
    if ((source == nullptr) != (target == nullptr))
      return false;
    if (source != nullptr && !CopyFunction(*target, *source, apply, how))
      return false;
  }
  return true;
}

bool CopyFunction(Math::IFunction& dst, const Math::IFunction& src, bool apply, ECopy how)
{
  const std::type_info& kind = typeid(src);
  if (typeid(dst) != kind)
    return false;
  if (kind == typeid(Math::CCircularLUTFunction))
    return CopyRing<Math::CSplineLookupTable>(dst, src, apply, how);
  if (kind == typeid(Math::CSplineLUTFunction))
    return CopyAs<Math::CSplineLUTFunction>(dst, src, apply, &LUTStorageMatches<Math::CSplineLookupTable>);
  if (kind == typeid(Math::CLinearLUTFunction))
    return CopyAs<Math::CLinearLUTFunction>(dst, src, apply, &LUTStorageMatches<Math::CLinearLookupTable>);
  if (kind == typeid(Math::CNearestLUTFunction))
    return CopyAs<Math::CNearestLUTFunction>(dst, src, apply, &LUTStorageMatches<Math::CNearestLookupTable>);
  if (kind == typeid(Math::CConstantFunction))
    return CopyAs<Math::CConstantFunction>(dst, src, apply, &AlwaysMatches);
  if (kind == typeid(Math::TFunctionsOperation<&Math::FunctionsLibrary::Product>) ||
      kind == typeid(Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum>) ||
      kind == typeid(Math::TFunctionsOperation<&Math::FunctionsLibrary::Difference>) ||
      kind == typeid(Math::TFunctionsOperation<&Math::FunctionsLibrary::Division>))
    return CopyOperation(dst, src, apply, how);
  return false;
}

// The parts of a plan, each over its own kind.
template <class T>
bool CopyRingPart(void* to, const void* from)
{
  auto& target = *static_cast<Math::TCircularLUTFunction<T>*>(to);
  const auto& source = *static_cast<const Math::TCircularLUTFunction<T>*>(from);
  if (!CircularStorageMatches(std::as_const(target), source))
    return false;
  target.CopyFrom(source);
  return true;
}

template <class F>
bool CopyLUTPart(void* to, const void* from)
{
  auto& target = *static_cast<F*>(to);
  const auto& source = *static_cast<const F*>(from);
  if (!SameStorage(std::as_const(target).GetTable(), source.GetTable()))
    return false;
  target = source;
  return true;
}

bool CopyConstantPart(void* to, const void* from)
{
  *static_cast<Math::CConstantFunction*>(to) = *static_cast<const Math::CConstantFunction*>(from);
  return true;
}

template <class F>
SCopyPlan::SPart Part(bool (*copy)(void*, const void*), Math::IFunction& dst, const Math::IFunction& src)
{
  return SCopyPlan::SPart{copy, &dynamic_cast<F&>(dst), &dynamic_cast<const F&>(src)};
}

// The part that copies a function of a kind without members; false when the kind has none here.
bool LeafPart(Math::IFunction& dst, const Math::IFunction& src, SCopyPlan::SPart& part)
{
  const std::type_info& kind = typeid(src);
  if (kind == typeid(Math::CCircularLUTFunction))
    part = Part<Math::CCircularLUTFunction>(&CopyRingPart<Math::CSplineLookupTable>, dst, src);
  else if (kind == typeid(Math::CSplineLUTFunction))
    part = Part<Math::CSplineLUTFunction>(&CopyLUTPart<Math::CSplineLUTFunction>, dst, src);
  else if (kind == typeid(Math::CLinearLUTFunction))
    part = Part<Math::CLinearLUTFunction>(&CopyLUTPart<Math::CLinearLUTFunction>, dst, src);
  else if (kind == typeid(Math::CNearestLUTFunction))
    part = Part<Math::CNearestLUTFunction>(&CopyLUTPart<Math::CNearestLUTFunction>, dst, src);
  else if (kind == typeid(Math::CConstantFunction))
    part = Part<Math::CConstantFunction>(&CopyConstantPart, dst, src);
  else
    return false;
  return true;
}

bool IsOperation(const std::type_info& kind)
{
  return kind == typeid(Math::TFunctionsOperation<&Math::FunctionsLibrary::Product>) ||
         kind == typeid(Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum>) ||
         kind == typeid(Math::TFunctionsOperation<&Math::FunctionsLibrary::Difference>) ||
         kind == typeid(Math::TFunctionsOperation<&Math::FunctionsLibrary::Division>);
}

using CAggregate = Math::TNFunctionsAggregate<Math::IFunction>;

// The plan for dst and src, just copied one into the other; none (target null) for kinds it does
// not take apart: an operation of operations, or of more members than a plan holds.
SCopyPlan MakePlan(Math::IFunction& dst, const Math::IFunction& src)
{
  SCopyPlan plan;
  if (typeid(dst) != typeid(src))
    return plan;
  if (LeafPart(dst, src, plan.part[0]))
  {
    plan.parts = 1;
  }
  else if (IsOperation(typeid(src)))
  {
    auto& to = dynamic_cast<CAggregate&>(dst);
    const auto& from = dynamic_cast<const CAggregate&>(src);
    if (from.GetCount() > SCopyPlan::kMostParts || to.GetCount() != from.GetCount())
      return plan;
    plan.targetOperation = &to;
    plan.sourceOperation = &from;
    plan.members = from.GetCount();
    for (int i = 0; i < from.GetCount(); ++i)
    {
      const Math::IFunction* source = from.GetFunction(i);
      const Math::IFunction* target = to.GetFunction(i);
      plan.sourceMember[i] = source;
      plan.targetMember[i] = target;
      if (source == nullptr || target == nullptr)
        continue;
      plan.sourceKind[i] = &typeid(*source);
      plan.targetKind[i] = &typeid(*target);
      // Made by the clone, and so never a const object.
      if (typeid(*source) != typeid(*target) ||
          !LeafPart(*const_cast<Math::IFunction*>(target), *source, plan.part[plan.parts++]))
        return SCopyPlan();
    }
  }
  else
  {
    return plan;
  }
  plan.target = &dst;
  plan.source = &src;
  plan.kind = &typeid(src);
  return plan;
}

// Whether the operation's members are still the ones the plan was made over.
bool MembersStay(const SCopyPlan& plan)
{
  if (plan.sourceOperation == nullptr)
    return true;
  const auto& to = *static_cast<const CAggregate*>(plan.targetOperation);
  const auto& from = *static_cast<const CAggregate*>(plan.sourceOperation);
  if (to.GetCount() != plan.members || from.GetCount() != plan.members)
    return false;
  for (int i = 0; i < plan.members; ++i)
  {
    const Math::IFunction* target = to.GetFunction(i);
    const Math::IFunction* source = from.GetFunction(i);
    if (target != plan.targetMember[i] || source != plan.sourceMember[i])
      return false;
    if (source != nullptr && target != nullptr &&
        (typeid(*source) != *plan.sourceKind[i] || typeid(*target) != *plan.targetKind[i]))
      return false;
  }
  return true;
}

} // namespace

bool CopyFunctionInPlace(Math::IFunction& dst, const Math::IFunction& src)
{
  return CopyFunction(dst, src, false, ECopy::FromSource) && CopyFunction(dst, src, true, ECopy::FromSource);
}

bool FollowFunctionInPlace(Math::IFunction& dst, const Math::IFunction& sibling)
{
  return CopyFunction(dst, sibling, false, ECopy::FromSibling) && CopyFunction(dst, sibling, true, ECopy::FromSibling);
}

bool FollowFunctionInPlace(Math::IBinaryFunction&, const Math::IBinaryFunction&)
{
  return false;
}

bool CopyFunctionInPlace(Math::IBinaryFunction&, const Math::IBinaryFunction&)
{
  return false;
}

bool CopyFunctionInPlace(Math::IFunction& dst, const Math::IFunction& src, SCopyPlan& plan)
{
  if (plan.target == &dst && plan.source == &src && typeid(src) == *plan.kind && MembersStay(plan))
  {
    bool copied = true;
    for (int i = 0; i < plan.parts && copied; ++i)
      copied = plan.part[i].copy(plan.part[i].to, plan.part[i].from);
    // A part whose sizes changed may leave the ones before it copied: the whole copy below then
    // makes dst whole again, or the caller replaces it.
    if (copied)
      return true;
  }
  plan = SCopyPlan();
  if (!CopyFunctionInPlace(dst, src))
    return false;
  plan = MakePlan(dst, src);
  return true;
}

bool CopyFunctionInPlace(Math::IBinaryFunction&, const Math::IBinaryFunction&, SCopyPlan& plan)
{
  plan = SCopyPlan();
  return false;
}

} // namespace Zentu::Audio::Plugin::Detail
