// The registrations every module makes while it loads, in their fixed order. Each flag below is
// an explicit specialisation, so its initialisation is ordered: the flags are set one after the
// other, top to bottom, and that is the order in which the pairs join the registry. The layers'
// own registrations register the same pairs; a pair registers once, whoever asks first.
// This unit is linked as an object file into every program that links the umbrella library, so a
// program that only reads saved data still finds every type registered.

#include "Zentu/Module/RegistrationTable.h"

#include "Zentu/Audio/DSP/FilterCascadeGainResponse.h"
#include "Zentu/Audio/DSP/FilterResponse.h"
#include "Zentu/Audio/DSP/TodBFunction.h"
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionProxy.h"
#include "Zentu/Math/FunctionsCombination.h"
#include "Zentu/Math/FunctionsComposition.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/FunctionsOperation.h"
#include "Zentu/Math/LUTFunction.h"
#include "Zentu/Math/SweptValues.h"
#include "Zentu/Runtime/StaticFactory.h"
#include "Zentu/Serialization/DataBuffer.h"

namespace {

using namespace Zentu::Math;
using namespace Zentu::Audio::DSP::Algorithm;
using Zentu::Audio::Plugin::CMIDICCSetting;
using Zentu::Serialization::CDataBuffer;
namespace FL = Zentu::Math::FunctionsLibrary;

template <class T, class I = T>
using TFlag = Zentu::Runtime::TStaticFactory<T, I>;

} // namespace

