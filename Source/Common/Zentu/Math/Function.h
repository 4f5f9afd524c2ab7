#pragma once
// The three function-object interfaces: functions of one variable (curves), of two variables
// (surfaces, operators) and constants. All are cloneable and serializable under a class id;
// objects are deleted through any of their interface pointers (the destructor is virtual through
// the serialization bases). Evaluation does not modify the object: concurrent calls need no lock.

#include "Zentu/Math/MathClassIds.h"
#include "Zentu/Runtime/ClassId.h"
#include "Zentu/Serialization/DataStream.h"
#include "Zentu/Serialization/Serializable.h"

namespace Zentu::Math {

// A function of one variable.
class IFunction : public virtual Serialization::ITypeSerializable
{
public:
  virtual float Evaluate(float x) const = 0;
  // A new object of the same class and state; the caller owns it.
  virtual IFunction* Clone() const = 0;

  ~IFunction() override;
};

// A function of two variables.
class IBinaryFunction : public virtual Serialization::ITypeSerializable
{
public:
  virtual float Evaluate(float x, float y) const = 0;
  // A new object of the same class and state; the caller owns it.
  virtual IBinaryFunction* Clone() const = 0;

  ~IBinaryFunction() override;
};

// A value without a variable.
class IConstant : public virtual Serialization::ITypeSerializable
{
public:
  virtual float GetValue() const = 0;
  // A new object of the same class and state; the caller owns it.
  virtual IConstant* Clone() const = 0;

  ~IConstant() override;
};

// The values a function-valued TValue (Core/Value.h) holds before its first SetValue, found there
// by argument-dependent lookup: a clone of the shared identity and of the shared average
// function. The caller owns the result.
IFunction* CreateDefaultValue(IFunction const*);
IBinaryFunction* CreateDefaultValue(IBinaryFunction const*);

} // namespace Zentu::Math

// Interface ids, given here rather than as static members so that no implementation can inherit
// an interface's id by mistake.
namespace Zentu::Runtime {

template <>
struct TClassId<Math::IFunction>
{
  static const char* Get() { return Math::ClassIds::kIFunction; }
};

template <>
struct TClassId<Math::IBinaryFunction>
{
  static const char* Get() { return Math::ClassIds::kIBinaryFunction; }
};

template <>
struct TClassId<Math::IConstant>
{
  static const char* Get() { return Math::ClassIds::kIConstant; }
};

} // namespace Zentu::Runtime
