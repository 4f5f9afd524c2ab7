#pragma once

// A read-only parameter, curve or surface computed by a model formula whose free names are other
// model objects: each name is bound to the object of that identifier, and every change of a
// bound object is written into the formula's placeholders and announced as a change of this
// object. The value is never cached: readers evaluate the formula's function as it stands.
//
// Threads: none of its own; binding runs on the thread that links the model, updates on the
// thread that notifies a source. Bound sources are not owned and must outlive the binding
// (Disconnect, or destruction, unhooks them).

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/CoreUtilities/CharStringHash.h"
#include "Zentu/DataModel/CaptureObjectWrapper.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/ConstantToCaptureParamAdapter.h"
#include "Zentu/Math/Function.h"
#include "Zentu/SkinEngine/ModelObjectTypes.h"
#include "Zentu/SkinEngine/ParametrizedFunction.h"

#include <memory>
#include <unordered_map>

namespace Zentu {
namespace DataModel {
namespace Objects {

namespace Detail {

// Builds each base on the formula's function, which it refers to and does not own.
template <class Base>
struct TParametrizedBase;

template <>
struct TParametrizedBase<CConstantToCaptureParamAdapter> : CConstantToCaptureParamAdapter
{
  explicit TParametrizedBase(Math::IConstant const* constant) : CConstantToCaptureParamAdapter(constant) {}
};

template <>
struct TParametrizedBase<CConstCaptureCurve> : CConstCaptureCurve
{
  explicit TParametrizedBase(Math::IFunction const* function) : CConstCaptureCurve(function, false) {}
};

template <>
struct TParametrizedBase<CConstCaptureSurface> : CConstCaptureSurface
{
  explicit TParametrizedBase(Math::IBinaryFunction const* function) : CConstCaptureSurface(function, false) {}
};

// Fires an event provider of the base; the bases hold plain providers, which can notify.
inline void NotifyEvents(Core::IEventProvider& events)
{
  if (auto* notify = dynamic_cast<Core::INotify*>(&events))
    notify->Notify();
}

} // namespace Detail

template <class Function, class Base, class Interface>
class TParametrizedCaptureObject : public Detail::TParametrizedBase<Base>, public virtual Interface
{
public:
  using Formula = Math::TIParametrizedFunction<Function>;

  // Takes the formula; null gives an object over the base's default that binds nothing.
  explicit TParametrizedCaptureObject(Formula* formula)
    : Detail::TParametrizedBase<Base>(formula != nullptr ? formula->GetFunction() : nullptr), m_formula(formula)
  {
  }

  ~TParametrizedCaptureObject() override
  {
    Disconnect();
    // The base refers to the formula's function: the base must never be read from here on.
    m_formula.reset();
  }

  TParametrizedCaptureObject(TParametrizedCaptureObject const&) = delete;
  TParametrizedCaptureObject& operator=(TParametrizedCaptureObject const&) = delete;

  // Binds the name to a source, replacing an earlier binding of the name of that kind; the
  // placeholder takes the source's value at once.
  void AddParameter(char const* name, SkinEngine::IConstCaptureParam& source) { Bind(m_params, name, source); }
  void AddParameter(char const* name, SkinEngine::IConstCaptureCurve& source) { Bind(m_curves, name, source); }
  void AddParameter(char const* name, SkinEngine::IConstCaptureSurface& source) { Bind(m_surfaces, name, source); }

  // Unhooks every source without firing anything; the placeholders keep their last values.
  void Disconnect() override
  {
    m_captureCount = 0;
    m_params.clear();
    m_curves.clear();
    m_surfaces.clear();
  }

  Formula const* GetFormula() const { return m_formula.get(); }
  int GetBindingCount() const { return static_cast<int>(m_params.size() + m_curves.size() + m_surfaces.size()); }

private:
  // One bound name: follows the source's value and gestures for the owner.
  template <class Source>
  class THandler
  {
  public:
    THandler(TParametrizedCaptureObject& owner, char const* name, Source& source)
      : m_owner(owner),
        m_name(name),
        m_source(source),
        m_captureBegun(this, &THandler::OnCaptureBegun),
        m_captureEnded(this, &THandler::OnCaptureEnded),
        m_update(this, &THandler::Update)
    {
      m_source.GetCaptureEvents().AddListener(&m_captureBegun);
      m_source.GetReleaseEvents().AddListener(&m_captureEnded);
      m_source.GetValueChangedEvents().AddListener(&m_update);
    }

