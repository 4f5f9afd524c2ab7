#pragma once

// Viewers and controls of one float parameter: the display position in [0, 1] that follows the
// parameter's value, and (control) the way back from a requested position to a value, inside
// a capture and release. They are viewer configurations themselves. Window thread only; the
// parameter is not owned and must outlive the viewer or be replaced through Connect first.

#include "Zentu/Core/Capture.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Controls/ParamViewerConfig.h"

namespace Zentu {
namespace DataModel {
namespace Controls {

using IConstCaptureParam = TIConstCaptureObject<float, Objects::IConstParamInfo>;
using ICaptureParam = TICaptureObject<float, Objects::IConstParamInfo>;

class IUpdate
{
public:
  virtual void Update() = 0;
  virtual ~IUpdate() = default;
};

// The IConstCapture face is the viewer's own gesture; GetParamCapture mirrors anybody's.
class IParamViewer : public virtual Core::IConstCapture, public virtual IParamViewerConfig
{
public:
  virtual IConstCaptureParam& GetParam() = 0;
  virtual float GetPosition() const = 0;
  virtual Core::IConstCapture& GetParamCapture() = 0;
  // After every change of the position.
  virtual Core::IEventProvider& GetPositionEvent() = 0;
};

class IParamControl : public virtual IParamViewer, public virtual Core::ICapture, public virtual Core::IEnable
{
public:
  // Clamped into [0, 1] (NaN gives 1); sets the parameter, never the position itself.
  virtual void SetPosition(float position) = 0;
  virtual void ResetToDefault() = 0;
  virtual void CaptureParamMirror() = 0;
  // Discrete configurations get fine ratio times more positions while on.
  virtual void SetFineMode(bool fine) = 0;
  virtual bool IsFineMode() const = 0;
  // Below 1 is stored as 1.
  virtual void SetFineRatio(int ratio) = 0;
  virtual int GetFineRatio() const = 0;
  ICaptureParam& GetParam() override = 0;
  virtual float GetPageFactor() const = 0;
};

class CBaseParamViewer : public CParamViewerConfig, public virtual IParamViewer, public virtual IUpdate
{
public:
  explicit CBaseParamViewer(IConstCaptureParam& param);
  ~CBaseParamViewer() override;

  // Moves the listeners to another parameter and takes its info.
  void Connect(IConstCaptureParam& param);
  virtual void UpdatePosition();
  void Update() override { UpdatePosition(); }

  IConstCaptureParam& GetParam() override { return *m_param; }
  float GetPosition() const override { return m_position; }
  Core::IConstCapture& GetParamCapture() override { return m_paramCapture; }
  Core::IEventProvider& GetPositionEvent() override { return m_positionEvent; }

  Core::IEventProvider& GetCaptureEvents() override { return m_gesture.GetCaptureEvents(); }
  Core::IEventProvider& GetReleaseEvents() override { return m_gesture.GetReleaseEvents(); }
  bool IsCaptured() const override { return m_gesture.IsCaptured(); }

protected:
  // The viewer's own gesture state, moved by controls.
  Core::CCapture& Gesture() { return m_gesture; }
  Core::CCapture& GetParamCaptureMirror() { return m_paramCapture; }

private:
  void Subscribe();
  void Unsubscribe();

  float m_position = 0.0f;
  Core::CCapture m_gesture;
  Core::CCapture m_paramCapture;
  IConstCaptureParam* m_param;
  Core::CEventProvider m_positionEvent;
  Core::TCommand<CBaseParamViewer> m_valueListener;
  Core::TCommand<Core::CCapture> m_captureListener;
  Core::TCommand<Core::CCapture> m_releaseListener;
  Core::TCommand<CBaseParamViewer> m_configListener;
};

class CParamViewer : public CBaseParamViewer, public virtual Core::TIConnect<IConstCaptureParam>
{
public:
  explicit CParamViewer(IConstCaptureParam& param) : CBaseParamViewer(param) {}
  void Connect(IConstCaptureParam& param) override { CBaseParamViewer::Connect(param); }
};

class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Core::TIConnect<ICaptureParam>
{
public:
  explicit CParamControl(ICaptureParam& param);

  void Connect(ICaptureParam& param) override;

  void SetPosition(float position) override;
  void ResetToDefault() override;
  void CaptureParamMirror() override;
  void SetFineMode(bool fine) override;
  bool IsFineMode() const override { return m_fineMode; }
  void SetFineRatio(int ratio) override;
  int GetFineRatio() const override { return m_fineRatio; }
  ICaptureParam& GetParam() override { return *m_writable; }
  float GetPageFactor() const override { return m_pageFactor; }

  // A gesture on the parameter; a repeated call does nothing.
  void Capture() override;
  void Release() override;

  bool IsEnabled() const override { return m_enabled.GetValue(); }
  Core::IEventProvider& GetEnableEvents() override { return m_enabled.GetValueChangedEvents(); }
  // A disabled control ignores SetPosition and ResetToDefault; gestures still pass.
  void Enable(bool enabled) override { m_enabled.SetValue(enabled); }

private:
  Core::TValue<bool> m_enabled{true};
  ICaptureParam* m_writable;
  float m_pageFactor = 5.0f;
  int m_fineRatio = 10;
  bool m_fineMode = false;
};

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
