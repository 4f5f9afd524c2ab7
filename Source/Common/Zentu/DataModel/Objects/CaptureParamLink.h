#pragma once

#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/DataModel/CaptureObjectLink.h"
#include "Zentu/DataModel/LinkInterfaces.h"
#include "Zentu/DataModel/Objects/LinkEndTypes.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// A parameter that follows another through a response function, optionally between the two
// normalised ranges, mirrored, or by differences (diff mode: source moves are added to the
// target's own value). The target clamps what it is given.
//
// Changing the response, normalisation or reversal rewrites the target at once (unless
// trigger on modify is set), whether the link is enabled, disabled or paused.
class CCaptureParamLink : public TCaptureObjectLink<IConstCaptureParam, ICaptureParam>, public virtual IReverse
{
public:
  explicit CCaptureParamLink(IConstCaptureParam* source = nullptr);
  ~CCaptureParamLink() override;

  // Takes ownership of the function (null restores the identity).
  void SetResponseFunction(Math::IFunction const* function);
  // A response-curve code; the link holds the library's shared function.
  void SetResponseCurve(int code);
  Math::IFunction const& GetResponseFunction() const { return *m_response.Get(); }

  void SetNormalized(bool normalized);
  bool IsNormalized() const { return m_normalized; }
  void SetDiffMode(bool diffMode);
  bool IsDiffMode() const { return m_diffMode; }

  void SetReversed(bool reversed) override;
  bool IsReversed() const override { return m_reversed; }
  Core::CEventProvider& GetReverseEvents() override { return m_reverseEvents; }

  void Update() override;

  // The target value for a source value x (not clamped).
  float MapValue(float x) const;

protected:
  void OnEnable() override;

private:
  void UpdateUnlessTriggerOnModify();

  Core::TOwnership<Math::IFunction const> m_response;
  bool m_reversed = false;
  Core::CEventProvider m_reverseEvents;
  bool m_normalized = false;
  bool m_diffMode = false;
  float m_lastSourceValue = 0.0f;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
