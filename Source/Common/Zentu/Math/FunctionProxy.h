#pragma once
// Function objects that forward every evaluation to a replaceable target: formulas hand them
// out for named parameter functions and set the target later. Until then the target is a
// neutral shared default. The target is never null. Single-threaded like every function object.

#include "Zentu/Core/Ownership.h"
#include "Zentu/Math/Function.h"

namespace Zentu::Math {

// f(x) = target(x); the default target is the shared identity.
class CFunctionProxy : public virtual IFunction
{
public:
  using Holder = Core::TOwnershipWithClone<const IFunction>;

  static const char* StaticClassId();

  CFunctionProxy();
  // The copy owns a clone of the target (also when this proxy only refers to a shared one).
  CFunctionProxy(const CFunctionProxy& other) = default;
  CFunctionProxy& operator=(const CFunctionProxy& other) = default;
  ~CFunctionProxy() override;

  float Evaluate(float x) const override { return m_value->Evaluate(x); }
  IFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  // Replaces the target, deleting the previous one first when it was owned; null restores the
  // default target (not owned).
  void SetTarget(const IFunction* target, bool owned);
  const IFunction& GetTarget() const { return *m_value; }
  bool OwnsTarget() const { return m_value.IsOwned(); }

  // Polymorphic member "value" holding the target.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // The target read becomes owned; when none can be read (or it is saved as null) the proxy
  // returns to its default target and the read reports false.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  Holder m_value;
};

// f(x, y) = target(x, y); the default target is the shared average (x + y) * 0.5.
class CBinaryFunctionProxy : public virtual IBinaryFunction
{
public:
  using Holder = Core::TOwnershipWithClone<const IBinaryFunction>;

  static const char* StaticClassId();

  CBinaryFunctionProxy();
  CBinaryFunctionProxy(const CBinaryFunctionProxy& other) = default;
  CBinaryFunctionProxy& operator=(const CBinaryFunctionProxy& other) = default;
  ~CBinaryFunctionProxy() override;

  float Evaluate(float x, float y) const override { return m_value->Evaluate(x, y); }
  IBinaryFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  // As CFunctionProxy.
  void SetTarget(const IBinaryFunction* target, bool owned);
  const IBinaryFunction& GetTarget() const { return *m_value; }
  bool OwnsTarget() const { return m_value.IsOwned(); }

  bool Serialize(Serialization::IWriteDataStream& out) const override;
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  Holder m_value;
};

} // namespace Zentu::Math
