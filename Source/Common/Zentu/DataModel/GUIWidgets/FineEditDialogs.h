#pragma once

// Small tool windows to type an exact value: the parameter's (or string's) name as title, an
// edit box with the whole current value selected and, for a parameter, its unit beside it.
// Return or the focus moving away enters the edit (the parameter hears it then, once) and
// closes the window; Escape closes it and the parameter keeps its value. A parameter is not held
// while the person types (a host recording it meanwhile would record the old value): the entry
// is one gesture of the control, capture, the value, release, so one undo step and, for the host,
// one touch around the value. A string stays captured from the window's creation to its
// destruction. Opening: construct, hide,
// CreateNativeWindow (owner window), SetPosition (screen), BringToFront, show.
// The opener owns the dialog and deletes it (an open window goes with it). Window thread only;
// the control must outlive the dialog.

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/Controls/StringViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUISysTextWidgets.h"
#include "Zentu/DataModel/GUIWidgets/GUITextWidgets.h"
#include "Zentu/GUI/LightWidgetAdapter.h"
#include "Zentu/GUI/WidgetLayoutCell.h"
#include "Zentu/GUI/Window.h"

#include <memory>

namespace Zentu {
namespace GUI {
class ILightWidget;
}

namespace DataModel {
namespace GUIWidgets {

// What both dialogs share: the frame, the edit box's layout and the endings of an edit.
class CFineEditDialogBase : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
  ~CFineEditDialogBase() override;

  IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
  // A tool window owned by owner.
  bool CreateNativeWindow(HWND owner) override;

  // Closes the window after the current message unless it has the focus.
  void OnWindowFocusChanged();

protected:
  // The edit box (a member of the derived dialog) is only used from the window's creation on.
  explicit CFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& editBox);

  // The common creation steps around the dialog's own (title, content); false without a
  // content widget.
  bool CreateContent(GUI::IWindowCreateEvent const& event, char const* title);
  // The edit box is in place: what follows it in the row.
  virtual void AddAfterEditBox(GUI::CWidgetLayoutCell& /*row*/, GUI::IWidget& /*content*/) {}
  void Subscribe();
  void Unsubscribe();
  void CloseNow() { Destroy(); }

private:
  GUI::Widgets::CTextEditBoxBase& m_editBox;
  std::unique_ptr<GUI::CWidgetLayoutCell> m_row;
  Core::TCommand<CFineEditDialogBase> m_closeLaterCommand;
  Core::TCommand<CFineEditDialogBase> m_closeCommand;
};

class CGUISysParamFineEditDialog : public CFineEditDialogBase
{
public:
  explicit CGUISysParamFineEditDialog(Controls::IParamControl& control);
  ~CGUISysParamFineEditDialog() override;

  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  void OnDestroy(GUI::IEvent const& event) override;
  // Follows the control to the parameter it is bound to now.
  void OnParamChanged();
  // Escape, from the window or passed on by its edit box, cancels what was typed.
  void HandleNativeEvent(GUI::INativeEvent& event) override;

  CGUISysParamTextEditBox& GetEditBox() { return m_editBox; }
  CGUIParamTextWidget& GetUnitLabel() { return m_label; }

private:
  void AddAfterEditBox(GUI::CWidgetLayoutCell& row, GUI::IWidget& content) override;

  CGUISysParamTextEditBox m_editBox;
  CGUIParamTextWidget m_label;
  GUI::CLightWidgetAdapter m_labelHost;
  Core::TCommand<CGUISysParamFineEditDialog> m_rebindCommand;
  Controls::IParamControl* m_control;
};

class CGUISysStringFineEditDialog : public CFineEditDialogBase
{
public:
  explicit CGUISysStringFineEditDialog(Controls::ICaptureString& control);
  ~CGUISysStringFineEditDialog() override;

  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  void OnDestroy(GUI::IEvent const& event) override;

  CGUISysStringEditBox& GetEditBox() { return m_editBox; }

private:
  CGUISysStringEditBox m_editBox;
  Controls::ICaptureString* m_control;
};

// Deletes dialog's previous dialog and opens a new one at the screen point, owned by the
// light widget's window.
void OpenFineEditDialog(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, Controls::IParamControl& control,
                        GUI::ILightWidget const& widget, Core::C2DPoint const& screenPoint);
void OpenFineEditDialog(std::unique_ptr<CGUISysStringFineEditDialog>& dialog, Controls::ICaptureString& control,
                        GUI::ILightWidget const& widget, Core::C2DPoint const& screenPoint);

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
