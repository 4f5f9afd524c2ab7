#pragma once
// A function built from a model formula together with its named placeholders: parameters
// (constants), function parameters (one-variable proxies) and two-variable function parameters.
// Its owner binds each name to the model object of that identifier and writes the object's value,
// or installs its function, whenever the object changes. Holds no lock: the owner must not
// evaluate the built function on one thread while it sets parameters on another.
#include "Zentu/Containers/Iterator.h"
#include "Zentu/Containers/StdIterator.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Math/Function.h"
#include "Zentu/Math/FunctionProxy.h"

#include <map>
#include <memory>
#include <vector>

namespace Zentu::Math {

// I is IConstant, IFunction or IBinaryFunction. Deleted by its owner through this interface.
template <class I>
class TIParametrizedFunction
{
public:
  // The built function, owned by the parametrized function; evaluate it through its interface.
  virtual const I* GetFunction() const = 0;
  // Writes value into every placeholder of the name; false (nothing changed) for a null name or
  // a name that is not a parameter.
  virtual bool SetParameterValue(const char* name, float value) = 0;
  // Installs one clone of function (read, not kept) into every proxy of the name; false as above.
  virtual bool SetFunctionParameter(const char* name, const IFunction& function) = 0;
  virtual bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function) = 0;
  // The names of one kind, each once; the caller deletes the iterator, which must not outlive
  // this object.
  virtual Containers::IConstValueIterator<const char*>* CreateParameterNamesIterator() const = 0;
  virtual Containers::IConstValueIterator<const char*>* CreateFunctionParameterNamesIterator() const = 0;
  virtual Containers::IConstValueIterator<const char*>* CreateBinaryFunctionParameterNamesIterator() const = 0;
  virtual ~TIParametrizedFunction() = default;
};

} // namespace Zentu::Math

// The placeholder constant of each result kind.
template <class I>
struct TParameterPlaceholder;
template <>
struct TParameterPlaceholder<Zentu::Math::IConstant>
{
  using Type = Zentu::Math::CConstant;
};
template <>
struct TParameterPlaceholder<Zentu::Math::IFunction>
{
  using Type = Zentu::Math::CConstantFunction;
};
template <>
struct TParameterPlaceholder<Zentu::Math::IBinaryFunction>
{
  using Type = Zentu::Math::CConstantBinaryFunction;
};

// The lists refer to placeholders and proxies owned by the built function's object tree, so they
// live exactly as long as the built function. Neither copied nor serialised.
template <class I>
class TParametrizedFunction : public virtual Zentu::Math::TIParametrizedFunction<I>
{
public:
  using Placeholder = typename TParameterPlaceholder<I>::Type;

  TParametrizedFunction() = default;
  TParametrizedFunction(const TParametrizedFunction&) = delete;
  TParametrizedFunction& operator=(const TParametrizedFunction&) = delete;
  ~TParametrizedFunction() override
  {
    // The lists go first: they point into the built function.
    m_parameters.clear();
    m_functionParameters.clear();
    m_binaryFunctionParameters.clear();
    m_function.reset();
  }

  // Stores the built function, deleting the one held before.
  virtual void SetFunction(std::unique_ptr<I> function) { m_function = std::move(function); }

  // Registration by the builder, in the order the placeholders are made; not owned.
  void AddParameter(const char* name, Placeholder* placeholder) { m_parameters[name].push_back(placeholder); }
  void AddFunctionParameter(const char* name, Zentu::Math::CFunctionProxy* proxy)
  {
    m_functionParameters[name].push_back(proxy);
  }
  void AddBinaryFunctionParameter(const char* name, Zentu::Math::CBinaryFunctionProxy* proxy)
  {
    m_binaryFunctionParameters[name].push_back(proxy);
  }

  const I* GetFunction() const override { return m_function.get(); }

  bool SetParameterValue(const char* name, float value) override
  {
    const auto* list = Find(m_parameters, name);
    if (list == nullptr)
      return false;
    for (Placeholder* placeholder : *list)
      placeholder->SetValue(value);
    return true;
  }

  bool SetFunctionParameter(const char* name, const Zentu::Math::IFunction& function) override
  {
    return Install(m_functionParameters, name, function);
  }

  bool SetBinaryFunctionParameter(const char* name, const Zentu::Math::IBinaryFunction& function) override
  {
    return Install(m_binaryFunctionParameters, name, function);
  }

  Zentu::Containers::IConstValueIterator<const char*>* CreateParameterNamesIterator() const override
  {
    return new NamesIterator<Placeholder>(m_parameters);
  }
  Zentu::Containers::IConstValueIterator<const char*>* CreateFunctionParameterNamesIterator() const override
  {
    return new NamesIterator<Zentu::Math::CFunctionProxy>(m_functionParameters);
  }
  Zentu::Containers::IConstValueIterator<const char*>* CreateBinaryFunctionParameterNamesIterator() const override
  {
    return new NamesIterator<Zentu::Math::CBinaryFunctionProxy>(m_binaryFunctionParameters);
  }

private:
  template <class P>
  using Map = std::map<Zentu::Core::CCharString, std::vector<P*>>;
  template <class P>
  using NamesIterator = Zentu::Containers::TStdConstValueIterator<const char*, Map<P>, Zentu::Containers::CFirstAdapt>;

  // The name's list, or null for a null name, an absent name or an empty list.
  template <class P>
  static const std::vector<P*>* Find(const Map<P>& map, const char* name)
  {
    if (name == nullptr)
      return nullptr;
    const auto found = map.find(Zentu::Core::CCharString(name));
    return found == map.end() || found->second.empty() ? nullptr : &found->second;
  }

  // All proxies of the name share one clone, owned by the first; the proxies' default targets
  // are shared instances and never deleted.
  template <class P, class F>
  static bool Install(const Map<P>& map, const char* name, const F& function)
  {
    const auto* list = Find(map, name);
    if (list == nullptr)
      return false;
    const F* clone = function.Clone();
    bool first = true;
    for (P* proxy : *list)
    {
      proxy->SetTarget(clone, /*owned*/ first);
      first = false;
    }
    return true;
  }

  Map<Placeholder> m_parameters;
  Map<Zentu::Math::CFunctionProxy> m_functionParameters;
  Map<Zentu::Math::CBinaryFunctionProxy> m_binaryFunctionParameters;
  std::unique_ptr<I> m_function;
};
