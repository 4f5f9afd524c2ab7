#pragma once

// The one contract between audio processing and everything around it. The plug-in core and the
// host adapter drive a filter only through IFilter; every filter implements it as a virtual base.
//
// Threads: the caller serialises every call that changes a filter (block processing,
// SetSampleRate, SetParameters, ReleaseBuffers); block processing runs on the host's audio
// thread and takes no lock. Output values, strings, curves and dirty flags are read without a
// lock by the display side while the audio thread writes them.

#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"
#include "Zentu/Containers/ValueVector.h"
#include "Zentu/Containers/Vector.h"
#include "Zentu/DataModel/Dirty.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

#include <cstdint>

namespace Zentu {
namespace Math {
class IFunction;
class IBinaryFunction;
} // namespace Math

namespace Audio {
namespace DSP {

class IProcessInfo;
class IOutputDataSync;
class ILegacyPresets;

using IConstParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;
using IParamInfos = Containers::IVector<DataModel::Objects::IConstParamInfo>;
using IConstStringInfos = Containers::IConstVector<DataModel::Objects::IConstStringInfo>;
using IStringInfos = Containers::IVector<DataModel::Objects::IConstStringInfo>;
using IConstCurveInfos = Containers::IConstVector<DataModel::Objects::IConstCurveInfo>;
using ICurveInfos = Containers::IVector<DataModel::Objects::IConstCurveInfo>;
using IConstSurfaceInfos = Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo>;
using ISurfaceInfos = Containers::IVector<DataModel::Objects::IConstSurfaceInfo>;
using IOutputStrings = Containers::IConstValueVector<const char*>;
using IOutputCurves = Containers::IConstValueVector<const Math::IFunction&>;
using IOutputSurfaces = Containers::IConstValueVector<const Math::IBinaryFunction&>;
using IDirtyFlags = Containers::IVector<Core::IDirty>;

// The record of one block, read-only for the callee.
struct CProcessData
{
  IAudioStreams* inputs = nullptr;  // may be null (a bypassed filter is fed none)
  IAudioStreams* outputs = nullptr; // may be null
  int sampleCount = 0;              // samples in every stream of the block
  // The block's parameter values with their ramps; may be null, and may hold no set at all
  // (the values did not change).
  const IParamsVariations* variations = nullptr;
  // 0 from whoever builds the record; adapters copy it to their inner records; nobody reads it.
  std::uint32_t reserved = 0;
};

class IFilter
{
public:
  // A copy made by the copy constructor, owned by the caller.
  virtual IFilter* Clone() const = 0;
  virtual const DataModel::Objects::IConstProductInfo& GetProductInfo() const = 0;
  // The filter must receive a rate before its first block. resetParams asks the filter to take
  // its parameters' default values; the filter may set the flag itself.
  virtual void SetSampleRate(double rate, bool& resetParams) = 0;
  // Frees work buffers that can be rebuilt.
  virtual void ReleaseBuffers() = 0;
  // Gives the work buffers room for blocks of up to maxSampleCount samples, so that such blocks
  // allocate nothing; may throw std::bad_alloc. A filter without work buffers has nothing to do.
  virtual void ReserveBuffers(int maxSampleCount) { static_cast<void>(maxSampleCount); }

  virtual const IConstParamInfos& GetInputParamInfos() const = 0;
  virtual IParamInfos& GetInputParamInfos() = 0;
  // One value per input parameter, in info order.
  virtual void SetParameters(const IConstParamsValues& values) = 0;

  virtual const IProcessInfo& GetProcessInfo() const = 0;
  virtual int GetTailLength() const = 0;
  virtual int GetLatency() const = 0;

  virtual void Process(const CProcessData& data) = 0;
  // The caller found the input silent. Returns true when the outputs carry signal.
  virtual bool ProcessSilence(const CProcessData& data) = 0;

  // Null when the filter has no paced output data.
  virtual IOutputDataSync* GetOutputDataSync() = 0;
  // Brings output values, strings, curves and surfaces up to date for a reader.
  virtual void UpdateOutputs() = 0;

  virtual const IConstParamInfos& GetOutputParamInfos() const = 0;
  virtual IParamInfos& GetOutputParamInfos() = 0;
  virtual const IConstParamsValues& GetOutputParamsValues() const = 0;

  virtual const IConstStringInfos& GetStringInfos() const = 0;
  virtual IStringInfos& GetStringInfos() = 0;
  virtual const IOutputStrings& GetOutputStrings() const = 0;

  virtual const IConstCurveInfos& GetCurveInfos() const = 0;
  virtual ICurveInfos& GetCurveInfos() = 0;
  virtual const IOutputCurves& GetOutputCurves() const = 0;
  // One flag per curve, set when the curve changed; readers clear it.
  virtual IDirtyFlags& GetOutputCurvesDirty() = 0;

  virtual const IConstSurfaceInfos& GetSurfaceInfos() const = 0;
  virtual ISurfaceInfos& GetSurfaceInfos() = 0;
  virtual const IOutputSurfaces& GetOutputSurfaces() const = 0;
  virtual IDirtyFlags& GetOutputSurfacesDirty() = 0;

  virtual const ILegacyPresets& GetLegacyPresets() const = 0;

  virtual ~IFilter() = default;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
