#include "Zentu/Audio/Plugin/OutputObjects.h"

#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/FunctionsOperation.h"
#include "Zentu/Math/LUTFunction.h"

#include <typeinfo>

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

// A ring that was copied from the same one before takes only the samples pushed since: the
// whole ring, once per display period, would cost the audio thread more than the audio does.
template <class T>
bool CopyRing(Math::IFunction& dst, const Math::IFunction& src, bool apply)
{
  auto& to = dynamic_cast<Math::TCircularLUTFunction<T>&>(dst);
  const auto& from = dynamic_cast<const Math::TCircularLUTFunction<T>&>(src);
  if (!CircularStorageMatches(to, from))
    return false;
  if (apply)
    to.CopyFrom(from);
  return true;
}

bool AlwaysMatches(const Math::CConstantFunction&, const Math::CConstantFunction&)
{
  return true;
}

bool CopyFunction(Math::IFunction& dst, const Math::IFunction& src, bool apply);

// An operation's clone owns its members, made by Clone and so never const objects.
bool CopyOperation(Math::IFunction& dst, const Math::IFunction& src, bool apply)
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
    if (source != nullptr && !CopyFunction(*target, *source, apply))
      return false;
  }
  return true;
}

bool CopyFunction(Math::IFunction& dst, const Math::IFunction& src, bool apply)
{
  const std::type_info& kind = typeid(src);
  if (typeid(dst) != kind)
    return false;
  if (kind == typeid(Math::CCircularLUTFunction))
    return CopyRing<Math::CSplineLookupTable>(dst, src, apply);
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
    return CopyOperation(dst, src, apply);
  return false;
}

} // namespace

bool CopyFunctionInPlace(Math::IFunction& dst, const Math::IFunction& src)
{
  return CopyFunction(dst, src, false) && CopyFunction(dst, src, true);
}

bool CopyFunctionInPlace(Math::IBinaryFunction&, const Math::IBinaryFunction&)
{
  return false;
}

} // namespace Zentu::Audio::Plugin::Detail
