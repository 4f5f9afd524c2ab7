/*
 * Keeps the description of a curve: two axis infos, a name, a comment and a default function. One
 * listener is registered with both axes, and a change of either drops the cached default and is
 * passed on to this info's own listeners. Every constructor therefore ends by registering it, and
 * the destructor removes it.
 */
#include "Zentu/DataModel/Objects/CurveInfo.h"

#include "Zentu/Math/ConstantFunction.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CCurveInfo::CCurveInfo()
  : m_name(CopyOwnedText("")), m_comment(CopyOwnedText("")), m_axisListener(this, &CCurveInfo::OnAxisChanged)
{
  ListenToAxes();
}

CCurveInfo::CCurveInfo(const char* name, const IConstParamInfo& xInfo, const IConstParamInfo& yInfo)
  : m_xInfo(xInfo),
    m_yInfo(yInfo),
    m_name(CopyOwnedText(name)),
    m_comment(CopyOwnedText("")),
    m_axisListener(this, &CCurveInfo::OnAxisChanged)
{
  ListenToAxes();
}

// The clone becomes an explicit default, so it stays fixed even if other had only derived its
// function from the y axis.
CCurveInfo::CCurveInfo(const IConstCurveInfo& other)
  : m_xInfo(other.GetXInfo()),
    m_yInfo(other.GetYInfo()),
    m_name(CopyOwnedText(other.GetName())),
    m_comment(CopyOwnedText(other.GetComment())),
    m_axisListener(this, &CCurveInfo::OnAxisChanged),
    m_defaultFunction(other.GetDefaultFunction().Clone())
{
  ListenToAxes();
}

// Unlike the constructor from the interface, this leaves the explicit default unset if other has
// none, so the copy's default keeps following its own y axis.
CCurveInfo::CCurveInfo(const CCurveInfo& other)
  : IConstObjectInfo(),
    IConstCurveInfo(),
    m_xInfo(other.m_xInfo),
    m_yInfo(other.m_yInfo),
    m_name(CopyOwnedText(other.GetName())),
    m_comment(CopyOwnedText(other.GetComment())),
    m_axisListener(this, &CCurveInfo::OnAxisChanged),
    m_defaultFunction(other.m_defaultFunction ? other.m_defaultFunction->Clone() : nullptr)
{
  ListenToAxes();
}

CCurveInfo& CCurveInfo::operator=(const CCurveInfo& other)
{
  CopyFrom(other);
  return *this;
}

CCurveInfo& CCurveInfo::operator=(const IConstCurveInfo& other)
{
  CopyFrom(other);
  return *this;
}

CCurveInfo::~CCurveInfo()
{
  // m_axisListener is declared after the axis infos and so destroyed before them; without this
  // their providers would briefly hold a dangling listener.
  StopListeningToAxes();
}

// Remove first, so the listener is registered exactly once.
void CCurveInfo::ListenToAxes()
{
  StopListeningToAxes();
  m_xInfo.GetEventProvider().AddListener(m_axisListener);
  m_yInfo.GetEventProvider().AddListener(m_axisListener);
}

void CCurveInfo::StopListeningToAxes()
{
  m_xInfo.GetEventProvider().RemoveListener(&m_axisListener);
  m_yInfo.GetEventProvider().RemoveListener(&m_axisListener);
}

void CCurveInfo::OnAxisChanged()
{
  // Dropped before notifying, so that a listener asking for the default function gets one built
  // from the new y default.
  m_cachedDefaultFunction.reset();
  m_events.Notify();
}

const Math::IFunction& CCurveInfo::GetDefaultFunction() const
{
  if (m_defaultFunction)
    return *m_defaultFunction;
  // With a y default of 0.5 this builds a constant 0.5; after a change to 0.8 the cache is empty
  // and the next call builds 0.8.
  if (!m_cachedDefaultFunction)
    m_cachedDefaultFunction = std::make_unique<Math::CConstantFunction>(m_yInfo.GetDefault());
  return *m_cachedDefaultFunction;
}

void CCurveInfo::CopyFrom(const IConstCurveInfo& other)
{
  // Listening is paused so that copying the axes does not reach OnAxisChanged; listeners hear
  // once, after everything is copied. Copying from itself skips the copying but still notifies.
  StopListeningToAxes();
  if (&other != static_cast<const IConstCurveInfo*>(this))
  {
    m_xInfo.CopyFrom(other.GetXInfo());
    m_yInfo.CopyFrom(other.GetYInfo());
    StoreComment(other.GetComment());
    StoreName(other.GetName());
    // Cloned into a local first, so the old default is replaced only once the new one exists.
    std::unique_ptr<Math::IFunction> defaultFunction(other.GetDefaultFunction().Clone());
    m_cachedDefaultFunction.reset();
    m_defaultFunction = std::move(defaultFunction);
  }
  ListenToAxes();
  m_events.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
