#pragma once
// Helpers of the link and connection tests: parameters with a range, a counter of
// notifications, and an animated parameter link whose clock the test sets.

#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamTimeLink.h"

#include "Support/EventCounter.h"

namespace LinkTest {

using Zentu::DataModel::Objects::CCaptureParam;

// A parameter over [min, max] holding value.
class CRangedParam : public CCaptureParam
{
public:
  CRangedParam(float min, float max, float value = 0.0f)
  {
    GetInfo().SetMin(min);
    GetInfo().SetMax(max);
    SetValue(value);
  }
};

using CCounter = ZentuTest::CEventCounter;

// Reads its elapsed time from `now` (milliseconds), counted from the start of each motion.
class CClockedParamTimeLink : public Zentu::DataModel::Objects::CCaptureParamTimeLink
{
public:
  using CCaptureParamTimeLink::CCaptureParamTimeLink;

  void Update() override
  {
    m_start = now;
    CCaptureParamTimeLink::Update();
  }

  double now = 0.0;

protected:
  double GetElapsedMilliseconds() const override { return now - m_start; }

private:
  double m_start = 0.0;
};

} // namespace LinkTest