    ~THandler()
    {
      m_source.GetCaptureEvents().RemoveListener(&m_captureBegun);
      m_source.GetReleaseEvents().RemoveListener(&m_captureEnded);
      m_source.GetValueChangedEvents().RemoveListener(&m_update);
    }

    THandler(THandler const&) = delete;
    THandler& operator=(THandler const&) = delete;

    void Update() { m_owner.OnSourceValue(m_name.GetString(), m_source.GetValue()); }

    bool IsInGesture() const { return m_inGesture; }

  private:
    // A source announcing the same gesture twice, or ending one it never began (it was
    // captured before it was bound), leaves the owner's count alone; so does a gesture that
    // comes back from the owner's own announcement through a formula that reads it.
    void OnCaptureBegun()
    {
      if (m_inGesture || m_owner.m_announcingGesture)
        return;
      m_inGesture = true;
      m_owner.OnSourceCaptured();
    }
    void OnCaptureEnded()
    {
      if (!m_inGesture)
        return;
      m_inGesture = false;
      m_owner.OnSourceReleased();
    }

    TParametrizedCaptureObject& m_owner;
    Core::CCharString m_name;
    Source& m_source;
    Core::TCommand<THandler> m_captureBegun;
    Core::TCommand<THandler> m_captureEnded;
    Core::TCommand<THandler> m_update;
    bool m_inGesture = false;
  };

  template <class Source>
  using TTable = std::unordered_map<Core::CCharString, std::unique_ptr<THandler<Source>>,
                                    CoreUtilities::CCharStringHash, CoreUtilities::CCharStringEquals>;

  template <class Source>
  void Bind(TTable<Source>& table, char const* name, Source& source)
  {
    if (name == nullptr || m_formula == nullptr)
      return;
    Core::CCharString key(name);
    auto found = table.find(key);
    if (found != table.end())
    {
      const bool endsGesture = found->second->IsInGesture();
      table.erase(found);
      if (endsGesture)
        OnSourceReleased();
    }
    auto handler = std::make_unique<THandler<Source>>(*this, name, source);
    THandler<Source>* bound = handler.get();
    table.emplace(key, std::move(handler));
    bound->Update();
  }

  bool Apply(char const* name, float value) { return m_formula->SetParameterValue(name, value); }
  bool Apply(char const* name, Math::IFunction const& function)
  {
    return m_formula->SetFunctionParameter(name, function);
  }
  bool Apply(char const* name, Math::IBinaryFunction const& function)
  {
    return m_formula->SetBinaryFunctionParameter(name, function);
  }

  // A formula that reads itself, directly or through other formulas, would announce its
  // change forever: a change announced while this object is announcing one updates the
  // placeholder but is not announced again.
  template <class Value>
  void OnSourceValue(char const* name, Value const& value)
  {
    if (!Apply(name, value) || m_notifying)
      return;
    m_notifying = true;
    Detail::NotifyEvents(this->GetValueChangedEvents());
    m_notifying = false;
  }

  void OnSourceCaptured()
  {
    if (m_captureCount++ == 0)
      AnnounceGesture(this->GetCaptureEvents());
  }

  void OnSourceReleased()
  {
    if (m_captureCount == 0)
      return;
    if (--m_captureCount == 0)
      AnnounceGesture(this->GetReleaseEvents());
  }

  void AnnounceGesture(Core::IEventProvider& events)
  {
    m_announcingGesture = true;
    Detail::NotifyEvents(events);
    m_announcingGesture = false;
  }

  std::unique_ptr<Formula> m_formula;
  TTable<SkinEngine::IConstCaptureParam> m_params;
  TTable<SkinEngine::IConstCaptureCurve> m_curves;
  TTable<SkinEngine::IConstCaptureSurface> m_surfaces;
  int m_captureCount = 0;
  bool m_notifying = false;
  bool m_announcingGesture = false;
};

// FORMULA_PARAM, FORMULA_CURVE and FORMULA_SURFACE.
using CParametrizedCaptureParam =
    TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter, SkinEngine::IConstParamWrapper>;
using CParametrizedCaptureCurve =
    TParametrizedCaptureObject<Math::IFunction, CConstCaptureCurve, SkinEngine::IConstCurveWrapper>;
using CParametrizedCaptureSurface =
    TParametrizedCaptureObject<Math::IBinaryFunction, CConstCaptureSurface, SkinEngine::IConstSurfaceWrapper>;

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
