/*
 * Binds native edit boxes and tooltips to text objects held in a base class. The held object is
 * handed to the native base as its text, which works because the holder is constructed first. The
 * parameter edit box also listens for the end of an edit, to show the parameter's text again.
 */
#include "Zentu/DataModel/GUIWidgets/GUISysTextWidgets.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUISysStringEditBox::CGUISysStringEditBox(Controls::ICaptureString& string)
  : THolder(string), CTextEditBoxBase(GetHeld())
{
}

CGUISysStringEditBox::~CGUISysStringEditBox() = default;

CGUISysParamTextEditBox::CGUISysParamTextEditBox(Controls::ICaptureParam& param)
  : THolder(param), CTextEditBoxBase(GetHeld())
{
  GetCommitEvent().AddListener(m_committed);
  GetHeld().GetReleaseEvents().AddListener(m_committed);
}

// Both events hold a pointer to m_committed, so it leaves them before it is destroyed.
CGUISysParamTextEditBox::~CGUISysParamTextEditBox()
{
  GetHeld().GetReleaseEvents().RemoveListener(&m_committed);
  GetCommitEvent().RemoveListener(&m_committed);
}

CGUISysStringTooltip::CGUISysStringTooltip(Controls::IConstCaptureString& string)
  : THolder(string), CTooltipBase(GetHeld(), 0)
{
}

CGUISysStringTooltip::~CGUISysStringTooltip() = default;

CGUISysParamTooltip::CGUISysParamTooltip(Controls::IConstCaptureParam& param, bool balloon)
  : THolder(param), CTooltipBase(GetHeld(), balloon ? 1 : 0)
{
}

CGUISysParamTooltip::~CGUISysParamTooltip() = default;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
