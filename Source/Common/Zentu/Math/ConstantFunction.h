#pragma once
// CConstantFunction: f(x) = value for every x (NaN included). Default-made with value 0.
// Not synchronised: a caller that changes a shared instance while others evaluate it guards it.

#include "Zentu/Math/Function.h"

namespace Zentu::Math {

class CConstantFunction : public virtual IFunction
{
public:
  static const char* StaticClassId() { return ClassIds::kConstantFunction; }

  explicit CConstantFunction(float value = 0.0f) : m_value(value) {}
  CConstantFunction(const CConstantFunction& other) = default;
  CConstantFunction& operator=(const CConstantFunction& other) = default;

  float Evaluate(float /*x*/) const override { return m_value; }
  IFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  // One float entry "value". Reading reports false and keeps the value when it is absent.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

  float GetValue() const { return m_value; }
  void SetValue(float value) { m_value = value; }

private:
  float m_value;
};

} // namespace Zentu::Math
