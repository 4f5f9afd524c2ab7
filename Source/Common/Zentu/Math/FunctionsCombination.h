#pragma once
// Combinations: two operands of one kind joined by a function of two variables,
// combine(func1, func2). Formulas build them for binary operators between sub-expressions.
// Single-threaded like every function object.

#include "Zentu/Math/Function.h"
#include "Zentu/Math/FunctionMember.h"
#include "Zentu/Math/FunctionsLibrary.h"

namespace Zentu::Math {

// The three members, never null, and one owning flag for all of them. I is IFunction,
// IBinaryFunction or IConstant; the subclasses give the result operation and the default
// operand.
template <class I>
class TNFunctionsCombination : public virtual Serialization::ITypeSerializable, public virtual I
{
public:
  // The members must not be null; owning: they are deleted with the combination.
  TNFunctionsCombination(const I* func1, const I* func2, const IBinaryFunction* combineFunction, bool owning)
    : m_func1(func1), m_func2(func2), m_combineFunction(combineFunction), m_owning(owning)
  {
  }

  // Every member cloned; the copy owns its clones.
  TNFunctionsCombination(const TNFunctionsCombination& other)
    : m_func1(other.m_func1->Clone()),
      m_func2(other.m_func2->Clone()),
      m_combineFunction(other.m_combineFunction->Clone()),
      m_owning(true)
  {
  }

  TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;

  ~TNFunctionsCombination() override { ReleaseMembers(); }

  // A new operand for one that cannot be read; the caller owns it.
  virtual const I* CreateDefaultFunction() const = 0;

  const I& GetFunc1() const { return *m_func1; }
  const I& GetFunc2() const { return *m_func2; }
  const IBinaryFunction& GetCombineFunction() const { return *m_combineFunction; }
  bool IsOwning() const { return m_owning; }

  // Polymorphic members "func1", "func2", "combineFunction"; every write is attempted.
  bool Serialize(Serialization::IWriteDataStream& out) const override
  {
    const bool func1 = FunctionMember::Write(out, kFunc1Key, m_func1);
    const bool func2 = FunctionMember::Write(out, kFunc2Key, m_func2);
    const bool combine = FunctionMember::Write(out, kCombineFunctionKey, m_combineFunction);
    return func1 && func2 && combine;
  }

  // Replaces the three members by those read. A member that cannot be read (or is saved as
  // null) is replaced by a default object and the read reports false; either way the
  // combination owns three valid members afterwards.
  bool DeSerialize(const Serialization::IReadDataStream& in) override
  {
    const I* func1 = FunctionMember::Read<I>(in, kFunc1Key);
    const I* func2 = FunctionMember::Read<I>(in, kFunc2Key);
    const IBinaryFunction* combine = FunctionMember::Read<IBinaryFunction>(in, kCombineFunctionKey);
    const bool result = func1 != nullptr && func2 != nullptr && combine != nullptr;
    ReleaseMembers();
    m_func1 = func1 != nullptr ? func1 : CreateDefaultFunction();
    m_func2 = func2 != nullptr ? func2 : CreateDefaultFunction();
    m_combineFunction = combine != nullptr ? combine : FunctionsLibrary::GetAverageFunction()->Clone();
    m_owning = true;
    return result;
  }

protected:
  float Combine(float a, float b) const { return m_combineFunction->Evaluate(a, b); }

private:
  static constexpr const char* kFunc1Key = "func1";
  static constexpr const char* kFunc2Key = "func2";
  static constexpr const char* kCombineFunctionKey = "combineFunction";

  void ReleaseMembers()
  {
    if (!m_owning)
      return;
    // One object given for both operands is deleted once.
    if (m_func2 != m_func1)
      delete m_func2;
    delete m_func1;
    delete m_combineFunction;
    m_func1 = m_func2 = nullptr;
    m_combineFunction = nullptr;
  }

  const I* m_func1;
  const I* m_func2;
  const IBinaryFunction* m_combineFunction;
  bool m_owning;
};

// f(x) = combine(func1(x), func2(x)).
class CFunctionsCombination : public TNFunctionsCombination<IFunction>
{
public:
  static const char* StaticClassId();

  // What the registry makes: the shared identity for both operands and the shared average to
  // combine them, none owned.
  CFunctionsCombination();
  CFunctionsCombination(const IFunction* func1, const IFunction* func2, const IBinaryFunction* combineFunction,
                        bool owning);
  CFunctionsCombination(const CFunctionsCombination& other) = default;
  ~CFunctionsCombination() override;

  float Evaluate(float x) const override;
  IFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }
  // A clone of the shared identity.
  const IFunction* CreateDefaultFunction() const override;
};

// f(x, y) = combine(func1(x, y), func2(x, y)).
class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction>
{
public:
  static const char* StaticClassId();

  // What the registry makes: the shared average for all three members, none owned.
  CBinaryFunctionsCombination();
  CBinaryFunctionsCombination(const IBinaryFunction* func1, const IBinaryFunction* func2,
                              const IBinaryFunction* combineFunction, bool owning);
  CBinaryFunctionsCombination(const CBinaryFunctionsCombination& other) = default;
  ~CBinaryFunctionsCombination() override;

  float Evaluate(float x, float y) const override;
  IBinaryFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }
  // A clone of the shared average.
  const IBinaryFunction* CreateDefaultFunction() const override;
};

// value = combine(func1's value, func2's value).
class CConstantsCombination : public TNFunctionsCombination<IConstant>
{
public:
  static const char* StaticClassId();

  // What the registry makes: two owned constants 0 and an owned clone of the shared average.
  CConstantsCombination();
  CConstantsCombination(const IConstant* func1, const IConstant* func2, const IBinaryFunction* combineFunction,
                        bool owning);
  CConstantsCombination(const CConstantsCombination& other) = default;
  ~CConstantsCombination() override;

  float GetValue() const override;
  IConstant* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }
  // A new constant 0.
  const IConstant* CreateDefaultFunction() const override;
};

} // namespace Zentu::Math
