#pragma once

// The text widgets of skins: a parameter's text edited like a knob (drag, wheel, keys), a
// parameter's text read-only, and a string object's text. Window thread only; the bound object
// must outlive the widget.

#include "Zentu/DataModel/Controls/ParamTextViewer.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/Controls/StringViewer.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobKeyboardControl.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Zentu/DataModel/GUIWidgets/TextControlGraphics.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/Graphics/TextDrawer.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIParamTextControl : public GUI::CLightWidget
{
public:
  // transparentBackground: the text is drawn over what lies below, else on the window colour.
  CGUIParamTextControl(Controls::ICaptureParam& param, bool transparentBackground);
  ~CGUIParamTextControl() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboardControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouseControl; }

  void SetPixelRange(int pixels);
  void SetHorizontalDrag(bool horizontal) { m_mouseControl.SetHorizontal(horizontal); }

  Controls::CParamControl& GetControl() { return m_control; }
  Controls::CParamTextViewer& GetTextViewer() { return m_textViewer; }
  CTextControlGraphics& GetTextGraphics() { return m_graphics; }
  CPushableWidgetState& GetPushableState() { return m_state; }

private:
  Controls::CParamControl m_control;
  Controls::CParamTextViewer m_textViewer;
  CPushableWidgetState m_state;
  CTextControlGraphics m_graphics;
  CParamKnobMouseControl m_mouseControl;
  CParamKnobKeyboardControl m_keyboardControl;
};

class CGUIParamTextWidget : public GUI::CLightWidget
{
public:
  explicit CGUIParamTextWidget(Controls::IConstCaptureParam& param);
  ~CGUIParamTextWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_textDrawer; }
  Controls::CParamTextViewer& GetTextViewer() { return m_textViewer; }
  Graphics::CTextDrawer& GetTextDrawer() { return m_textDrawer; }

private:
  Controls::CParamTextViewer m_textViewer;
  Graphics::CTextDrawer m_textDrawer;
};

class CGUIStringViewer : public GUI::CLightWidget
{
public:
  explicit CGUIStringViewer(Controls::IConstCaptureString& string);
  ~CGUIStringViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_textDrawer; }
  Controls::CStringViewer& GetStringViewer() { return m_viewer; }
  Graphics::CTextDrawer& GetTextDrawer() { return m_textDrawer; }

private:
  Controls::CStringViewer m_viewer;
  Graphics::CTextDrawer m_textDrawer;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
