#pragma once

#include "Zentu/DataModel/CaptureObjectTimeLink.h"
#include "Zentu/DataModel/Objects/LinkEndTypes.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// A parameter that moves to its source's value (kept inside the target's range) linearly over
// the duration, from wherever it is when the source changes. A motion ends on exactly the end
// value, or early when something else puts the target there.
class CCaptureParamTimeLink : public TCaptureObjectTimeLink<IConstCaptureParam, ICaptureParam>
{
public:
  // The timer provider is not owned and must outlive the link.
  explicit CCaptureParamTimeLink(System::ITimerProvider* timers);
  ~CCaptureParamTimeLink() override;

  float GetFrom() const { return m_from; }
  float GetTo() const { return m_to; }

protected:
  bool StartAnimation() override;
  bool StepAnimation(double t) override;

private:
  float m_from = 0.0f;
  float m_to = 0.0f;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
