#include "Zentu/DataModel/GUIWidgets/FineEditDialogs.h"

#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Wide enough for a number with six decimals.
Core::C2DPoint const kEditBoxSize(90, 20);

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
  // One gesture for the whole life of the window.
  m_control->Capture();
  m_openingValue = m_control->GetParam().GetValue();
  m_label.GetTextDrawer().SetTransparent(true);
  Objects::CParamDataToText& format = m_editBox.GetTextObject().GetConverter();
  format.SetTemplate("{value}");
  bool const continuous = m_control->GetParamInfo().GetType() == Objects::ParamTypeContinuous;
  format.SetFormat(continuous ? "%f" : "%.0f");
  format.GetEventProvider().Notify();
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

void CGUISysParamFineEditDialog::OnDestroy(GUI::IEvent const&)
{
  m_control->Release();
}

void CGUISysParamFineEditDialog::HandleNativeEvent(GUI::INativeEvent& event)
{
  if (event.GetMessage() == WM_KEYDOWN && event.GetWParam() == static_cast<WPARAM>(VK_ESCAPE) && IsCreated())
  {
    // The edit box gives its text to the parameter when it loses the focus: let it, before
    // the value of the opening goes back, so that nothing typed comes after it.
    Unsubscribe();
    if (m_editBox.HasFocus())
      SetFocus(true);
    m_control->GetParam().SetValue(m_openingValue);
  }
  CFineEditDialogBase::HandleNativeEvent(event);
}

void CGUISysParamFineEditDialog::OnParamChanged()
{
  m_editBox.GetTextObject().Connect(m_control->GetParam());
  m_label.GetTextViewer().Connect(m_control->GetParam());
  m_openingValue = m_control->GetParam().GetValue();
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

template <class TDialog, class TControl>
void Open(std::unique_ptr<TDialog>& dialog, TControl& control, GUI::ILightWidget const& widget,
          Core::C2DPoint const& screenPoint)
{
  dialog.reset();
  dialog = std::make_unique<TDialog>(control);
  dialog->SetVisible(false);
  dialog->CreateNativeWindow(widget.GetOwnerWindowHandle());
  dialog->SetPosition(screenPoint);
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
