#pragma once

// Native edit boxes and tooltips over a string or a parameter of the data model: a text object
// turns the bound object into a text and back, the native base shows it (and, for the edit
// boxes, writes typed text back). The text object is a base built before the native base and
// destroyed after it. Window thread only; the bound object must outlive the widget.

#include "Zentu/Core/Holder.h"
#include "Zentu/DataModel/Controls/ParamTextViewer.h"
#include "Zentu/DataModel/Controls/StringViewer.h"
#include "Zentu/GUI/TextEditBox.h"
#include "Zentu/GUI/Tooltip.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// Shows and edits a string.
class CGUISysStringEditBox : public Core::THolder<Controls::CStringControl>, public GUI::Widgets::CTextEditBoxBase
{
public:
  explicit CGUISysStringEditBox(Controls::ICaptureString& string);
  ~CGUISysStringEditBox() override;

  Controls::CStringControl& GetTextObject() { return GetHeld(); }
};

// Shows a parameter's text; a typed number, committed, sets the parameter within its range.
class CGUISysParamTextEditBox : public Core::THolder<Controls::CParamTextControl>, public GUI::Widgets::CTextEditBoxBase
{
public:
  explicit CGUISysParamTextEditBox(Controls::ICaptureParam& param);
  ~CGUISysParamTextEditBox() override;

  // Its converter holds the number format and the template of the shown text.
  Controls::CParamTextControl& GetTextObject() { return GetHeld(); }

private:
  // A committed edit (Return, or the focus leaving) shows the parameter's text again: a value
  // out of range, or no number, is not left on display.
  void ShowParamText() { InvalidateAll(); }

  Core::TCommand<CGUISysParamTextEditBox> m_committed{this, &CGUISysParamTextEditBox::ShowParamText};
};

// A string's text as a tooltip, in the standard style.
class CGUISysStringTooltip : public Core::THolder<Controls::CStringViewer>, public GUI::Widgets::CTooltipBase
{
public:
  explicit CGUISysStringTooltip(Controls::IConstCaptureString& string);
  ~CGUISysStringTooltip() override;

  Controls::CStringViewer& GetTextObject() { return GetHeld(); }
};

// A parameter's text as a tooltip.
class CGUISysParamTooltip : public Core::THolder<Controls::CParamTextViewer>, public GUI::Widgets::CTooltipBase
{
public:
  CGUISysParamTooltip(Controls::IConstCaptureParam& param, bool balloon);
  ~CGUISysParamTooltip() override;

  Controls::CParamTextViewer& GetTextObject() { return GetHeld(); }
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
