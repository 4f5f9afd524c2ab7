#pragma once

// How the model factory ties a formula object to the model objects its formula names: the
// pre-pass marks every name as a used identifier, so those objects get built; the parse queues
// one binding per name, resolved in the linking pass (value names as read-only parameters,
// function names as read-only curves, two-argument function names as read-only surfaces).

#include "Zentu/Containers/Iterator.h"
#include "Zentu/Math/Function.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/ParametrizedCaptureObject.h"
#include "Zentu/SkinEngine/ParametrizedFunction.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"

#include <memory>

namespace Zentu {
namespace SkinEngine {

enum class EFormulaObjectKind
{
  kParam,  // FORMULA_PARAM: a constant
  kCurve,  // FORMULA_CURVE: a function of "x"
  kSurface // FORMULA_SURFACE: a function of "x" and "y"
};

// Marks every name of the formula as used. The formula is built with the variables "x" (and
// "y"), whatever the element's variable attributes say. False when the text is no valid
// formula; nothing is logged (the parse reports it).
bool RecordFormulaUsedIds(EFormulaObjectKind kind, const char* text, ISkinModelExposure& exposure);

template <class I>
void RecordFormulaUsedIds(const Math::TIParametrizedFunction<I>& formula, ISkinModelExposure& exposure);

// Queues one binding per name on commands: every value name, then every function name, then
// every two-argument function name, each list in the formula's name order.
template <class Function, class Base, class Interface>
void QueueFormulaBindings(DataModel::Objects::TParametrizedCaptureObject<Function, Base, Interface>& object,
                          ISkinDynamicObjectsDictionary& lookup, CConnectCommandList& commands);

// ---------------------------------------------------------------------------------------------

namespace Detail {

template <class Visit>
void ForEachName(Containers::IConstValueIterator<const char*>* created, Visit visit)
{
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(created);
  if (names == nullptr)
    return;
  for (names->First(); !names->IsDone(); names->Next())
    visit(names->Get());
}

} // namespace Detail

template <class I>
void RecordFormulaUsedIds(const Math::TIParametrizedFunction<I>& formula, ISkinModelExposure& exposure)
{
  auto record = [&exposure](const char* name) { exposure.AddUsedId(name); };
  Detail::ForEachName(formula.CreateParameterNamesIterator(), record);
  Detail::ForEachName(formula.CreateFunctionParameterNamesIterator(), record);
  Detail::ForEachName(formula.CreateBinaryFunctionParameterNamesIterator(), record);
}

template <class Function, class Base, class Interface>
void QueueFormulaBindings(DataModel::Objects::TParametrizedCaptureObject<Function, Base, Interface>& object,
                          ISkinDynamicObjectsDictionary& lookup, CConnectCommandList& commands)
{
  using Object = DataModel::Objects::TParametrizedCaptureObject<Function, Base, Interface>;
  const auto* formula = object.GetFormula();
  if (formula == nullptr)
    return;
  Detail::ForEachName(formula->CreateParameterNamesIterator(), [&](const char* name) {
    commands.push_back(std::make_unique<TConnectByRefWithIdCommand<Object, IConstCaptureParam>>(
        &lookup, &object, static_cast<void (Object::*)(const char*, IConstCaptureParam&)>(&Object::AddParameter),
        name));
  });
  Detail::ForEachName(formula->CreateFunctionParameterNamesIterator(), [&](const char* name) {
    commands.push_back(std::make_unique<TConnectByRefWithIdCommand<Object, IConstCaptureCurve>>(
        &lookup, &object, static_cast<void (Object::*)(const char*, IConstCaptureCurve&)>(&Object::AddParameter),
        name));
  });
  Detail::ForEachName(formula->CreateBinaryFunctionParameterNamesIterator(), [&](const char* name) {
    commands.push_back(std::make_unique<TConnectByRefWithIdCommand<Object, IConstCaptureSurface>>(
        &lookup, &object, static_cast<void (Object::*)(const char*, IConstCaptureSurface&)>(&Object::AddParameter),
        name));
  });
}

} // namespace SkinEngine
} // namespace Zentu
