#pragma once

// The description every published object carries, separate from its value.

namespace Zentu {
namespace Core {
class IEventProvider;
}

namespace DataModel {

// Read-only face of any info. Texts belong to the info and stay valid until that text is next
// changed or the info is destroyed; readers accept both "" and null for a missing text.
class IConstObjectInfo
{
public:
  virtual const char* GetName() const = 0;
  virtual const char* GetComment() const = 0;
  // Notified after every change made through the info's setters (on the changing thread).
  // Listeners of a const info are allowed: listening does not change the description.
  virtual Core::IEventProvider& GetEventProvider() const = 0;
  virtual ~IConstObjectInfo() = default;
};

class IObjectInfo : public virtual IConstObjectInfo
{
public:
  virtual void SetName(const char* name) = 0;
  virtual void SetComment(const char* comment) = 0;
};

} // namespace DataModel
} // namespace Zentu
