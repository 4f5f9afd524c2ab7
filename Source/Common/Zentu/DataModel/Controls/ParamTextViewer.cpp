/*
 * Keeps a parameter's value as formatted text: changes of the value, the info or the converter
 * lead to UpdateText, which formats the current value and notifies only when the text differs. The
 * control adds the way back, parsing a typed text, clamping the number and setting the parameter,
 * after which the text is formatted afresh.
 */
#include "Zentu/DataModel/Controls/ParamTextViewer.h"

#include <cmath>
#include <memory>

namespace Zentu {
namespace DataModel {
namespace Controls {

namespace {

constexpr char kWholeNumbers[] = "%.0f";

bool ShowsWholeNumbers(int type)
{
  return type == Objects::ParamTypeSwitch || type == Objects::ParamTypeStepped || type == Objects::ParamTypePlainSwitch;
}

} // namespace

CBaseParamTextViewer::CBaseParamTextViewer(IConstCaptureParam& param)
  : m_param(&param),
    m_updateListener(this, &CBaseParamTextViewer::UpdateText),
    m_captureForwarder(&m_captureEvent, &Core::CEventProvider::Notify),
    m_releaseForwarder(&m_releaseEvent, &Core::CEventProvider::Notify),
    m_infoListener(this, &CBaseParamTextViewer::OnInfoChanged),
    m_converterListener(this, &CBaseParamTextViewer::UpdateText)
{
  Subscribe();
  Connect(param);
  // Switches and stepped parameters start with a format without decimals; the comparison avoids a
  // needless converter event when it is already set.
  if (ShowsWholeNumbers(param.GetInfo().GetType()) && !Core::CCharString(m_converter.GetFormat()).Equals(kWholeNumbers))
  {
    m_converter.SetFormat(kWholeNumbers);
    m_converter.GetEventProvider().Notify();
  }
  // Added only after the setup above, whose converter events therefore do not reach UpdateText
  // through this listener; the call below brings the text up to date.
  m_converter.GetEventProvider().AddListener(m_converterListener);
  UpdateText();
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
  m_converter.GetEventProvider().RemoveListener(&m_converterListener);
  Unsubscribe();
}

void CBaseParamTextViewer::Subscribe()
{
  m_param->GetValueChangedEvents().AddListener(m_updateListener);
  m_param->GetCaptureEvents().AddListener(m_captureForwarder);
  m_param->GetReleaseEvents().AddListener(m_releaseForwarder);
  m_param->GetInfo().GetEventProvider().AddListener(m_infoListener);
}

void CBaseParamTextViewer::Unsubscribe()
{
  m_param->GetValueChangedEvents().RemoveListener(&m_updateListener);
  m_param->GetCaptureEvents().RemoveListener(&m_captureForwarder);
  m_param->GetReleaseEvents().RemoveListener(&m_releaseForwarder);
  m_param->GetInfo().GetEventProvider().RemoveListener(&m_infoListener);
}

void CBaseParamTextViewer::Connect(IConstCaptureParam& param)
{
  Unsubscribe();
  m_param = &param;
  Subscribe();
  OnInfoChanged();
}

void CBaseParamTextViewer::OnInfoChanged()
{
  // The converter formats with its own copy of the info, so the copy must be renewed before the
  // text is rebuilt.
  m_converter.GetParamInfo().CopyFrom(m_param->GetInfo());
  m_converter.GetEventProvider().Notify();
  UpdateText();
}

void CBaseParamTextViewer::UpdateText()
{
  char* text = nullptr;
  m_converter.ToText(m_param->GetValue(), text);
  // ToText hands over an array that the caller must free; this owner does so on the early return
  // too.
  std::unique_ptr<char[]> const owned(text);
  if (m_text.Equals(text))
    return;
  m_text.Assign(text);
  m_valueEvent.Notify();
}

CParamTextControl::CParamTextControl(ICaptureParam& param) : CBaseParamTextViewer(param), m_writable(&param)
{
  CBaseParamTextViewer::Connect(param);
}

void CParamTextControl::Connect(ICaptureParam& param)
{
  // Set first, because the base Connect may notify listeners and GetParam must already give them
  // the new parameter.
  m_writable = &param;
  CBaseParamTextViewer::Connect(param);
}

void CParamTextControl::SetValue(char const* text)
{
  double number = 0.0;
  // A NaN would pass the range unclamped: it counts as no number.
  bool const parsed = text != nullptr && Core::CCharString(text).ToDouble(number) && !std::isnan(number);
  // With the typed text stored, UpdateText compares against it. If 0.50 is shown and abc is typed,
  // the formatted 0.50 differs from abc, so it is restored and notified although the parameter
  // never changed.
  StoreText(text);
  if (parsed)
  {
    float value = static_cast<float>(number);
    Objects::IConstParamInfo const& info = m_writable->GetInfo();
    float const minimum = info.GetMin();
    float const maximum = info.GetMax();
    value = minimum > value ? minimum : value;
    value = value > maximum ? maximum : value;
    m_writable->SetValue(value);
  }
  NotifyValue();
  Update();
}

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
