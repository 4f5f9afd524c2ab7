#pragma once

// A float parameter as a text that follows its value (formatted by a converter that carries a
// copy of the parameter's info) and, for the control, a typed text turned back into a value.
// Window thread only; the parameter is not owned.

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/Objects/ParamDataToText.h"

namespace Zentu {
namespace DataModel {
namespace Controls {

class IParamTextViewer : public virtual TIConstCaptureValue<char const*>
{
public:
  virtual IConstCaptureParam& GetParam() = 0;
};

class IParamTextControl : public virtual IParamTextViewer, public virtual TICaptureValue<char const*>
{
public:
  ICaptureParam& GetParam() override = 0;
};

class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual IUpdate
{
public:
  explicit CBaseParamTextViewer(IConstCaptureParam& param);
  ~CBaseParamTextViewer() override;
  CBaseParamTextViewer(CBaseParamTextViewer const&) = delete;
  CBaseParamTextViewer& operator=(CBaseParamTextViewer const&) = delete;

  virtual void Connect(IConstCaptureParam& param);
  void Update() override { UpdateText(); }

  // Never null.
  char const* GetValue() const override { return m_text.GetString(); }
  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvent; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvent; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvent; }
  // The parameter's gesture state: the viewer has none of its own.
  bool IsCaptured() const override { return m_param->IsCaptured(); }
  IConstCaptureParam& GetParam() override { return *m_param; }

  // Format and template are set by the skin; the text follows each change.
  Objects::CParamDataToText& GetConverter() { return m_converter; }

protected:
  void UpdateText();
  // Stores the text without notifying.
  void StoreText(char const* text) { m_text.Assign(text); }
  void NotifyValue() { m_valueEvent.Notify(); }

private:
  void Subscribe();
  void Unsubscribe();
  void OnInfoChanged();

  Objects::CParamDataToText m_converter;
  Core::CCharString m_text;
  IConstCaptureParam* m_param;
  Core::CEventProvider m_valueEvent;
  Core::CEventProvider m_captureEvent;
  Core::CEventProvider m_releaseEvent;
  Core::TCommand<CBaseParamTextViewer> m_updateListener;
  Core::TCommand<Core::CEventProvider> m_captureForwarder;
  Core::TCommand<Core::CEventProvider> m_releaseForwarder;
  Core::TCommand<CBaseParamTextViewer> m_infoListener;
  // The update listener on the converter's own events (a list entry may hold one listener once).
  Core::TCommand<CBaseParamTextViewer> m_converterListener;
};

class CParamTextViewer : public CBaseParamTextViewer, public virtual Core::TIConnect<IConstCaptureParam>
{
public:
  explicit CParamTextViewer(IConstCaptureParam& param) : CBaseParamTextViewer(param) {}
  void Connect(IConstCaptureParam& param) override { CBaseParamTextViewer::Connect(param); }
};

class CParamTextControl : public CBaseParamTextViewer,
                          public virtual IParamTextControl,
                          public virtual Core::TIConnect<ICaptureParam>
{
public:
  explicit CParamTextControl(ICaptureParam& param);

  using CBaseParamTextViewer::Connect;
  void Connect(ICaptureParam& param) override;
  // A text that starts with a number sets that number, clamped to the range; the text then
  // shows the formatted current value again, whatever was typed.
  void SetValue(char const* text) override;
  void Capture() override { m_writable->Capture(); }
  void Release() override { m_writable->Release(); }
  ICaptureParam& GetParam() override { return *m_writable; }

private:
  ICaptureParam* m_writable;
};

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
