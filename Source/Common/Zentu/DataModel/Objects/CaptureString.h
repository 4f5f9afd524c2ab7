#pragma once

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/StringInfo.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// A text capture object; GetValue never returns null ("" when empty). Single-threaded.
class CConstCaptureString : public virtual TIConstCaptureObject<char const*, IConstStringInfo>
{
public:
  // Copies the text (null gives the empty text).
  explicit CConstCaptureString(char const* text = nullptr) : m_value(text) {}
  ~CConstCaptureString() override = default;
  CConstCaptureString(CConstCaptureString const&) = delete;
  CConstCaptureString& operator=(CConstCaptureString const&) = delete;

  // Valid until the next SetValue.
  char const* GetValue() const override { return m_value.GetString(); }
  IConstStringInfo const& GetInfo() const override { return m_info; }
  CStringInfo& GetInfo() override { return m_info; }

  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured; }

protected:
  Core::CCharString& Value() { return m_value; }
  void NotifyValueChanged() { m_valueEvents.Notify(); }
  void StoreCaptured(bool captured);

private:
  CStringInfo m_info;
  Core::CCharString m_value;
  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  bool m_captured = false;
};

class CCaptureString : public CConstCaptureString, public virtual TICaptureObject<char const*, IConstStringInfo>
{
public:
  CCaptureString() = default;

  // Does nothing when the text equals the stored one (null equals ""); otherwise stores it
  // through AssignValue and notifies.
  void SetValue(char const* text) override;
  void Capture() override { StoreCaptured(true); }
  void Release() override { StoreCaptured(false); }

protected:
  // Stores a copy of the text; derived strings may transform it.
  virtual void AssignValue(char const* text);
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
