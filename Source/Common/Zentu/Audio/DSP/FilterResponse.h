#pragma once

// Frequency responses of one filter section as functions of a frequency in Hz: the gain and
// the phase shift (in cycles, the phase lag) of a biquad and of a first-order section. The
// coefficients are those the filter sections hold, feedback added:
//   H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2),   H(z) = (b0 + b1 z^-1) / (1 - a1 z^-1).
// Above half the sample rate every response is 0. Members are public: owners write the
// coefficients field by field. Plain values; Evaluate changes nothing and needs no lock.

#include "Zentu/Math/Function.h"
#include "Zentu/Serialization/Serializable.h"

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

// Coefficients of a biquad and the sampling period; saved as six doubles.
class CBiquadFrequencyResponse : public virtual Serialization::ISerializable
{
public:
  // Every key is attempted; the result is the AND of all. An absent key keeps its member.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

  double inputCoeff0 = 0.0;   // b0
  double inputCoeff1 = 0.0;   // b1
  double inputCoeff2 = 0.0;   // b2
  double outputCoeff1 = 0.0;  // a1
  double outputCoeff2 = 0.0;  // a2
  double invSampleRate = 0.0; // 1 / sample rate, seconds
};

// Linear gain |H|.
class CBiquadGain : public CBiquadFrequencyResponse, public virtual Math::IFunction
{
public:
  static const char* StaticClassId();

  float Evaluate(float frequency) const override;
  Math::IFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }
};

// Phase lag in cycles, in (-1, 1), not wrapped.
class CBiquadPhaseShift : public CBiquadFrequencyResponse, public virtual Math::IFunction
{
public:
  static const char* StaticClassId();

  float Evaluate(float frequency) const override;
  Math::IFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }
};

// Coefficients of a first-order section and the sampling period; saved as four doubles.
class CMonoQuadFrequencyResponse : public virtual Serialization::ISerializable
{
public:
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

  double inputCoeff0 = 0.0;   // b0
  double inputCoeff1 = 0.0;   // b1
  double outputCoeff1 = 0.0;  // a1
  double invSampleRate = 0.0; // 1 / sample rate, seconds
};

class CMonoQuadGain : public CMonoQuadFrequencyResponse, public virtual Math::IFunction
{
public:
  static const char* StaticClassId();

  float Evaluate(float frequency) const override;
  Math::IFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }
};

class CMonoQuadPhaseShift : public CMonoQuadFrequencyResponse, public virtual Math::IFunction
{
public:
  static const char* StaticClassId();

  float Evaluate(float frequency) const override;
  Math::IFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }
};

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
