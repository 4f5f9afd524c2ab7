/*
 * Drives a system combo box through window messages and turns its notifications into calls on the
 * events handler of the derived class. Calls made before the native window exists are dropped,
 * apart from the font, which is kept and handed over at creation.
 */
#include "Zentu/GUI/DropDownList.h"

#include "Zentu/Graphics/Font.h"

namespace Zentu {
namespace GUI {
namespace Widgets {

CDropDownListWidgetBase::CDropDownListWidgetBase() = default;
CDropDownListWidgetBase::~CDropDownListWidgetBase() = default;

LRESULT CDropDownListWidgetBase::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
  // Without a window the answer is 0, so GetCount reports an empty list.
  return m_handle != nullptr ? SendMessageA(m_handle, message, wParam, lParam) : 0;
}

void CDropDownListWidgetBase::SetFont(Graphics::IFont const& font)
{
  m_font.reset(font.Clone());
  // WM_SETFONT does not copy the font, so the clone has to live on in m_font.
  if (m_font != nullptr)
    Send(WM_SETFONT, reinterpret_cast<WPARAM>(m_font->GetHandle()), 1);
}

int CDropDownListWidgetBase::GetCount() const
{
  return static_cast<int>(Send(CB_GETCOUNT));
}

int CDropDownListWidgetBase::GetSelection() const
{
  // Send's 0 would mean the first entry here, hence the separate -1.
  return m_handle != nullptr ? static_cast<int>(Send(CB_GETCURSEL)) : -1;
}

void CDropDownListWidgetBase::SetSelection(int index)
{
  // An index of -1 clears the selection; CB_SETCURSEL sends no CBN_SELCHANGE, so the handler is
  // not called.
  Send(CB_SETCURSEL, static_cast<WPARAM>(index));
}

void CDropDownListWidgetBase::AddString(char const* text)
{
  Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
}

void CDropDownListWidgetBase::InitStorage(int bytes)
{
  Send(CB_INITSTORAGE, 13, bytes);
}

bool CDropDownListWidgetBase::CreateNativeWindow(IWidget& parent)
{
  InitCommonControls();
  HFONT const font = m_font != nullptr ? m_font->GetHandle() : nullptr;
  return CreateSystemControl(*this, WS_EX_CLIENTEDGE, "ComboBox", "",
                             WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, parent, font);
}

void CDropDownListWidgetBase::DispatchNativeEvent(INativeEvent& event)
{
  if (event.GetMessage() == kReflectedMessage + WM_COMMAND)
  {
    switch (HIWORD(event.GetWParam()))
    {
    case CBN_SELCHANGE:
      GetEventsHandler().OnSelectionChanged(GetSelection());
      break;
    case CBN_SELENDOK:
      GetEventsHandler().OnSelectionAccepted();
      break;
    case CBN_SELENDCANCEL:
      GetEventsHandler().OnSelectionCancelled();
      break;
    default:
      break;
    }
  }
  // The base class still sees the message after the handler returns, so a handler must not delete
  // this widget directly.
  CWidget::DispatchNativeEvent(event);
}

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
