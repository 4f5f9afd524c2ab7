#pragma once
// Chains of function objects: N functions of one variable applied one after another, and a
// function of one variable applied to the value of a function of two variables. Single-threaded
// like every function object.

#include "Zentu/Core/Ownership.h"
#include "Zentu/Math/FunctionsAggregate.h"

namespace Zentu::Math {

// f(x) = f[n-1](...f[1](f[0](x))...): slots in application order; null slots are skipped, and
// with no slots the result is x. Slots, ownership and the saved "functions" list are the
// aggregate's.
class CFunctionsComposition : public TNFunctionsAggregate<IFunction>
{
public:
  static const char* StaticClassId();

  // The registry's factories make a composition with no slots that owns nothing.
  CFunctionsComposition() : TNFunctionsAggregate<IFunction>(0, false) {}
  CFunctionsComposition(int n, bool owning) : TNFunctionsAggregate<IFunction>(n, owning) {}
  // Members cloned; the copy owns them.
  CFunctionsComposition(const CFunctionsComposition& other) = default;
  ~CFunctionsComposition() override;

  float Evaluate(float x) const override;
  CFunctionsComposition* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }
};

// f(x, y) = function(binaryFunction(x, y)). Never holds a null member.
class CBinaryFunctionComposition : public virtual IBinaryFunction
{
public:
  using FunctionHolder = Core::TOwnershipWithClone<const IFunction>;
  using BinaryFunctionHolder = Core::TOwnershipWithClone<const IBinaryFunction>;

  static const char* StaticClassId();

  // What the registry makes: the shared identity over the shared average, neither owned.
  CBinaryFunctionComposition();
  // One owned flag for both members; a null member is replaced by that default (not owned).
  CBinaryFunctionComposition(bool owned, const IFunction* function, const IBinaryFunction* binaryFunction);
  // Both members cloned; the copy owns its clones.
  CBinaryFunctionComposition(const CBinaryFunctionComposition& other) = default;
  CBinaryFunctionComposition& operator=(const CBinaryFunctionComposition& other) = default;
  ~CBinaryFunctionComposition() override;

  float Evaluate(float x, float y) const override;
  IBinaryFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  const FunctionHolder& GetFunction() const { return m_function; }
  const BinaryFunctionHolder& GetBinaryFunction() const { return m_binaryFunction; }

  // Polymorphic members "function" then "binaryFunction".
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // A member that cannot be read (or is saved as null) falls back to the shared identity or
  // average (not owned); the read then reports false.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  FunctionHolder m_function;
  BinaryFunctionHolder m_binaryFunction;
};

} // namespace Zentu::Math
