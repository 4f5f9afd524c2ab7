#pragma once
// Helpers of the link and connection tests: parameters with a range, a counter of
// notifications, and an animated parameter link whose clock the test sets.

#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamTimeLink.h"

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

// Counts the notifications of one provider while it lives.
class CCounter : public Zentu::Core::ICommand
{
public:
    explicit CCounter(Zentu::Core::IEventProvider& provider) : m_provider(provider) { m_provider.AddListener(this); }
    ~CCounter() override { m_provider.RemoveListener(this); }
    CCounter(CCounter const&) = delete;
    CCounter& operator=(CCounter const&) = delete;
    void Execute() override { ++count; }
    int Take()
    {
        int const taken = count;
        count = 0;
        return taken;
    }

    int count = 0;

private:
    Zentu::Core::IEventProvider& m_provider;
};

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