// 1
template <>
const bool TFlag<CConstantFunction>::registered = TFlag<CConstantFunction>::Register();
template <>
const bool TFlag<CConstantFunction, IFunction>::registered = TFlag<CConstantFunction, IFunction>::Register();
// 2
template <>
const bool TFlag<CNearestLUTFunction>::registered = TFlag<CNearestLUTFunction>::Register();
template <>
const bool TFlag<CNearestLUTFunction, IFunction>::registered = TFlag<CNearestLUTFunction, IFunction>::Register();
// 3
template <>
const bool TFlag<CLinearLUTFunction>::registered = TFlag<CLinearLUTFunction>::Register();
template <>
const bool TFlag<CLinearLUTFunction, IFunction>::registered = TFlag<CLinearLUTFunction, IFunction>::Register();
// 4
template <>
const bool TFlag<CSplineLUTFunction>::registered = TFlag<CSplineLUTFunction>::Register();
template <>
const bool TFlag<CSplineLUTFunction, IFunction>::registered = TFlag<CSplineLUTFunction, IFunction>::Register();
// 5
template <>
const bool TFlag<CCircularLUTFunction>::registered = TFlag<CCircularLUTFunction>::Register();
template <>
const bool TFlag<CCircularLUTFunction, IFunction>::registered = TFlag<CCircularLUTFunction, IFunction>::Register();
// 6
template <>
const bool TFlag<CDeprecatedCircularLUTFunction>::registered = TFlag<CDeprecatedCircularLUTFunction>::Register();
template <>
const bool TFlag<CDeprecatedCircularLUTFunction, IFunction>::registered = TFlag<CDeprecatedCircularLUTFunction, IFunction>::Register();
// 7
template <>
const bool TFlag<TFunctionsOperation<&FL::Product>>::registered = TFlag<TFunctionsOperation<&FL::Product>>::Register();
template <>
const bool TFlag<TFunctionsOperation<&FL::Product>, IFunction>::registered = TFlag<TFunctionsOperation<&FL::Product>, IFunction>::Register();
// 8
template <>
const bool TFlag<CFunctionsComposition>::registered = TFlag<CFunctionsComposition>::Register();
template <>
const bool TFlag<CFunctionsComposition, IFunction>::registered = TFlag<CFunctionsComposition, IFunction>::Register();
// 9
template <>
const bool TFlag<TFunctionsOperation<&FL::Difference>>::registered = TFlag<TFunctionsOperation<&FL::Difference>>::Register();
template <>
const bool TFlag<TFunctionsOperation<&FL::Difference>, IFunction>::registered = TFlag<TFunctionsOperation<&FL::Difference>, IFunction>::Register();
// 10
template <>
const bool TFlag<TFunctionsOperation<&FL::Sum>>::registered = TFlag<TFunctionsOperation<&FL::Sum>>::Register();
template <>
const bool TFlag<TFunctionsOperation<&FL::Sum>, IFunction>::registered = TFlag<TFunctionsOperation<&FL::Sum>, IFunction>::Register();
// 11
template <>
const bool TFlag<CFilterCascadeGainResponse>::registered = TFlag<CFilterCascadeGainResponse>::Register();
template <>
const bool TFlag<CFilterCascadeGainResponse, IFunction>::registered = TFlag<CFilterCascadeGainResponse, IFunction>::Register();
// 12
template <>
const bool TFlag<CBiquadGain>::registered = TFlag<CBiquadGain>::Register();
template <>
const bool TFlag<CBiquadGain, IFunction>::registered = TFlag<CBiquadGain, IFunction>::Register();
// 13
template <>
const bool TFlag<CBiquadPhaseShift>::registered = TFlag<CBiquadPhaseShift>::Register();
template <>
const bool TFlag<CBiquadPhaseShift, IFunction>::registered = TFlag<CBiquadPhaseShift, IFunction>::Register();
// 14
template <>
const bool TFlag<CTodBFunction>::registered = TFlag<CTodBFunction>::Register();
template <>
const bool TFlag<CTodBFunction, IFunction>::registered = TFlag<CTodBFunction, IFunction>::Register();
// 15
template <>
const bool TFlag<CMIDICCSetting>::registered = TFlag<CMIDICCSetting>::Register();
// 16
template <>
const bool TFlag<CMonoQuadGain>::registered = TFlag<CMonoQuadGain>::Register();
template <>
const bool TFlag<CMonoQuadGain, IFunction>::registered = TFlag<CMonoQuadGain, IFunction>::Register();
// 17
template <>
const bool TFlag<CMonoQuadPhaseShift>::registered = TFlag<CMonoQuadPhaseShift>::Register();
template <>
const bool TFlag<CMonoQuadPhaseShift, IFunction>::registered = TFlag<CMonoQuadPhaseShift, IFunction>::Register();
// 18
template <>
const bool TFlag<CDataBuffer>::registered = TFlag<CDataBuffer>::Register();
// 19
template <>
const bool TFlag<TFunctionsOperation<&FL::Division>>::registered = TFlag<TFunctionsOperation<&FL::Division>>::Register();
template <>
const bool TFlag<TFunctionsOperation<&FL::Division>, IFunction>::registered = TFlag<TFunctionsOperation<&FL::Division>, IFunction>::Register();
// 20
template <>
const bool TFlag<TFunction<&FL::Identity>>::registered = TFlag<TFunction<&FL::Identity>>::Register();
template <>
const bool TFlag<TFunction<&FL::Identity>, IFunction>::registered = TFlag<TFunction<&FL::Identity>, IFunction>::Register();
// 21
template <>
const bool TFlag<TFunction<&FL::Negate>>::registered = TFlag<TFunction<&FL::Negate>>::Register();
template <>
const bool TFlag<TFunction<&FL::Negate>, IFunction>::registered = TFlag<TFunction<&FL::Negate>, IFunction>::Register();
// 22
template <>
const bool TFlag<TFunction<&FL::Square>>::registered = TFlag<TFunction<&FL::Square>>::Register();
template <>
const bool TFlag<TFunction<&FL::Square>, IFunction>::registered = TFlag<TFunction<&FL::Square>, IFunction>::Register();
// 23
template <>
const bool TFlag<TFunction<&FL::SquareRoot>>::registered = TFlag<TFunction<&FL::SquareRoot>>::Register();
template <>
const bool TFlag<TFunction<&FL::SquareRoot>, IFunction>::registered = TFlag<TFunction<&FL::SquareRoot>, IFunction>::Register();
// 24
template <>
const bool TFlag<TFunction<&FL::Exp>>::registered = TFlag<TFunction<&FL::Exp>>::Register();
template <>
const bool TFlag<TFunction<&FL::Exp>, IFunction>::registered = TFlag<TFunction<&FL::Exp>, IFunction>::Register();
// 25
template <>
const bool TFlag<TFunction<&FL::Log>>::registered = TFlag<TFunction<&FL::Log>>::Register();
template <>
const bool TFlag<TFunction<&FL::Log>, IFunction>::registered = TFlag<TFunction<&FL::Log>, IFunction>::Register();
// 26
template <>
const bool TFlag<TFunction<&FL::NormExp>>::registered = TFlag<TFunction<&FL::NormExp>>::Register();
template <>
const bool TFlag<TFunction<&FL::NormExp>, IFunction>::registered = TFlag<TFunction<&FL::NormExp>, IFunction>::Register();
// 27
template <>
const bool TFlag<TFunction<&FL::NormLog>>::registered = TFlag<TFunction<&FL::NormLog>>::Register();
template <>
const bool TFlag<TFunction<&FL::NormLog>, IFunction>::registered = TFlag<TFunction<&FL::NormLog>, IFunction>::Register();
// 28
template <>
const bool TFlag<TFunction<&FL::NormExp1>>::registered = TFlag<TFunction<&FL::NormExp1>>::Register();
template <>
const bool TFlag<TFunction<&FL::NormExp1>, IFunction>::registered = TFlag<TFunction<&FL::NormExp1>, IFunction>::Register();
// 29
template <>
const bool TFlag<TFunction<&FL::NormLog1>>::registered = TFlag<TFunction<&FL::NormLog1>>::Register();
template <>
const bool TFlag<TFunction<&FL::NormLog1>, IFunction>::registered = TFlag<TFunction<&FL::NormLog1>, IFunction>::Register();
// 30
template <>
const bool TFlag<TFunction<&FL::NormExp2>>::registered = TFlag<TFunction<&FL::NormExp2>>::Register();
template <>
const bool TFlag<TFunction<&FL::NormExp2>, IFunction>::registered = TFlag<TFunction<&FL::NormExp2>, IFunction>::Register();
// 31
template <>
const bool TFlag<TFunction<&FL::NormLog2>>::registered = TFlag<TFunction<&FL::NormLog2>>::Register();
template <>
const bool TFlag<TFunction<&FL::NormLog2>, IFunction>::registered = TFlag<TFunction<&FL::NormLog2>, IFunction>::Register();
// 32
template <>
const bool TFlag<TFunction<&FL::NormExp3>>::registered = TFlag<TFunction<&FL::NormExp3>>::Register();
template <>
const bool TFlag<TFunction<&FL::NormExp3>, IFunction>::registered = TFlag<TFunction<&FL::NormExp3>, IFunction>::Register();
// 33
template <>
const bool TFlag<TFunction<&FL::NormLog3>>::registered = TFlag<TFunction<&FL::NormLog3>>::Register();
template <>
const bool TFlag<TFunction<&FL::NormLog3>, IFunction>::registered = TFlag<TFunction<&FL::NormLog3>, IFunction>::Register();
// 34
template <>
const bool TFlag<TFunction<&FL::TodB>>::registered = TFlag<TFunction<&FL::TodB>>::Register();
template <>
const bool TFlag<TFunction<&FL::TodB>, IFunction>::registered = TFlag<TFunction<&FL::TodB>, IFunction>::Register();
// 35
template <>
const bool TFlag<TFunction<&FL::FromdB>>::registered = TFlag<TFunction<&FL::FromdB>>::Register();
template <>
const bool TFlag<TFunction<&FL::FromdB>, IFunction>::registered = TFlag<TFunction<&FL::FromdB>, IFunction>::Register();
// 36
template <>
const bool TFlag<TFunction<&FL::Not>>::registered = TFlag<TFunction<&FL::Not>>::Register();
template <>
const bool TFlag<TFunction<&FL::Not>, IFunction>::registered = TFlag<TFunction<&FL::Not>, IFunction>::Register();
// 37
template <>
const bool TFlag<TFunction<&FL::Cos>>::registered = TFlag<TFunction<&FL::Cos>>::Register();
template <>
const bool TFlag<TFunction<&FL::Cos>, IFunction>::registered = TFlag<TFunction<&FL::Cos>, IFunction>::Register();
// 38
template <>
const bool TFlag<TFunction<&FL::Sin>>::registered = TFlag<TFunction<&FL::Sin>>::Register();
template <>
const bool TFlag<TFunction<&FL::Sin>, IFunction>::registered = TFlag<TFunction<&FL::Sin>, IFunction>::Register();
// 39
template <>
const bool TFlag<TFunction<&FL::Tan>>::registered = TFlag<TFunction<&FL::Tan>>::Register();
template <>
const bool TFlag<TFunction<&FL::Tan>, IFunction>::registered = TFlag<TFunction<&FL::Tan>, IFunction>::Register();
// 40
template <>
const bool TFlag<TFunction<&FL::Cosh>>::registered = TFlag<TFunction<&FL::Cosh>>::Register();
template <>
const bool TFlag<TFunction<&FL::Cosh>, IFunction>::registered = TFlag<TFunction<&FL::Cosh>, IFunction>::Register();
// 41
template <>
const bool TFlag<TFunction<&FL::Sinh>>::registered = TFlag<TFunction<&FL::Sinh>>::Register();
template <>
const bool TFlag<TFunction<&FL::Sinh>, IFunction>::registered = TFlag<TFunction<&FL::Sinh>, IFunction>::Register();
// 42
template <>
const bool TFlag<TFunction<&FL::Tanh>>::registered = TFlag<TFunction<&FL::Tanh>>::Register();
template <>
const bool TFlag<TFunction<&FL::Tanh>, IFunction>::registered = TFlag<TFunction<&FL::Tanh>, IFunction>::Register();
// 43
template <>
const bool TFlag<TFunction<&FL::Floor>>::registered = TFlag<TFunction<&FL::Floor>>::Register();
template <>
const bool TFlag<TFunction<&FL::Floor>, IFunction>::registered = TFlag<TFunction<&FL::Floor>, IFunction>::Register();
// 44
template <>
const bool TFlag<TFunction<&FL::Ceil>>::registered = TFlag<TFunction<&FL::Ceil>>::Register();
template <>
const bool TFlag<TFunction<&FL::Ceil>, IFunction>::registered = TFlag<TFunction<&FL::Ceil>, IFunction>::Register();
// 45
template <>
const bool TFlag<TFunction<&FL::Round>>::registered = TFlag<TFunction<&FL::Round>>::Register();
template <>
const bool TFlag<TFunction<&FL::Round>, IFunction>::registered = TFlag<TFunction<&FL::Round>, IFunction>::Register();
// 46
template <>
const bool TFlag<TFunction<&FL::Abs>>::registered = TFlag<TFunction<&FL::Abs>>::Register();
template <>
const bool TFlag<TFunction<&FL::Abs>, IFunction>::registered = TFlag<TFunction<&FL::Abs>, IFunction>::Register();
// 47
template <>
const bool TFlag<CFunctionsCombination>::registered = TFlag<CFunctionsCombination>::Register();
template <>
const bool TFlag<CFunctionsCombination, IFunction>::registered = TFlag<CFunctionsCombination, IFunction>::Register();
// 48
template <>
const bool TFlag<CBinaryFunctionComposition>::registered = TFlag<CBinaryFunctionComposition>::Register();
template <>
const bool TFlag<CBinaryFunctionComposition, IBinaryFunction>::registered = TFlag<CBinaryFunctionComposition, IBinaryFunction>::Register();
// 49
template <>
const bool TFlag<CConstant>::registered = TFlag<CConstant>::Register();
template <>
const bool TFlag<CConstant, IConstant>::registered = TFlag<CConstant, IConstant>::Register();
// 50
template <>
const bool TFlag<CBinaryFunctionProxy>::registered = TFlag<CBinaryFunctionProxy>::Register();
template <>
const bool TFlag<CBinaryFunctionProxy, IBinaryFunction>::registered = TFlag<CBinaryFunctionProxy, IBinaryFunction>::Register();
// 51
template <>
const bool TFlag<TBinaryFunction<&FL::Average>>::registered = TFlag<TBinaryFunction<&FL::Average>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Average>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Average>, IBinaryFunction>::Register();
// 52
template <>
const bool TFlag<TBinaryFunction<&FL::Max>>::registered = TFlag<TBinaryFunction<&FL::Max>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Max>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Max>, IBinaryFunction>::Register();
// 53
template <>
const bool TFlag<TBinaryFunction<&FL::Min>>::registered = TFlag<TBinaryFunction<&FL::Min>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Min>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Min>, IBinaryFunction>::Register();
// 54
template <>
const bool TFlag<TBinaryFunction<&FL::Sum>>::registered = TFlag<TBinaryFunction<&FL::Sum>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Sum>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Sum>, IBinaryFunction>::Register();
// 55
template <>
const bool TFlag<TBinaryFunction<&FL::Difference>>::registered = TFlag<TBinaryFunction<&FL::Difference>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Difference>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Difference>, IBinaryFunction>::Register();
// 56
template <>
const bool TFlag<TBinaryFunction<&FL::Product>>::registered = TFlag<TBinaryFunction<&FL::Product>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Product>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Product>, IBinaryFunction>::Register();
// 57
template <>
const bool TFlag<TBinaryFunction<&FL::Power>>::registered = TFlag<TBinaryFunction<&FL::Power>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Power>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Power>, IBinaryFunction>::Register();
// 58
template <>
const bool TFlag<TBinaryFunction<&FL::Division>>::registered = TFlag<TBinaryFunction<&FL::Division>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Division>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Division>, IBinaryFunction>::Register();
// 59
template <>
const bool TFlag<TBinaryFunction<&FL::Module>>::registered = TFlag<TBinaryFunction<&FL::Module>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Module>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Module>, IBinaryFunction>::Register();
// 60
template <>
const bool TFlag<TBinaryFunction<&FL::Distance>>::registered = TFlag<TBinaryFunction<&FL::Distance>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Distance>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Distance>, IBinaryFunction>::Register();
// 61
template <>
const bool TFlag<TBinaryFunction<&FL::Equality>>::registered = TFlag<TBinaryFunction<&FL::Equality>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Equality>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Equality>, IBinaryFunction>::Register();
// 62
template <>
const bool TFlag<TBinaryFunction<&FL::NotEqual>>::registered = TFlag<TBinaryFunction<&FL::NotEqual>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::NotEqual>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::NotEqual>, IBinaryFunction>::Register();
// 63
template <>
const bool TFlag<TBinaryFunction<&FL::LowerThan>>::registered = TFlag<TBinaryFunction<&FL::LowerThan>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::LowerThan>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::LowerThan>, IBinaryFunction>::Register();
// 64
template <>
const bool TFlag<TBinaryFunction<&FL::LowerThanEqual>>::registered = TFlag<TBinaryFunction<&FL::LowerThanEqual>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::LowerThanEqual>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::LowerThanEqual>, IBinaryFunction>::Register();
// 65
template <>
const bool TFlag<TBinaryFunction<&FL::GreaterThan>>::registered = TFlag<TBinaryFunction<&FL::GreaterThan>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::GreaterThan>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::GreaterThan>, IBinaryFunction>::Register();
// 66
template <>
const bool TFlag<TBinaryFunction<&FL::GreaterThanEqual>>::registered = TFlag<TBinaryFunction<&FL::GreaterThanEqual>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::GreaterThanEqual>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::GreaterThanEqual>, IBinaryFunction>::Register();
// 67
template <>
const bool TFlag<TBinaryFunction<&FL::And>>::registered = TFlag<TBinaryFunction<&FL::And>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::And>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::And>, IBinaryFunction>::Register();
// 68
template <>
const bool TFlag<TBinaryFunction<&FL::Or>>::registered = TFlag<TBinaryFunction<&FL::Or>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Or>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Or>, IBinaryFunction>::Register();
// 69
template <>
const bool TFlag<TBinaryFunction<&FL::X>>::registered = TFlag<TBinaryFunction<&FL::X>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::X>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::X>, IBinaryFunction>::Register();
// 70
template <>
const bool TFlag<TBinaryFunction<&FL::Y>>::registered = TFlag<TBinaryFunction<&FL::Y>>::Register();
template <>
const bool TFlag<TBinaryFunction<&FL::Y>, IBinaryFunction>::registered = TFlag<TBinaryFunction<&FL::Y>, IBinaryFunction>::Register();
// 71
template <>
const bool TFlag<CFunctionProxy>::registered = TFlag<CFunctionProxy>::Register();
template <>
const bool TFlag<CFunctionProxy, IFunction>::registered = TFlag<CFunctionProxy, IFunction>::Register();
// 72
template <>
const bool TFlag<CBinaryFunctionsCombination>::registered = TFlag<CBinaryFunctionsCombination>::Register();
template <>
const bool TFlag<CBinaryFunctionsCombination, IBinaryFunction>::registered = TFlag<CBinaryFunctionsCombination, IBinaryFunction>::Register();
// 73
template <>
const bool TFlag<CConstantsCombination>::registered = TFlag<CConstantsCombination>::Register();
template <>
const bool TFlag<CConstantsCombination, IConstant>::registered = TFlag<CConstantsCombination, IConstant>::Register();
// 74
template <>
const bool TFlag<CConstantBinaryFunction>::registered = TFlag<CConstantBinaryFunction>::Register();
template <>
const bool TFlag<CConstantBinaryFunction, IBinaryFunction>::registered = TFlag<CConstantBinaryFunction, IBinaryFunction>::Register();
// 75
template <>
const bool TFlag<CConstantComposition>::registered = TFlag<CConstantComposition>::Register();
template <>
const bool TFlag<CConstantComposition, IConstant>::registered = TFlag<CConstantComposition, IConstant>::Register();
// 76
template <>
const bool TFlag<CSweptValues>::registered = TFlag<CSweptValues>::Register();
template <>
const bool TFlag<CSweptValues, IFunction>::registered = TFlag<CSweptValues, IFunction>::Register();
// 77
template <>
const bool TFlag<CSweptCurvesFunction>::registered = TFlag<CSweptCurvesFunction>::Register();
template <>
const bool TFlag<CSweptCurvesFunction, IBinaryFunction>::registered = TFlag<CSweptCurvesFunction, IBinaryFunction>::Register();

