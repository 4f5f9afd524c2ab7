/*
 * Shows a text tip through the system tooltip control, registered for one tool window: the target
 * widget itself, or the host window when the target is windowless. Both creation methods go
 * through Attach, which makes the control and registers the tool, and then listen to the target's
 * messages. Those messages drive the control: moves are relayed to it, while button presses and
 * the mouse leaving hide the tip or rearm it. Changes of the text value are pushed to the control
 * as they come. The listeners must be removed while the target still exists, so each way of ending
 * goes through DetachFromTarget.
 */
#include "Zentu/GUI/Tooltip.h"

#include "Zentu/GUI/LightWidgetInterface.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/Graphics/Font.h"
#include "Zentu/Graphics/FontManager.h"

#include "Platform/Win32/Tooltips.h"
#include "Platform/Win32/User32Controls.h"
#include "Platform/Win32/User32Menu.h"

namespace Zentu {
namespace GUI {
namespace Widgets {

namespace {

constexpr DWORD kTooltipStyle = TTS_ALWAYSTIP | TTS_NOPREFIX;
// TTF_IDISHWND makes uId a window handle, so the whole window is the tool. TTF_SUBCLASS is not
// set, so the control sees no mouse messages of the tool by itself and depends on the relay below.
constexpr UINT kToolFlags = TTF_IDISHWND | TTF_TRANSPARENT;
// Wide enough never to wrap a line: only "\n" breaks the text.
constexpr LPARAM kMaxTipWidth = 4096;

// Adding and updating a tool must name it by the same hwnd and uId pair, so both are derived here
// from the one target handle.
TOOLINFOA ToolInfo(HWND target, char const* text)
{
  TOOLINFOA info{};
  info.cbSize = 48;
  info.uFlags = kToolFlags;
  info.hwnd = target;
  info.uId = reinterpret_cast<UINT_PTR>(target);
  info.lpszText = const_cast<char*>(text);
  return info;
}

// Packs a colour as COLORREF wants it, red in the lowest byte: (255, 128, 0) gives 0x000080FF.
// Only the low eight bits of each part count, so 256 acts as 0.
COLORREF Colour(int red, int green, int blue)
{
  return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

} // namespace

// The text value is held by reference and must outlive the tooltip, whose destructor still removes
// a listener from it.
CTooltipBase::CTooltipBase(Core::TIConstValue<char const*>& text, int balloon)
  : CWidgetEventsTarget(CWidget::GetWidgetEventsTarget()),
    m_text(text),
    m_balloon(balloon),
    m_font(Graphics::GetDefaultFont().Clone())
{
  m_text.GetValueChangedEvents().AddListener(m_textCommand);
}

CTooltipBase::~CTooltipBase()
{
  DetachFromTarget();
  m_text.GetValueChangedEvents().RemoveListener(&m_textCommand);
  // The window goes while the members that its messages reach still exist.
  Destroy();
}

bool CTooltipBase::CreateNativeWindow(IWidget& target)
{
  if (!Attach(target))
    return false;
  m_messageSource = &target.GetMessageEvent();
  m_messageSource->AddListener(m_messageListener);
  target.SetMouseSensitive(true);
  return true;
}

// Messages come from the windowless widget, not from its host, so the tip reacts only to that
// widget although the tool is the whole host window.
bool CTooltipBase::CreateInLightWidget(ILightWidget& target)
{
  IWidget* const host = target.GetHostWidget();
  if (host == nullptr || !Attach(*host))
    return false;
  m_messageSource = &target.GetMessageEvent();
  m_messageSource->AddListener(m_messageListener);
  m_mouseOverSource = &target.GetMouseOverEvent();
  m_mouseOverSource->AddListener(m_mouseOverListener);
  m_lightTarget = &target;
  m_lightFace = &target;
  target.SetMouseSensitive(true);
  return true;
}

bool CTooltipBase::Attach(IWidget& owner)
{
  Destroy();
  DetachFromTarget();
  // CreateNativeControl adds WS_VISIBLE for a visible widget, which would show the popup at once;
  // the control itself decides when the tip appears.
  SetVisible(false);
  HWND const target = owner.GetHandle();
  if (target == nullptr)
    return false;
  InitCommonControls();
  DWORD const style = WS_POPUP | kTooltipStyle | (m_balloon == 1 ? TTS_BALLOON : 0);
  if (!CreateNativeControl(0, "tooltips_class32", nullptr, style, &owner))
    return false;
  // Without a call to SetFont the control keeps the font it was created with.
  if (m_fontSet)
    SendMessageA(m_handle, WM_SETFONT, reinterpret_cast<WPARAM>(m_font->GetHandle()), 0);
  m_target = target;
  m_destroySource = &owner.GetDestroyEvent();
  m_destroySource->AddListener(m_destroyListener);
  // The text given here is a placeholder that UpdateTipText replaces at once; m_target must be set
  // by then, because it identifies the tool.
  TOOLINFOA const info = ToolInfo(target, "No text");
  SendMessageA(m_handle, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  UpdateTipText();
  SendMessageA(m_handle, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
  return true;
}

// May be called repeatedly: the sources are null after the first call, so a later one removes
// nothing.
void CTooltipBase::DetachFromTarget()
{
  // Once the tool window is gone, its widget may be gone too: its events are not touched.
  bool const targetAlive = m_target != nullptr && IsWindow(m_target);
  if (!targetAlive)
  {
    m_messageSource = nullptr;
    m_mouseOverSource = nullptr;
    m_destroySource = nullptr;
  }
  if (m_messageSource != nullptr)
    m_messageSource->RemoveListener(&m_messageListener);
  if (m_mouseOverSource != nullptr)
    m_mouseOverSource->RemoveListener(&m_mouseOverListener);
  if (m_destroySource != nullptr)
    m_destroySource->RemoveListener(&m_destroyListener);
  m_messageSource = nullptr;
  m_mouseOverSource = nullptr;
  m_destroySource = nullptr;
  m_lightFace = nullptr;
  m_lightTarget = nullptr;
}

void CTooltipBase::OnDestroy(IEvent const& event)
{
  // Listeners must not outlive the window they serve: the tooltip may be deleted first.
  DetachFromTarget();
  CWidgetEventsTarget::OnDestroy(event);
}

void CTooltipBase::OnTargetDestroyed()
{
  // The tool is gone; the target object may follow before the tooltip does.
  DetachFromTarget();
  Destroy();
}

void CTooltipBase::UpdateTipText()
{
  if (m_handle == nullptr)
    return;
  char const* const text = m_text.GetValue();
  TOOLINFOA const info = ToolInfo(m_target, text != nullptr ? text : "");
  SendMessageA(m_handle, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CTooltipBase::SetInitialDelay(int ms)
{
  if (m_handle == nullptr)
    return;
  // Only the low word is passed on: 500 stays 500, but 70000 becomes 4464.
  LPARAM const value = LOWORD(static_cast<ULONG_PTR>(ms));
  SendMessageA(m_handle, TTM_SETDELAYTIME, TTDT_INITIAL, value);
  SendMessageA(m_handle, TTM_SETDELAYTIME, TTDT_RESHOW, value);
}

void CTooltipBase::SetAutoPopDelay(int ms)
{
  if (m_handle != nullptr)
    SendMessageA(m_handle, TTM_SETDELAYTIME, TTDT_AUTOPOP, LOWORD(static_cast<ULONG_PTR>(ms)));
}

void CTooltipBase::SetTextColour(int red, int green, int blue)
{
  if (m_handle != nullptr)
    SendMessageA(m_handle, TTM_SETTIPTEXTCOLOR, Colour(red, green, blue), 0);
}

void CTooltipBase::SetBackgroundColour(int red, int green, int blue)
{
  if (m_handle != nullptr)
    SendMessageA(m_handle, TTM_SETTIPBKCOLOR, Colour(red, green, blue), 0);
}

// WM_SETFONT does not hand over the font, so the clone is kept as a member for as long as the
// control uses its handle. Set before creation, it is sent by Attach.
void CTooltipBase::SetFont(Graphics::IFont const& font)
{
  m_fontSet = true;
  m_font.reset(font.Clone());
  if (m_handle != nullptr)
    SendMessageA(m_handle, WM_SETFONT, reinterpret_cast<WPARAM>(m_font->GetHandle()), 0);
}

// The control's current font wins over the stored one. A differing handle replaces m_font, which
// ends any reference returned earlier.
Graphics::IFont& CTooltipBase::GetFont()
{
  if (m_handle != nullptr)
  {
    auto const handle = reinterpret_cast<HFONT>(SendMessageA(m_handle, WM_GETFONT, 0, 0));
    if (handle != nullptr && handle != m_font->GetHandle())
      m_font = std::make_unique<Graphics::CFont>(handle);
  }
  return *m_font;
}

IWidget* CTooltipBase::GetTargetWidget() const
{
  if (m_handle == nullptr || SendMessageA(m_handle, TTM_GETTOOLCOUNT, 0, 0) == 0)
    return nullptr;
  return WidgetFromHandle(m_target);
}

void CTooltipBase::RelayMouseMove()
{
  MSG message{};
  message.hwnd = m_target;
  message.message = WM_MOUSEMOVE;
  SendMessageA(m_handle, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
}

// Deactivating hides the tip; reactivating straight away lets a later move show it again.
void CTooltipBase::Dismiss()
{
  SendMessageA(m_handle, TTM_ACTIVATE, FALSE, 0);
  SendMessageA(m_handle, TTM_ACTIVATE, TRUE, 0);
}

// A press switches the control off until a button is released, unless the tip is to stay active
// while pressed; then a move is relayed at once to bring it up.
void CTooltipBase::RelayMouseMessage(IEvent const& event)
{
  if (m_handle == nullptr)
    return;
  switch (event.GetNativeEvent().GetMessage())
  {
  case WM_MOUSEMOVE:
    RelayMouseMove();
    break;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
    SendMessageA(m_handle, TTM_ACTIVATE, m_activeWhilePressed ? TRUE : FALSE, 0);
    if (m_activeWhilePressed)
      RelayMouseMove();
    break;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
  case WM_MBUTTONUP:
    SendMessageA(m_handle, TTM_ACTIVATE, TRUE, 0);
    break;
  case WM_MOUSELEAVE:
    Dismiss();
    break;
  default:
    break;
  }
}

// The event comes on entering as well as on leaving; only leaving dismisses the tip.
void CTooltipBase::CheckMouseOver()
{
  if (m_handle != nullptr && m_lightFace != nullptr && !m_lightFace->IsMouseOver())
    Dismiss();
}

void CTooltipBase::OnTextChanged()
{
  UpdateTipText();
}

// The holder is the first base, so the text exists before CTooltipBase adds its listener and is
// destroyed after the listener is removed.
CTooltip::CTooltip(int balloon) : Core::THolder<DataModel::CCaptureText>(nullptr), CTooltipBase(GetHeld(), balloon) {}

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
