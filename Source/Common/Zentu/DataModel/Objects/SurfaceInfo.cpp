/*
 * Describes a surface by three axis infos, a name and a comment, and passes changes of an axis on
 * to its own listeners. One listener object is registered with all three axes, and CopyFrom takes
 * it off while it works.
 */
#include "Zentu/DataModel/Objects/SurfaceInfo.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CSurfaceInfo::CSurfaceInfo()
  : m_name(CopyOwnedText("")), m_comment(CopyOwnedText("")), m_axisListener(this, &CSurfaceInfo::OnAxisChanged)
{
  ListenToAxes();
}

CSurfaceInfo::CSurfaceInfo(const IConstSurfaceInfo& other)
  : m_xInfo(other.GetXInfo()),
    m_yInfo(other.GetYInfo()),
    m_zInfo(other.GetZInfo()),
    m_name(CopyOwnedText(other.GetName())),
    m_comment(CopyOwnedText(other.GetComment())),
    m_axisListener(this, &CSurfaceInfo::OnAxisChanged)
{
  ListenToAxes();
}

// Without the cast this constructor would choose itself and delegate forever.
CSurfaceInfo::CSurfaceInfo(const CSurfaceInfo& other) : CSurfaceInfo(static_cast<const IConstSurfaceInfo&>(other)) {}

CSurfaceInfo& CSurfaceInfo::operator=(const CSurfaceInfo& other)
{
  CopyFrom(other);
  return *this;
}

CSurfaceInfo& CSurfaceInfo::operator=(const IConstSurfaceInfo& other)
{
  CopyFrom(other);
  return *this;
}

CSurfaceInfo::~CSurfaceInfo()
{
  // The axes must let go of the listener before the members are destroyed.
  StopListeningToAxes();
}

// Remove first, so the listener is registered exactly once.
void CSurfaceInfo::ListenToAxes()
{
  StopListeningToAxes();
  m_xInfo.GetEventProvider().AddListener(m_axisListener);
  m_yInfo.GetEventProvider().AddListener(m_axisListener);
  m_zInfo.GetEventProvider().AddListener(m_axisListener);
}

void CSurfaceInfo::StopListeningToAxes()
{
  m_xInfo.GetEventProvider().RemoveListener(&m_axisListener);
  m_yInfo.GetEventProvider().RemoveListener(&m_axisListener);
  m_zInfo.GetEventProvider().RemoveListener(&m_axisListener);
}

void CSurfaceInfo::OnAxisChanged()
{
  m_events.Notify();
}

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo& other)
{
  // With the listener off, the three axis copies are not relayed one by one; the Notify at the end
  // reports the whole change.
  StopListeningToAxes();
  // Copying from itself changes nothing but still notifies.
  if (&other != static_cast<const IConstSurfaceInfo*>(this))
  {
    m_xInfo.CopyFrom(other.GetXInfo());
    m_yInfo.CopyFrom(other.GetYInfo());
    m_zInfo.CopyFrom(other.GetZInfo());
    StoreComment(other.GetComment());
    StoreName(other.GetName());
  }
  ListenToAxes();
  m_events.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
