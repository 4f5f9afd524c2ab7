#pragma once

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/DataModel/Objects/OwnedText.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Describes a function of two variables by its x, y and z axes. The info listens to its own
// axis infos from construction to destruction: any axis change notifies its listeners.
// Name and comment may be null and read back as null.
class CSurfaceInfo : public virtual IConstSurfaceInfo
{
public:
  // Empty name and comment, three default axis infos.
  CSurfaceInfo();
  explicit CSurfaceInfo(const IConstSurfaceInfo& other);
  CSurfaceInfo(const CSurfaceInfo& other);
  // As CopyFrom (collections assign their elements from the interface).
  CSurfaceInfo& operator=(const CSurfaceInfo& other);
  CSurfaceInfo& operator=(const IConstSurfaceInfo& other);
  ~CSurfaceInfo() override;

  const char* GetName() const override { return m_name.get(); }
  const char* GetComment() const override { return m_comment.get(); }
  Core::IEventProvider& GetEventProvider() const override { return m_events; }

  const IConstParamInfo& GetXInfo() const override { return m_xInfo; }
  CParamInfo& GetXInfo() override { return m_xInfo; }
  const IConstParamInfo& GetYInfo() const override { return m_yInfo; }
  CParamInfo& GetYInfo() override { return m_yInfo; }
  const IConstParamInfo& GetZInfo() const override { return m_zInfo; }
  CParamInfo& GetZInfo() override { return m_zInfo; }

  // Copies the axes, comment and name; notifies its listeners once.
  void CopyFrom(const IConstSurfaceInfo& other);

  // Plain setters for infos still being filled (null stays null), no notice.
  void StoreName(const char* name) { m_name = CopyOwnedText(name); }
  void StoreComment(const char* comment) { m_comment = CopyOwnedText(comment); }

private:
  void ListenToAxes();
  void StopListeningToAxes();
  void OnAxisChanged();

  CParamInfo m_xInfo;
  CParamInfo m_yInfo;
  CParamInfo m_zInfo;
  COwnedText m_name;
  COwnedText m_comment;
  mutable Core::CEventProvider m_events;
  Core::TCommand<CSurfaceInfo> m_axisListener;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
