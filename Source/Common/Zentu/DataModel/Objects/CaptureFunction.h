#pragma once

// Curve and surface capture objects: a function of one or two variables with its info.

#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"
#include "Zentu/Math/Function.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// The read-only part shared by curves and surfaces. F is the function interface, CInfo the
// info held by value. Single-threaded.
template <class F, class Info, class CInfo>
class TConstCaptureFunction : public virtual TIConstCaptureObject<F const&, Info>
{
public:
  // Holds the function with the given ownership; a null function is replaced by an owned
  // copy of the kind's default (identity for curves, average for surfaces).
  TConstCaptureFunction(F const* function, bool owned) : m_function(function, owned)
  {
    if (function == nullptr)
      m_function.Set(Math::CreateDefaultValue(static_cast<F const*>(nullptr)), true);
  }
  ~TConstCaptureFunction() override = default;
  TConstCaptureFunction(TConstCaptureFunction const&) = delete;
  TConstCaptureFunction& operator=(TConstCaptureFunction const&) = delete;

  // Valid until the next SetValue.
  F const& GetValue() const override { return *m_function.Get(); }
  Info const& GetInfo() const override { return m_info; }
  CInfo& GetInfo() override { return m_info; }

  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured; }

protected:
  // Clones first, so the object's own current function may be passed; always notifies.
  void StoreValue(F const& function)
  {
    F const* clone = function.Clone();
    m_function.Set(clone, true);
    m_valueEvents.Notify();
  }
  void StoreCaptured(bool captured)
  {
    if (m_captured == captured)
      return;
    m_captured = captured;
    if (captured)
      m_captureEvents.Notify();
    else
      m_releaseEvents.Notify();
  }

private:
  CInfo m_info;
  Core::TOwnership<F const> m_function;
  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  bool m_captured = false;
};

class CConstCaptureCurve : public TConstCaptureFunction<Math::IFunction, IConstCurveInfo, CCurveInfo>
{
public:
  explicit CConstCaptureCurve(Math::IFunction const* function = nullptr, bool owned = true)
    : TConstCaptureFunction(function, owned)
  {
  }
};

// A new curve is y = x.
class CCaptureCurve : public CConstCaptureCurve, public virtual TICaptureObject<Math::IFunction const&, IConstCurveInfo>
{
public:
  CCaptureCurve() : CConstCaptureCurve(nullptr, true) {}
  void SetValue(Math::IFunction const& function) override { StoreValue(function); }
  void Capture() override { StoreCaptured(true); }
  void Release() override { StoreCaptured(false); }
};

class CConstCaptureSurface : public TConstCaptureFunction<Math::IBinaryFunction, IConstSurfaceInfo, CSurfaceInfo>
{
public:
  explicit CConstCaptureSurface(Math::IBinaryFunction const* function = nullptr, bool owned = true)
    : TConstCaptureFunction(function, owned)
  {
  }
};

// A new surface is the mean of x and y.
class CCaptureSurface : public CConstCaptureSurface,
                        public virtual TICaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo>
{
public:
  CCaptureSurface() : CConstCaptureSurface(nullptr, true) {}
  void SetValue(Math::IBinaryFunction const& function) override { StoreValue(function); }
  void Capture() override { StoreCaptured(true); }
  void Release() override { StoreCaptured(false); }
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
