#pragma once

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/DataModel/Objects/OwnedText.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"

#include <memory>

namespace Zentu {
namespace DataModel {
namespace Objects {

// Describes a function of one variable by its x axis and its y axis (the values), and offers
// a default curve: a constant at the y axis default, made on first use and dropped on every
// axis change, unless an explicit default came with a copy. The info listens to its own axis
// infos from construction to destruction. Name and comment may be null and read back as null.
class CCurveInfo : public virtual IConstCurveInfo
{
public:
  // Empty name and comment, two default axis infos.
  CCurveInfo();
  // Copies name (null stays null) and both axes (converters cloned); the comment is empty.
  CCurveInfo(const char* name, const IConstParamInfo& xInfo, const IConstParamInfo& yInfo);
  // Also keeps a clone of other's default function as its explicit default.
  explicit CCurveInfo(const IConstCurveInfo& other);
  // Clones other's explicit default function, if any; the cached one is not copied.
  CCurveInfo(const CCurveInfo& other);
  // As CopyFrom (collections assign their elements from the interface).
  CCurveInfo& operator=(const CCurveInfo& other);
  CCurveInfo& operator=(const IConstCurveInfo& other);
  ~CCurveInfo() override;

  const char* GetName() const override { return m_name.get(); }
  const char* GetComment() const override { return m_comment.get(); }
  Core::IEventProvider& GetEventProvider() const override { return m_events; }

  const IConstParamInfo& GetXInfo() const override { return m_xInfo; }
  CParamInfo& GetXInfo() override { return m_xInfo; }
  const IConstParamInfo& GetYInfo() const override { return m_yInfo; }
  CParamInfo& GetYInfo() override { return m_yInfo; }
  // Valid until the next axis change or copy into this info. Same thread as the owner.
  const Math::IFunction& GetDefaultFunction() const override;

  // Copies axes, comment and name, and keeps a clone of other's default function from then
  // on (later y default changes no longer move it); notifies its listeners once.
  void CopyFrom(const IConstCurveInfo& other);

  // Plain setters for infos still being filled (null stays null), no notice.
  void StoreName(const char* name) { m_name = CopyOwnedText(name); }
  void StoreComment(const char* comment) { m_comment = CopyOwnedText(comment); }

private:
  void ListenToAxes();
  void StopListeningToAxes();
  void OnAxisChanged();

  CParamInfo m_xInfo;
  CParamInfo m_yInfo;
  COwnedText m_name;
  COwnedText m_comment;
  mutable Core::CEventProvider m_events;
  Core::TCommand<CCurveInfo> m_axisListener;
  std::unique_ptr<Math::IFunction> m_defaultFunction;
  mutable std::unique_ptr<Math::IFunction> m_cachedDefaultFunction;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
