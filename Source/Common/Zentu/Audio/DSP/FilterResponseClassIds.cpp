// Class ids of the filter response functions.

#include "Zentu/Audio/DSP/FilterCascadeGainResponse.h"
#include "Zentu/Audio/DSP/FilterResponse.h"
#include "Zentu/Audio/DSP/FilterResponseNames.h"
#include "Zentu/Audio/DSP/TodBFunction.h"

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

// Gives each filter response class its id by returning the matching constant from ClassIds, so the
// id texts themselves are kept in one header. The pointers refer to string literals: they stay
// valid for the whole run and must not be freed.
const char* CBiquadGain::StaticClassId()
{
  return ClassIds::kBiquadGain;
}
const char* CBiquadPhaseShift::StaticClassId()
{
  return ClassIds::kBiquadPhaseShift;
}
const char* CMonoQuadGain::StaticClassId()
{
  return ClassIds::kMonoQuadGain;
}
const char* CMonoQuadPhaseShift::StaticClassId()
{
  return ClassIds::kMonoQuadPhaseShift;
}
const char* CFilterCascadeGainResponse::StaticClassId()
{
  return ClassIds::kFilterCascadeGainResponse;
}
const char* CTodBFunction::StaticClassId()
{
  return ClassIds::kTodBFunction;
}

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
