#pragma once

#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/LinkInterfaces.h"
#include "Zentu/DataModel/MultipleCaptureObjectLink.h"
#include "Zentu/DataModel/Objects/LinkEndTypes.h"
#include "Zentu/DataModel/Objects/ParamMuxFunctions.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Several parameters drive several others: the sources' values (or their positions in their
// own ranges, when normalised) are combined by a mux function ("max" unless set), mirrored
// when reversed, and written to every target (scaled to the target's range when normalised).
// A trigger window filters the changes: a source whose value (position) lies outside it
// changes nothing. Property changes rewrite the targets only while the link is enabled.
class CMultipleCaptureParamLink : public TMultipleCaptureObjectLink<IConstCaptureParam, ICaptureParam>,
                                  public virtual IReverse
{
public:
  CMultipleCaptureParamLink();
  ~CMultipleCaptureParamLink() override;

  // Null keeps the targets as they are on every update.
  void SetMuxFunction(ParamMuxFunction function);
  ParamMuxFunction GetMuxFunction() const { return m_mux; }
  void SetNormalized(bool normalized);
  bool IsNormalized() const { return m_normalized; }
  void SetTriggerMinimum(float minimum);
  void SetTriggerMaximum(float maximum);

  void SetReversed(bool reversed) override;
  bool IsReversed() const override { return m_reversed; }
  Core::CEventProvider& GetReverseEvents() override { return m_reverseEvents; }

  void Update(IConstCaptureParam* source) override;

  // The sources' combined value: in [0, 1] when normalised.
  float GetCombinedValue() const;

private:
  bool PassesTrigger(IConstCaptureParam const* object) const;
  float Position(IConstCaptureParam const& object) const;
  void UpdateIfEnabled();

  Math::IFunction const* m_response;
  bool m_reversed = false;
  ParamMuxFunction m_mux = &ParamMux::Max;
  Core::CEventProvider m_reverseEvents;
  bool m_normalized = false;
  float m_triggerMinimum = 0.0f;
  float m_triggerMaximum = 0.0f;
  bool m_hasTriggerMinimum = false;
  bool m_hasTriggerMaximum = false;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
