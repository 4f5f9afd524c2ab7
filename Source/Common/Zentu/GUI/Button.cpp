/*
 * Turns native button messages into click events that run later. A mouse click, Return or Click()
 * comes back as a reflected WM_COMMAND with BN_CLICKED, which posts a CWatchedCall, and that call
 * checks the widget's alive token before it touches the widget. Captions and the push-like look
 * are kept in the object, so they can be set before the window exists.
 */
#include "Zentu/GUI/Button.h"

#include "Zentu/GUI/Win32Utilities.h"

#include <functional>

namespace Zentu {
namespace GUI {
namespace Widgets {

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kCheckBoxStyle = WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX;

bool IsReflectedCommand(INativeEvent const& event)
{
  return event.GetMessage() == kReflectedMessage + WM_COMMAND;
}

// WM_COMMAND packs the notification into the high word of wParam and the control id into the low
// one: 0x00050064 gives 5 (BN_DOUBLECLICKED) for control 100.
WORD NotificationCode(INativeEvent const& event)
{
  return HIWORD(event.GetWParam());
}

// Runs a call while the widget that posted it lives.
class CWatchedCall : public Core::ICommand
{
public:
  template <class Call>
  CWatchedCall(CAliveWatch alive, Call call) : m_alive(std::move(alive)), m_call(std::move(call))
  {
  }
  void Execute() override
  {
    // The watch does not keep the widget alive; it expires when the widget's token goes. It is
    // handed on so that a call with several steps can check again between them.
    if (!m_alive.expired())
      m_call(m_alive);
  }

private:
  CAliveWatch m_alive;
  std::function<void(CAliveWatch const&)> m_call;
};

} // namespace

CParentEraseScope::CParentEraseScope(IWidget* parent) : m_parent(parent)
{
  if (m_parent != nullptr)
    m_parent->SetEraseBackground(true);
}

CParentEraseScope::~CParentEraseScope()
{
  // Sets false rather than an earlier value, so an inner scope on the same parent ends the effect
  // for an outer one too.
  if (m_parent != nullptr)
    m_parent->SetEraseBackground(false);
}

// CButton

CButton::CButton() : m_alive(std::make_shared<int>(0))
{
  m_width = 75;
  m_height = 23;
}

CButton::~CButton() = default;

void CButton::SetText(char const* text)
{
  m_caption = text != nullptr ? text : "";
  if (m_handle != nullptr)
    SetWindowTextA(m_handle, m_caption.GetString());
}

void CButton::SetDefault(bool isDefault)
{
  // Without a window the request is dropped, not kept for creation.
  if (m_handle == nullptr)
    return;
  SetWin32Style(m_handle, BS_DEFPUSHBUTTON, isDefault);
  InvalidateAll();
}

void CButton::Click()
{
  if (m_handle != nullptr)
    SendMessageA(m_handle, BM_CLICK, 0, 0);
}

bool CButton::CreateNativeWindow(IWidget& parent)
{
  INITCOMMONCONTROLSEX const init{8, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  return CreateSystemControl(*this, 0, "Button", m_caption.GetString(), kButtonStyle, parent);
}

void CButton::DispatchNativeEvent(INativeEvent& event)
{
  switch (event.GetMessage())
  {
  case WM_SETFOCUS:
    SetDefault(true);
    break;
  case WM_PAINT: {
    // The scope has to span the whole paint, so this case dispatches by itself and returns.
    CParentEraseScope const erase(GetParentWidget());
    CWidget::DispatchNativeEvent(event);
    return;
  }
  case WM_KEYDOWN:
    // The system button answers Space by itself; Return is added here. Click() sends its message
    // synchronously, but the listeners are only posted, so the widget is still there for the
    // dispatch below.
    if (event.GetWParam() == static_cast<WPARAM>(VK_RETURN))
      Click();
    break;
  default:
    if (!IsReflectedCommand(event))
      break;
    if (NotificationCode(event) == BN_CLICKED)
    {
      // Points into this widget, so it may be used only after the token check in CWatchedCall.
      Core::CEventProvider* const clickEvent = &m_clickEvent;
      PostDeferredCall(new CWatchedCall(m_alive, [clickEvent](CAliveWatch const&) { clickEvent->Notify(); }));
      return;
    }
    if (NotificationCode(event) == BN_DOUBLECLICKED)
    {
      event.SetResult(0);
      return;
    }
    break;
  }
  CWidget::DispatchNativeEvent(event);
}

// CCheckBoxBase

CCheckBoxBase::CCheckBoxBase() : m_alive(std::make_shared<int>(0))
{
  m_width = 13;
  m_height = 13;
}

CCheckBoxBase::~CCheckBoxBase() = default;

bool CCheckBoxBase::IsChecked() const
{
  return m_handle != nullptr && SendMessageA(m_handle, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED);
}

void CCheckBoxBase::SetChecked(bool checked)
{
  // BM_SETCHECK sends no BN_CLICKED, so a state set from code raises no click event. Without a
  // window the state is lost, and IsChecked gives false.
  if (m_handle != nullptr)
    SendMessageA(m_handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CCheckBoxBase::Click()
{
  if (m_handle != nullptr)
    SendMessageA(m_handle, BM_CLICK, 0, 0);
}

void CCheckBoxBase::SetText(char const* text)
{
  m_caption = text != nullptr ? text : "";
  if (m_handle != nullptr)
    SetWindowTextA(m_handle, m_caption.GetString());
}

void CCheckBoxBase::SetPushLike(bool pushLike)
{
  m_pushLike = pushLike;
  if (m_handle != nullptr)
    SetWin32Style(m_handle, BS_PUSHLIKE, pushLike);
}

bool CCheckBoxBase::CreateNativeWindow(IWidget& parent)
{
  InitCommonControls();
  if (!CreateSystemControl(*this, 0, "Button", m_caption.GetString(), kCheckBoxStyle, parent))
    return false;
  // The creation style lacks BS_PUSHLIKE, so a look chosen earlier is applied now.
  SetWin32Style(m_handle, BS_PUSHLIKE, m_pushLike);
  InvalidateAll();
  return true;
}

void CCheckBoxBase::RunClick(CCheckBoxBase* box, CAliveWatch const& alive)
{
  // OnClick may delete the box. The watch belongs to the posted call, not to the box, so it can
  // still be tested afterwards.
  box->GetEventsHandler().OnClick();
  if (!alive.expired())
    box->m_clickEvent.Notify();
}

void CCheckBoxBase::DispatchNativeEvent(INativeEvent& event)
{
  switch (event.GetMessage())
  {
  case WM_PAINT: {
    CParentEraseScope const erase(GetParentWidget());
    CWidget::DispatchNativeEvent(event);
    return;
  }
  case WM_KEYDOWN:
    if (event.GetWParam() == static_cast<WPARAM>(VK_RETURN))
      Click();
    break;
  default:
    if (IsReflectedCommand(event) && NotificationCode(event) == BN_CLICKED)
    {
      CWidget::DispatchNativeEvent(event);
      // An automatic check box has already toggled when BN_CLICKED arrives, so the posted OnClick
      // reads the new state.
      CCheckBoxBase* const box = this;
      PostDeferredCall(new CWatchedCall(m_alive, [box](CAliveWatch const& alive) { RunClick(box, alive); }));
      return;
    }
    break;
  }
  CWidget::DispatchNativeEvent(event);
}

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
