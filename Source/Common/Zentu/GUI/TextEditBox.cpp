/*
 * Keeps a native edit control and a text value in step, in both directions. A change of the value
 * reaches InvalidateAll, which copies it into the control; typing arrives as EN_CHANGE, sets
 * m_typed, and is stored by WriteBack on Enter, on loss of focus, or at each change when
 * m_updateOnChange is set. m_busy marks the box's own updates, so that neither direction answers
 * the other. Writes happen between Capture and Release of m_gesture, held either for one write or
 * for as long as the box has the focus.
 */
#include "Zentu/GUI/TextEditBox.h"

#include "Zentu/GUI/Cursor.h"
#include "Zentu/GUI/ResourcesManager.h"
#include "Zentu/Graphics/Font.h"

#include "Platform/Win32/Gdi.h"

#include <cstring>
#include <vector>

namespace Zentu {
namespace GUI {
namespace Widgets {

namespace {

Graphics::CRGBColor SystemColour(int index)
{
  return Graphics::CRGBColor::FromGDIColor(GetSysColor(index));
}

} // namespace

CTextEditBoxBase::CTextEditBoxBase(DataModel::TICaptureValue<char const*>& text)
  : m_text(text),
    m_gesture(&text),
    m_textChanged(this, &CTextEditBoxBase::InvalidateAll),
    m_textColour(SystemColour(COLOR_WINDOWTEXT)),
    m_backgroundColour(SystemColour(COLOR_WINDOW)),
    m_textBackgroundColour(SystemColour(COLOR_WINDOW))
{
  m_width = 75;
  m_height = 23;
  m_text.GetValueChangedEvents().AddListener(m_textChanged);
  std::unique_ptr<CCursor> const beam(CResourcesManager::CreateSystemCursor(12));
  SetCursor(beam.get());
}

CTextEditBoxBase::~CTextEditBoxBase()
{
  // The value is held by reference, so it must not keep a listener that is about to be destroyed.
  m_text.GetValueChangedEvents().RemoveListener(&m_textChanged);
  DeleteBrush();
}

void CTextEditBoxBase::DeleteBrush()
{
  if (m_brush != nullptr)
    DeleteObject(m_brush);
  m_brush = nullptr;
}

char const* CTextEditBoxBase::GetText()
{
  if (m_handle == nullptr)
    return m_text.GetValue();
  auto const length = static_cast<size_t>(SendMessageA(m_handle, WM_GETTEXTLENGTH, 0, 0));
  std::vector<char> read(length + 1, '\0');
  SendMessageA(m_handle, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(read.data()));
  // The result points into m_buffer and holds until the next call; without a window it is the
  // value's own text.
  m_buffer.assign(read.data());
  return m_buffer.c_str();
}

// m_busy is not set here, so the EN_CHANGE that follows counts as typing and the text can be
// written back.
void CTextEditBoxBase::SetText(char const* text)
{
  if (m_handle != nullptr)
    SendMessageA(m_handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
}

void CTextEditBoxBase::SetFont(Graphics::IFont const& font)
{
  // The control does not copy a font it is given, so the box keeps its own clone.
  m_font.reset(font.Clone());
  if (m_handle != nullptr && m_font != nullptr)
    SendMessageA(m_handle, WM_SETFONT, reinterpret_cast<WPARAM>(m_font->GetHandle()), 1);
}

void CTextEditBoxBase::SelectAll()
{
  if (m_handle != nullptr)
    SendMessageA(m_handle, EM_SETSEL, 0, static_cast<LPARAM>(std::strlen(m_text.GetValue())));
}

void CTextEditBoxBase::SetColour(Graphics::CRGBColor& colour, Graphics::CRGBColor const& value, bool deleteBrush)
{
  if (colour.red == value.red && colour.green == value.green && colour.blue == value.blue)
    return;
  colour = value;
  // The brush is made from the background colour; ColourMessage makes a new one when it finds
  // none.
  if (deleteBrush)
    DeleteBrush();
  InvalidateAll();
}

void CTextEditBoxBase::SetTextColour(uint8_t red, uint8_t green, uint8_t blue)
{
  SetColour(m_textColour, Graphics::CRGBColor(red, green, blue), false);
}

void CTextEditBoxBase::SetBackgroundColour(uint8_t red, uint8_t green, uint8_t blue)
{
  SetColour(m_backgroundColour, Graphics::CRGBColor(red, green, blue), true);
}

void CTextEditBoxBase::SetTextBackgroundColour(uint8_t red, uint8_t green, uint8_t blue)
{
  SetColour(m_textBackgroundColour, Graphics::CRGBColor(red, green, blue), false);
}

void CTextEditBoxBase::InvalidateAll()
{
  CWidget::InvalidateAll();
  // Text typed but not yet stored must not be overwritten by a change of the value.
  if (m_busy || m_typed || m_handle == nullptr)
    return;
  m_busy = true;
  // Equal text is not set again, because WM_SETTEXT would move the caret to the start.
  if (std::strcmp(GetText(), m_text.GetValue()) != 0)
    SendMessageA(m_handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_text.GetValue()));
  m_busy = false;
}

void CTextEditBoxBase::Revert()
{
  // Must come first: InvalidateAll leaves the control alone while m_typed is set.
  m_typed = false;
  InvalidateAll();
}

void CTextEditBoxBase::WriteBack()
{
  // Only typing is written: the object's own text, written back, could move the value it
  // shows rounded.
  if (!m_typed)
    return;
  // The copy: writing the object changes the control's text buffer through the listener.
  std::string const text = GetText();
  // A gesture held since the focus came already covers this write; a second Capture would nest in
  // it.
  bool const ownGesture = !m_heldWhileFocused;
  if (ownGesture)
    m_gesture->Capture();
  // SetValue calls InvalidateAll through the listener; with m_busy set the control keeps the text
  // as typed, even if the value stores it differently.
  m_busy = true;
  m_text.SetValue(text.c_str());
  m_typed = false;
  m_busy = false;
  if (ownGesture)
    m_gesture->Release();
}

void CTextEditBoxBase::EndFocusGesture()
{
  if (!m_heldWhileFocused)
    return;
  m_heldWhileFocused = false;
  m_gesture->Release();
}

bool CTextEditBoxBase::CreateNativeWindow(IWidget& parent)
{
  InitCommonControls();
  HFONT const font = m_font != nullptr ? m_font->GetHandle() : nullptr;
  if (!CreateSystemControl(*this, m_clientEdge ? WS_EX_CLIENTEDGE : 0, "Edit", "",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, parent, font))
    return false;
  SetTabStop(true);
  m_typed = false;
  // Keeps the EN_CHANGE of this first text from being taken for typing.
  m_busy = true;
  SendMessageA(m_handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_text.GetValue()));
  m_busy = false;
  return true;
}

LRESULT CTextEditBoxBase::ColourMessage(INativeEvent const& event)
{
  // The message names the control it is about in lParam; 0 is returned for another one.
  if (reinterpret_cast<HWND>(event.GetLParam()) != m_handle)
    return 0;
  auto const dc = reinterpret_cast<HDC>(event.GetWParam());
  SetTextColor(dc, m_textColour.ToGDIColor());
  SetBkColor(dc, m_textBackgroundColour.ToGDIColor());
  if (m_brush == nullptr)
    m_brush = CreateSolidBrush(m_backgroundColour.ToGDIColor());
  // The text background colour lies behind the letters, and this brush fills the rest. The box
  // still owns it, and it must last until the painting is over.
  return reinterpret_cast<LRESULT>(m_brush);
}

void CTextEditBoxBase::DispatchNativeEvent(INativeEvent& event)
{
  UINT const message = event.GetMessage();
  switch (message)
  {
  case WM_SETFOCUS:
    // With m_updateOnChange each keystroke is written, so one gesture spans the whole time in
    // focus.
    if (m_updateOnChange && !m_heldWhileFocused)
    {
      m_heldWhileFocused = true;
      m_gesture->Capture();
    }
    CWidget::DispatchNativeEvent(event);
    event.SetResult(0);
    return;
  case WM_KILLFOCUS:
    // The last write must still fall inside the focus gesture, so it goes before the release.
    WriteBack();
    EndFocusGesture();
    break;
  case WM_CHAR:
    if (event.GetWParam() == static_cast<WPARAM>(VK_RETURN))
    {
      WriteBack();
      // Each commit of a box held while focused is a gesture: the next one begins at once.
      if (m_heldWhileFocused)
      {
        m_gesture->Release();
        m_gesture->Capture();
      }
      m_commitEvent.Notify();
      // Enter is not passed on, since a single-line edit control would beep; the same goes for Tab
      // below.
      event.SetResult(0);
      return;
    }
    if (event.GetWParam() == static_cast<WPARAM>(VK_TAB))
    {
      event.SetResult(0);
      return;
    }
    break;
  case WM_PAINT:
    CWidget::DispatchNativeEvent(event);
    // Painting is over and the control no longer needs the brush; the next colour message makes it
    // again.
    DeleteBrush();
    return;
  default:
    if (message == kReflectedMessage + WM_COMMAND && HIWORD(event.GetWParam()) == EN_CHANGE)
    {
      // EN_CHANGE also follows the box's own WM_SETTEXT; only a change made outside m_busy counts
      // as typing.
      if (!m_busy)
      {
        m_typed = true;
        if (m_updateOnChange)
          WriteBack();
      }
    }
    else if (message == kReflectedMessage + WM_CTLCOLOREDIT || message == kReflectedMessage + WM_CTLCOLORSTATIC)
    {
      event.SetResult(ColourMessage(event));
      return;
    }
    break;
  }
  CWidget::DispatchNativeEvent(event);
}

CTextEditBox::CTextEditBox() : CTextEditBoxBase(ownText) {}

CTextEditBox::~CTextEditBox() = default;

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
