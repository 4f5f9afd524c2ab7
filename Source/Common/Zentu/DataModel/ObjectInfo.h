#pragma once

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/ObjectInfoInterfaces.h"

namespace Zentu {
namespace DataModel {

// Name and comment with an event provider: the base info of strings, actions and audio
// inputs and outputs. Texts read back as "" when empty, never null. No lock.
class CObjectInfo : public virtual IObjectInfo
{
public:
  // A null name gives ""; the comment starts empty.
  explicit CObjectInfo(const char* name = nullptr);
  // Copies name and comment; the copy starts without listeners.
  CObjectInfo(const CObjectInfo& other);
  // As CopyFrom.
  CObjectInfo& operator=(const CObjectInfo& other);
  ~CObjectInfo() override = default;

  const char* GetName() const override { return m_name.GetString(); }
  const char* GetComment() const override { return m_comment.GetString(); }
  Core::IEventProvider& GetEventProvider() const override { return m_events; }

  // Always notify, also when the text is unchanged.
  void SetName(const char* name) override;
  void SetComment(const char* comment) override;

  // Copies name and comment and notifies once.
  virtual void CopyFrom(const IConstObjectInfo& other);

protected:
  void Notify() { m_events.Notify(); }

private:
  mutable Core::CEventProvider m_events;
  Core::CCharString m_name;
  Core::CCharString m_comment;
};

} // namespace DataModel
} // namespace Zentu
