#pragma once
// An OpenGL widget with a camera: translation, rotation and per-axis scale, turned by the mouse
// (drag rotates about the projected origin, Control-drag or both buttons pan, the wheel zooms,
// a right click restores the default view). Without a subclass it draws a test scene.

#include "Zentu/GUI/OpenGLWidgetBase.h"

#include "Zentu/Core/Capture.h"
#include "Zentu/Core/EventProvider.h"

#include <array>

namespace Zentu {
namespace GUI {
namespace OpenGL {

class COpenGLWidget : public COpenGLWidgetBase
{
public:
  // Column-major 4 x 4, as OpenGL takes it.
  using CMatrix = std::array<float, 16>;
  struct CAngles
  {
    float rx;
    float ry;
    float rz;
  };

  // Follows the camera with the mouse; what it does not handle goes to the native handling.
  class CMouseTarget : public GUI::CMouseTarget
  {
  public:
    CMouseTarget(COpenGLWidget& widget, IMouseTarget& inner);
    void LeftDown(IMouseEvent const& event) override;
    void LeftUp(IMouseEvent const& event) override;
    void RightDown(IMouseEvent const& event) override;
    void MouseWheel(IMouseWheelEvent const& event) override;
    void MouseDrag(IMouseEvent const& event) override;

  private:
    bool m_dragging = false;
    Core::C2DPoint m_last;
    COpenGLWidget& m_widget;
  };

  COpenGLWidget();
  ~COpenGLWidget() override;

  IMouseTarget& GetMouseTarget() override { return m_mouseTarget; }
  void SetupViewport() override;
  void Render() override;
  virtual void DrawScene();

  float GetTx() const { return m_tx; }
  float GetTy() const { return m_ty; }
  float GetTz() const { return m_tz; }
  void SetTx(float tx);
  void SetTy(float ty);
  void SetTz(float tz);
  // Degrees outside, radians inside.
  float GetRx() const;
  float GetRy() const;
  float GetRz() const;
  void SetRx(float degrees);
  void SetRy(float degrees);
  void SetRz(float degrees);
  float GetXRatio() const { return m_xRatio; }
  float GetYRatio() const { return m_yRatio; }
  float GetZRatio() const { return m_zRatio; }
  void SetXRatio(float ratio);
  void SetYRatio(float ratio);
  void SetZRatio(float ratio);
  void SetDefaultTx(float tx) { m_defaultTranslation[0] = tx; }
  void SetDefaultTy(float ty) { m_defaultTranslation[1] = ty; }
  void SetDefaultTz(float tz) { m_defaultTranslation[2] = tz; }
  void SetDefaultRx(float degrees);
  void SetDefaultRy(float degrees);
  void SetDefaultRz(float degrees);

  Core::IEventProvider& GetTxEvent() { return m_txEvent; }
  Core::IEventProvider& GetTyEvent() { return m_tyEvent; }
  Core::IEventProvider& GetTzEvent() { return m_tzEvent; }
  Core::IEventProvider& GetRxEvent() { return m_rxEvent; }
  Core::IEventProvider& GetRyEvent() { return m_ryEvent; }
  Core::IEventProvider& GetRzEvent() { return m_rzEvent; }
  Core::ICapture& GetCapture() { return m_capture; }

  // R(a, b, c) = A(a) B(b) C(c), angles in radians.
  static CMatrix RotationMatrix(float a, float b, float c);
  static CMatrix Multiply(CMatrix const& x, CMatrix const& y);
  // The angles of R back from a matrix read from OpenGL.
  static CAngles AnglesFromMatrix(CMatrix const& m);

private:
  friend class CMouseTarget;

  void SetTranslation(float& field, float value, Core::CEventProvider& event);
  void SetRotation(float& field, float degrees, Core::CEventProvider& event);
  void SetRatio(float& field, float ratio);
  void ResetView();
  void Zoom(int notches, bool fine);
  void Drag(Core::C2DPoint const& from, Core::C2DPoint const& to, bool pan);
  void Pan(Core::C2DPoint const& from, Core::C2DPoint const& to);
  void Rotate(Core::C2DPoint const& from, Core::C2DPoint const& to);

  float m_tx = 0.0f;
  float m_ty = 0.0f;
  float m_tz = 0.0f;
  std::array<float, 3> m_defaultTranslation{};
  float m_xRatio = 1.0f;
  float m_yRatio = 1.0f;
  float m_zRatio = 1.0f;
  float m_rx = 0.0f;
  float m_ry = 0.0f;
  float m_rz = 0.0f;
  std::array<float, 3> m_defaultRotation{};
  CMouseTarget m_mouseTarget;
  Core::CEventProvider m_txEvent;
  Core::CEventProvider m_tyEvent;
  Core::CEventProvider m_tzEvent;
  Core::CEventProvider m_rxEvent;
  Core::CEventProvider m_ryEvent;
  Core::CEventProvider m_rzEvent;
  Core::CCapture m_capture;
};

} // namespace OpenGL
} // namespace GUI
} // namespace Zentu
