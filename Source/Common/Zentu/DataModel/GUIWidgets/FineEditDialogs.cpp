#include "Zentu/DataModel/GUIWidgets/FineEditDialogs.h"

#include "Zentu/DataModel/Objects/ParamValueToText.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/GUI/WidgetAdapter.h"

#include <algorithm>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Wide enough for a number with six decimals.
Core::C2DPoint const kEditBoxSize(90, 20);

// The number as the parameter's own text shows it (its precision, not the float's noise:
// "33.3", never "33.299999"), so that the box reads back as the value it shows. A parameter
// whose texts are no number (a list) gets the shortest exact-looking number instead.
void ShowNumberAsItsOwnText(Objects::CParamDataToText& format, Objects::IConstParamInfo const& info)
{
  format.SetTemplate("{value}");
  if (info.GetType() != Objects::ParamTypeContinuous)
    format.SetFormat("%.0f");
  else if (auto const* own = dynamic_cast<Objects::CParamValueToText const*>(&info.GetValueToText()))
  {
    format.SetFormat(own->GetFormat());
    format.SetSignificantDigits(own->GetSignificantDigits());
  }
  else
    format.SetFormat("%g");
  format.GetEventProvider().Notify();
}

} // namespace

// ---- CFineEditDialogBase

CFineEditDialogBase::CFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& editBox)
  : GUI::CWidgetEventsTarget(GUI::CWindow::GetWidgetEventsTarget()),
    m_editBox(editBox),
    m_closeLaterCommand(this, &CFineEditDialogBase::OnWindowFocusChanged),
    m_closeCommand(this, &CFineEditDialogBase::CloseNow)
{
}

CFineEditDialogBase::~CFineEditDialogBase() = default;

bool CFineEditDialogBase::CreateNativeWindow(HWND owner)
{
  return CreateFrame(owner, WS_EX_TOOLWINDOW);
}

void CFineEditDialogBase::OnWindowFocusChanged()
{
  if (HasFocus())
    return;
  GetThreadInvoker().InvokeAsync(new Core::TCommand<CFineEditDialogBase>(this, &CFineEditDialogBase::CloseNow), true);
}

void CFineEditDialogBase::Subscribe()
{
  m_editBox.GetFocusEvent().AddListener(m_closeCommand);
  m_editBox.GetCommitEvent().AddListener(m_closeCommand);
  GetFocusEvent().AddListener(m_closeLaterCommand);
}

void CFineEditDialogBase::Unsubscribe()
{
  m_editBox.GetFocusEvent().RemoveListener(&m_closeCommand);
  m_editBox.GetCommitEvent().RemoveListener(&m_closeCommand);
  GetFocusEvent().RemoveListener(&m_closeLaterCommand);
}

bool CFineEditDialogBase::CreateContent(GUI::IWindowCreateEvent const& event, char const* title)
{
  SetCloseOnEscape(true);
  GUI::CWidgetEventsTarget::OnCreate(event);
  Unsubscribe();
  SetTitle(title);
  GUI::IWidget* const content = GetContentWidget();
  if (content == nullptr)
    return false;
  m_row = std::make_unique<GUI::CWidgetLayoutCell>(*content, 0, 0, 2, Layout::kHorizontal);
  m_row->SetAutoSize(true);
  m_editBox.SetSize(kEditBoxSize);
  if (!m_editBox.Create(*content))
    return false;
  m_editBox.SelectAll();
  m_row->AddCell(new GUI::CWidgetLayoutCell(m_editBox, 0, 0, 0, Layout::kVertical), nullptr, true);
  AddAfterEditBox(*m_row, *content);
  m_row->SetLayoutEnabled(true);
  m_editBox.SetFocus(true);
  Subscribe();
  return true;
}

// ---- CGUISysParamFineEditDialog

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl& control)
  : CFineEditDialogBase(m_editBox),
    m_editBox(control.GetParam()),
    m_label(control.GetParam()),
    m_labelHost(&m_label, false),
    m_rebindCommand(this, &CGUISysParamFineEditDialog::OnParamChanged),
    m_control(&control)
{
  // The host hears the value once, when the edit is entered, not a value per keystroke, inside
  // a gesture of the control's own, which its widget's undo step follows.
  m_editBox.SetUpdateOnChange(false);
  m_editBox.SetGesture(*m_control);
  m_control->GetParamInfoEvents().AddListener(m_rebindCommand);
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
  m_control->GetParamInfoEvents().RemoveListener(&m_rebindCommand);
  Unsubscribe();
  Destroy();
}

bool CGUISysParamFineEditDialog::OnCreate(GUI::IWindowCreateEvent const& event)
{
  m_label.GetTextDrawer().SetTransparent(true);
  ShowNumberAsItsOwnText(m_editBox.GetTextObject().GetConverter(), m_control->GetParamInfo());
  return CreateContent(event, m_control->GetParamInfo().GetName());
}

