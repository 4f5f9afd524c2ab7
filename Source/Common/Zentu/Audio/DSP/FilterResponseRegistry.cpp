// Class ids of the filter response functions and their registration with the object registry.
// The ids are defined here, out of line, so that every program that makes one of these
// functions links this unit and with it the registrations.

#include "Zentu/Audio/DSP/FilterCascadeGainResponse.h"
#include "Zentu/Audio/DSP/FilterResponse.h"
#include "Zentu/Audio/DSP/FilterResponseNames.h"
#include "Zentu/Audio/DSP/TodBFunction.h"
#include "Zentu/Runtime/StaticFactory.h"

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

const char* CBiquadGain::StaticClassId() { return ClassIds::kBiquadGain; }
const char* CBiquadPhaseShift::StaticClassId() { return ClassIds::kBiquadPhaseShift; }
const char* CMonoQuadGain::StaticClassId() { return ClassIds::kMonoQuadGain; }
const char* CMonoQuadPhaseShift::StaticClassId() { return ClassIds::kMonoQuadPhaseShift; }
const char* CFilterCascadeGainResponse::StaticClassId() { return ClassIds::kFilterCascadeGainResponse; }
const char* CTodBFunction::StaticClassId() { return ClassIds::kTodBFunction; }

namespace {

// T as itself, then through its IFunction face.
template <class T>
bool RegisterFunction()
{
  const bool asItself = Runtime::TStaticFactory<T, T>::Register();
  const bool asFunction = Runtime::TStaticFactory<T, Math::IFunction>::Register();
  return asItself && asFunction;
}

// Filled at static initialisation, on the loading thread.
const bool kRegistered[] = {
    RegisterFunction<CBiquadGain>(),
    RegisterFunction<CBiquadPhaseShift>(),
    RegisterFunction<CMonoQuadGain>(),
    RegisterFunction<CMonoQuadPhaseShift>(),
    RegisterFunction<CFilterCascadeGainResponse>(),
    RegisterFunction<CTodBFunction>(),
};

} // namespace

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
