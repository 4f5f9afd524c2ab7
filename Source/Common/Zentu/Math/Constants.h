#pragma once
// Function objects that hold or produce a fixed value: a constant, the constant function of two
// variables, and a function of one variable applied to a constant. Single-threaded like every
// function object; the held float may be overwritten in place (parametrised formulas do so).

#include "Zentu/Core/Ownership.h"
#include "Zentu/Math/Function.h"

namespace Zentu::Math {

// A constant holding one float.
class CConstant : public virtual IConstant
{
public:
  static const char* StaticClassId();

  explicit CConstant(float value = 0.0f) : m_value(value) {}
  CConstant(const CConstant& other) = default;
  CConstant& operator=(const CConstant& other) = default;

  float GetValue() const override { return m_value; }
  void SetValue(float value) { m_value = value; }
  IConstant* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  // One float entry "value"; a read without it reports false and keeps the value.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  float m_value;
};

// f(x, y) = value for every x and y, NaN included.
class CConstantBinaryFunction : public virtual IBinaryFunction
{
public:
  static const char* StaticClassId();

  explicit CConstantBinaryFunction(float value = 0.0f) : m_value(value) {}
  CConstantBinaryFunction(const CConstantBinaryFunction& other) = default;
  CConstantBinaryFunction& operator=(const CConstantBinaryFunction& other) = default;

  float Evaluate(float /*x*/, float /*y*/) const override { return m_value; }
  float GetValue() const { return m_value; }
  void SetValue(float value) { m_value = value; }
  IBinaryFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  // As CConstant.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  float m_value;
};

// The value function(constant), computed afresh at each call. Never holds a null member.
class CConstantComposition : public virtual IConstant
{
public:
  using FunctionHolder = Core::TOwnershipWithClone<const IFunction>;
  using ConstantHolder = Core::TOwnershipWithClone<const IConstant>;

  static const char* StaticClassId();

  // What the registry makes: an owned clone of the identity over an owned constant 0.
  CConstantComposition();
  // Takes ownership of both; a null member is replaced by that default.
  CConstantComposition(const IFunction* function, const IConstant* constant);
  // Both members cloned; the copy owns its clones.
  CConstantComposition(const CConstantComposition& other) = default;
  CConstantComposition& operator=(const CConstantComposition& other) = default;
  ~CConstantComposition() override;

  float GetValue() const override;
  IConstant* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  const FunctionHolder& GetFunction() const { return m_function; }
  const ConstantHolder& GetConstant() const { return m_constFunction; }

  // Polymorphic members "function" then "constFunction".
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // A member that cannot be read (or is saved as null) falls back: the function to the shared
  // identity (not owned), the constant to a new constant 0 (owned); the read then reports false.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  FunctionHolder m_function;
  ConstantHolder m_constFunction;
};

} // namespace Zentu::Math