namespace Zentu::Module {

namespace {

template <class T, class I = T>
constexpr SRegistrationRow Row()
{
  return {&Runtime::TClassId<T>::Get, &Runtime::TClassId<I>::Get, &TFlag<T, I>::registered};
}

// The same pairs in the same order as the flags above.
constexpr SRegistrationRow kRows[] = {
    Row<CConstantFunction>(),
    Row<CConstantFunction, IFunction>(),
    Row<CNearestLUTFunction>(),
    Row<CNearestLUTFunction, IFunction>(),
    Row<CLinearLUTFunction>(),
    Row<CLinearLUTFunction, IFunction>(),
    Row<CSplineLUTFunction>(),
    Row<CSplineLUTFunction, IFunction>(),
    Row<CCircularLUTFunction>(),
    Row<CCircularLUTFunction, IFunction>(),
    Row<CDeprecatedCircularLUTFunction>(),
    Row<CDeprecatedCircularLUTFunction, IFunction>(),
    Row<TFunctionsOperation<&FL::Product>>(),
    Row<TFunctionsOperation<&FL::Product>, IFunction>(),
    Row<CFunctionsComposition>(),
    Row<CFunctionsComposition, IFunction>(),
    Row<TFunctionsOperation<&FL::Difference>>(),
    Row<TFunctionsOperation<&FL::Difference>, IFunction>(),
    Row<TFunctionsOperation<&FL::Sum>>(),
    Row<TFunctionsOperation<&FL::Sum>, IFunction>(),
    Row<CFilterCascadeGainResponse>(),
    Row<CFilterCascadeGainResponse, IFunction>(),
    Row<CBiquadGain>(),
    Row<CBiquadGain, IFunction>(),
    Row<CBiquadPhaseShift>(),
    Row<CBiquadPhaseShift, IFunction>(),
    Row<CTodBFunction>(),
    Row<CTodBFunction, IFunction>(),
    Row<CMIDICCSetting>(),
    Row<CMonoQuadGain>(),
    Row<CMonoQuadGain, IFunction>(),
    Row<CMonoQuadPhaseShift>(),
    Row<CMonoQuadPhaseShift, IFunction>(),
    Row<CDataBuffer>(),
    Row<TFunctionsOperation<&FL::Division>>(),
    Row<TFunctionsOperation<&FL::Division>, IFunction>(),
    Row<TFunction<&FL::Identity>>(),
    Row<TFunction<&FL::Identity>, IFunction>(),
    Row<TFunction<&FL::Negate>>(),
    Row<TFunction<&FL::Negate>, IFunction>(),
    Row<TFunction<&FL::Square>>(),
    Row<TFunction<&FL::Square>, IFunction>(),
    Row<TFunction<&FL::SquareRoot>>(),
    Row<TFunction<&FL::SquareRoot>, IFunction>(),
    Row<TFunction<&FL::Exp>>(),
    Row<TFunction<&FL::Exp>, IFunction>(),
    Row<TFunction<&FL::Log>>(),
    Row<TFunction<&FL::Log>, IFunction>(),
    Row<TFunction<&FL::NormExp>>(),
    Row<TFunction<&FL::NormExp>, IFunction>(),
    Row<TFunction<&FL::NormLog>>(),
    Row<TFunction<&FL::NormLog>, IFunction>(),
    Row<TFunction<&FL::NormExp1>>(),
    Row<TFunction<&FL::NormExp1>, IFunction>(),
    Row<TFunction<&FL::NormLog1>>(),
    Row<TFunction<&FL::NormLog1>, IFunction>(),
    Row<TFunction<&FL::NormExp2>>(),
    Row<TFunction<&FL::NormExp2>, IFunction>(),
    Row<TFunction<&FL::NormLog2>>(),
    Row<TFunction<&FL::NormLog2>, IFunction>(),
    Row<TFunction<&FL::NormExp3>>(),
    Row<TFunction<&FL::NormExp3>, IFunction>(),
    Row<TFunction<&FL::NormLog3>>(),
    Row<TFunction<&FL::NormLog3>, IFunction>(),
    Row<TFunction<&FL::TodB>>(),
    Row<TFunction<&FL::TodB>, IFunction>(),
    Row<TFunction<&FL::FromdB>>(),
    Row<TFunction<&FL::FromdB>, IFunction>(),
    Row<TFunction<&FL::Not>>(),
    Row<TFunction<&FL::Not>, IFunction>(),
    Row<TFunction<&FL::Cos>>(),
    Row<TFunction<&FL::Cos>, IFunction>(),
    Row<TFunction<&FL::Sin>>(),
    Row<TFunction<&FL::Sin>, IFunction>(),
    Row<TFunction<&FL::Tan>>(),
    Row<TFunction<&FL::Tan>, IFunction>(),
    Row<TFunction<&FL::Cosh>>(),
    Row<TFunction<&FL::Cosh>, IFunction>(),
    Row<TFunction<&FL::Sinh>>(),
    Row<TFunction<&FL::Sinh>, IFunction>(),
    Row<TFunction<&FL::Tanh>>(),
    Row<TFunction<&FL::Tanh>, IFunction>(),
    Row<TFunction<&FL::Floor>>(),
    Row<TFunction<&FL::Floor>, IFunction>(),
    Row<TFunction<&FL::Ceil>>(),
    Row<TFunction<&FL::Ceil>, IFunction>(),
    Row<TFunction<&FL::Round>>(),
    Row<TFunction<&FL::Round>, IFunction>(),
    Row<TFunction<&FL::Abs>>(),
    Row<TFunction<&FL::Abs>, IFunction>(),
    Row<CFunctionsCombination>(),
    Row<CFunctionsCombination, IFunction>(),
    Row<CBinaryFunctionComposition>(),
    Row<CBinaryFunctionComposition, IBinaryFunction>(),
    Row<CConstant>(),
    Row<CConstant, IConstant>(),
    Row<CBinaryFunctionProxy>(),
    Row<CBinaryFunctionProxy, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Average>>(),
    Row<TBinaryFunction<&FL::Average>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Max>>(),
    Row<TBinaryFunction<&FL::Max>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Min>>(),
    Row<TBinaryFunction<&FL::Min>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Sum>>(),
    Row<TBinaryFunction<&FL::Sum>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Difference>>(),
    Row<TBinaryFunction<&FL::Difference>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Product>>(),
    Row<TBinaryFunction<&FL::Product>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Power>>(),
    Row<TBinaryFunction<&FL::Power>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Division>>(),
    Row<TBinaryFunction<&FL::Division>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Module>>(),
    Row<TBinaryFunction<&FL::Module>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Distance>>(),
    Row<TBinaryFunction<&FL::Distance>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Equality>>(),
    Row<TBinaryFunction<&FL::Equality>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::NotEqual>>(),
    Row<TBinaryFunction<&FL::NotEqual>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::LowerThan>>(),
    Row<TBinaryFunction<&FL::LowerThan>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::LowerThanEqual>>(),
    Row<TBinaryFunction<&FL::LowerThanEqual>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::GreaterThan>>(),
    Row<TBinaryFunction<&FL::GreaterThan>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::GreaterThanEqual>>(),
    Row<TBinaryFunction<&FL::GreaterThanEqual>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::And>>(),
    Row<TBinaryFunction<&FL::And>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Or>>(),
    Row<TBinaryFunction<&FL::Or>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::X>>(),
    Row<TBinaryFunction<&FL::X>, IBinaryFunction>(),
    Row<TBinaryFunction<&FL::Y>>(),
    Row<TBinaryFunction<&FL::Y>, IBinaryFunction>(),
    Row<CFunctionProxy>(),
    Row<CFunctionProxy, IFunction>(),
    Row<CBinaryFunctionsCombination>(),
    Row<CBinaryFunctionsCombination, IBinaryFunction>(),
    Row<CConstantsCombination>(),
    Row<CConstantsCombination, IConstant>(),
    Row<CConstantBinaryFunction>(),
    Row<CConstantBinaryFunction, IBinaryFunction>(),
    Row<CConstantComposition>(),
    Row<CConstantComposition, IConstant>(),
    Row<CSweptValues>(),
    Row<CSweptValues, IFunction>(),
    Row<CSweptCurvesFunction>(),
    Row<CSweptCurvesFunction, IBinaryFunction>(),
};

} // namespace

const SRegistrationRow* GetRegistrationTable(int& count)
{
  count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
  return kRows;
}

} // namespace Zentu::Module
