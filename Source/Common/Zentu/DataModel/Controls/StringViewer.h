#pragma once

// Views of a string of the data model: the viewer passes the string's value and change events
// on; the control adds writing and a gesture of its own. Window thread only; the string is not
// owned and must outlive the viewer or be replaced through Connect first.

#include "Zentu/Core/Capture.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

namespace Zentu {
namespace DataModel {
namespace Controls {

using IConstCaptureString = TIConstCaptureObject<char const*, Objects::IConstStringInfo>;
using ICaptureString = TICaptureObject<char const*, Objects::IConstStringInfo>;

class CBaseStringViewer : public virtual IConstCaptureString
{
public:
  explicit CBaseStringViewer(IConstCaptureString& string);
  ~CBaseStringViewer() override;
  CBaseStringViewer(CBaseStringViewer const&) = delete;
  CBaseStringViewer& operator=(CBaseStringViewer const&) = delete;

  // Notifies the value events when the new string's text differs from the old one's.
  void Connect(IConstCaptureString& string);

  char const* GetValue() const override { return m_string->GetValue(); }
  Objects::IConstStringInfo const& GetInfo() const override { return m_string->GetInfo(); }
  Objects::IConstStringInfo& GetInfo() override { return m_string->GetInfo(); }
  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvent; }
  // The viewer's own gesture: a plain viewer never captures.
  Core::IEventProvider& GetCaptureEvents() override { return m_gesture.GetCaptureEvents(); }
  Core::IEventProvider& GetReleaseEvents() override { return m_gesture.GetReleaseEvents(); }
  bool IsCaptured() const override { return m_gesture.IsCaptured(); }

protected:
  // The viewer's own gesture state, moved by controls.
  Core::CCapture& Gesture() { return m_gesture; }

private:
  Core::CCapture m_gesture;
  Core::CEventProvider m_valueEvent;
  IConstCaptureString* m_string;
  Core::TCommand<Core::CEventProvider> m_valueForwarder;
};

class CStringViewer : public CBaseStringViewer, public virtual Core::TIConnect<IConstCaptureString>
{
public:
  explicit CStringViewer(IConstCaptureString& string) : CBaseStringViewer(string) {}
  void Connect(IConstCaptureString& string) override { CBaseStringViewer::Connect(string); }
};

class CStringControl : public CBaseStringViewer,
                       public virtual ICaptureString,
                       public virtual Core::TIConnect<ICaptureString>
{
public:
  explicit CStringControl(ICaptureString& string);

  using CBaseStringViewer::Connect;
  void Connect(ICaptureString& string) override;
  void SetValue(char const* text) override { m_writable->SetValue(text); }
  // A repeated call does nothing.
  void Capture() override;
  void Release() override;

private:
  ICaptureString* m_writable;
};

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
