#pragma once
// Free text with gesture state and change events, for widgets that edit or show a text.

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObject.h"

namespace Zentu {
namespace DataModel {

// Single-threaded: lives on the editor window's thread.
class CCaptureText : public virtual TICaptureValue<char const*>
{
public:
  // A null text is the empty string.
  explicit CCaptureText(char const* text = nullptr);
  ~CCaptureText() override = default;
  CCaptureText(CCaptureText const&) = delete;
  CCaptureText& operator=(CCaptureText const&) = delete;

  // Never null; valid until the next SetValue.
  char const* GetValue() const override { return m_text.GetString(); }
  // Notifies on every call, also when the text is unchanged: editors use it as "entered".
  void SetValue(char const* text) override;

  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured; }
  void Capture() override;
  void Release() override;

private:
  Core::CCharString m_text;
  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  bool m_captured = false;
};

} // namespace DataModel
} // namespace Zentu
