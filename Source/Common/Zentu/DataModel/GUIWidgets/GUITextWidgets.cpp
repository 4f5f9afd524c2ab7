/*
 * Builds three text widgets: one that edits a parameter by mouse and keys, and two that only show
 * a parameter or a string. In each, a viewer supplies the text and a drawer paints it. The editing
 * widget adds a push state, shared by its graphics and mouse control, and a parameter control,
 * shared by its mouse and keyboard controls.
 */
#include "Zentu/DataModel/GUIWidgets/GUITextWidgets.h"

#include "Zentu/GUI/Win32Utilities.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

constexpr int kWindowTextColor = 0;
constexpr int kWindowColor = 1;
constexpr int kDefaultPixelRange = 60;

// Window text on the window colour.
void UseSystemColors(Graphics::CTextDrawer& drawer)
{
  drawer.SetBackgroundColor(GUI::GetSystemColor(kWindowColor));
  drawer.SetTextColor(GUI::GetSystemColor(kWindowTextColor));
}

} // namespace

// The control and the text viewer are each bound to the parameter on their own: one writes it, the
// other supplies the shown text.
CGUIParamTextControl::CGUIParamTextControl(Controls::ICaptureParam& param, bool transparentBackground)
  : m_control(param),
    m_textViewer(param),
    m_state(*this),
    m_graphics(m_textViewer, m_state),
    m_mouseControl(CLightWidget::GetUserMouseTarget(), *this, m_state, m_control),
    m_keyboardControl(CLightWidget::GetUserKeyboardTarget(), m_control, *this)
{
  ConnectToGraphics();
  SetMouseSensitive(true);
  Graphics::CTextDrawer& text = m_graphics.GetTextDrawer();
  text.SetTransparent(transparentBackground);
  UseSystemColors(text);
  SetAutoFocus(true);
  SetPixelRange(kDefaultPixelRange);
  SetHorizontalDrag(false);
}

CGUIParamTextControl::~CGUIParamTextControl()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

// The mouse and keyboard controls each keep a range of their own, so both are set here to stay in
// step.
void CGUIParamTextControl::SetPixelRange(int pixels)
{
  m_mouseControl.SetPixelRange(static_cast<float>(pixels));
  m_keyboardControl.SetPixelRange(static_cast<float>(pixels));
}

CGUIParamTextWidget::CGUIParamTextWidget(Controls::IConstCaptureParam& param)
  : m_textViewer(param), m_textDrawer(m_textViewer)
{
  ConnectToGraphics();
  SetMouseSensitive(false);
  // The background is painted, so the window colour set below shows; the string viewer instead
  // leaves what lies beneath visible.
  m_textDrawer.SetTransparent(false);
  UseSystemColors(m_textDrawer);
}

CGUIParamTextWidget::~CGUIParamTextWidget()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

CGUIStringViewer::CGUIStringViewer(Controls::IConstCaptureString& string) : m_viewer(string), m_textDrawer(m_viewer)
{
  ConnectToGraphics();
  m_textDrawer.SetTransparent(true);
}

CGUIStringViewer::~CGUIStringViewer()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