void CGUISysParamFineEditDialog::AddAfterEditBox(GUI::CWidgetLayoutCell& row, GUI::IWidget& content)
{
  Objects::CParamDataToText& unit = m_label.GetTextViewer().GetConverter();
  unit.SetTemplate("{unit}");
  unit.GetEventProvider().Notify();
  m_label.GetTextDrawer().SetAutoSize(true, true);
  if (m_labelHost.Create(content))
    row.AddCell(new GUI::CWidgetLayoutCell(m_labelHost, 0, 0, 0, Layout::kVertical), nullptr, true);
}

// Nothing is held for the window's life: an entry made as the focus leaves has ended its gesture.
void CGUISysParamFineEditDialog::OnDestroy(GUI::IEvent const&) {}

void CGUISysParamFineEditDialog::HandleNativeEvent(GUI::INativeEvent& event)
{
  if (event.GetMessage() == WM_KEYDOWN && event.GetWParam() == static_cast<WPARAM>(VK_ESCAPE) && IsCreated())
  {
    // Nothing typed has reached the parameter: the box gives its text only when the edit is
    // entered, and losing the focus enters it. The parameter's own text back in the box makes
    // that entry write nothing.
    Unsubscribe();
    m_editBox.Revert();
    if (m_editBox.HasFocus())
      SetFocus(true);
  }
  CFineEditDialogBase::HandleNativeEvent(event);
}

void CGUISysParamFineEditDialog::OnParamChanged()
{
  m_editBox.GetTextObject().Connect(m_control->GetParam());
  m_label.GetTextViewer().Connect(m_control->GetParam());
  ShowNumberAsItsOwnText(m_editBox.GetTextObject().GetConverter(), m_control->GetParamInfo());
  // Typing replaces the other parameter's value, as it would have replaced the first one's.
  if (m_editBox.GetHandle() != nullptr)
    m_editBox.SelectAll();
}

// ---- CGUISysStringFineEditDialog

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(Controls::ICaptureString& control)
  : CFineEditDialogBase(m_editBox), m_editBox(control), m_control(&control)
{
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog()
{
  Unsubscribe();
  Destroy();
}

bool CGUISysStringFineEditDialog::OnCreate(GUI::IWindowCreateEvent const& event)
{
  m_control->Capture();
  return CreateContent(event, m_control->GetInfo().GetName());
}

void CGUISysStringFineEditDialog::OnDestroy(GUI::IEvent const&)
{
  m_control->Release();
}

// ---- Opening

namespace {

bool IsOwnWindow(HWND window)
{
  return window != nullptr && dynamic_cast<GUI::CWidgetAdapter*>(GUI::WidgetFromHandle(window)) == nullptr;
}

// The editor's area on screen: the outermost of this toolkit's windows around the widget's (the
// window a host gives it is the host's, and may be larger or framed).
RECT EditorArea(HWND window)
{
  while ((GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0 && IsOwnWindow(GetParent(window)))
    window = GetParent(window);
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

// The point, moved as little as needed for the whole dialog to lie inside the editor: a value
// at its bottom or right edge is not typed half outside it (over the host's window frame).
Core::C2DPoint InsideEditor(HWND dialog, HWND owner, Core::C2DPoint const& point)
{
  if (dialog == nullptr || owner == nullptr)
    return point;
  RECT frame{};
  GetWindowRect(dialog, &frame);
  RECT const area = EditorArea(owner);
  int const x = std::max<int>(area.left, std::min<int>(point.x, area.right - (frame.right - frame.left)));
  int const y = std::max<int>(area.top, std::min<int>(point.y, area.bottom - (frame.bottom - frame.top)));
  return Core::C2DPoint(x, y);
}

template <class TDialog, class TControl>
void Open(std::unique_ptr<TDialog>& dialog, TControl& control, GUI::ILightWidget const& widget,
          Core::C2DPoint const& screenPoint)
{
  dialog.reset();
  dialog = std::make_unique<TDialog>(control);
  dialog->SetVisible(false);
  HWND const owner = widget.GetOwnerWindowHandle();
  dialog->CreateNativeWindow(owner);
  dialog->SetPosition(InsideEditor(dialog->GetHandle(), owner, screenPoint));
  dialog->BringToFront();
  dialog->SetVisible(true);
}

} // namespace

void OpenFineEditDialog(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, Controls::IParamControl& control,
                        GUI::ILightWidget const& widget, Core::C2DPoint const& screenPoint)
{
  Open(dialog, control, widget, screenPoint);
}

void OpenFineEditDialog(std::unique_ptr<CGUISysStringFineEditDialog>& dialog, Controls::ICaptureString& control,
                        GUI::ILightWidget const& widget, Core::C2DPoint const& screenPoint)
{
  Open(dialog, control, widget, screenPoint);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
