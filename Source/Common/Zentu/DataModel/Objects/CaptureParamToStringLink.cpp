/*
 * Writes a parameter's value as text into a string object. A new source or a changed converter
 * setting goes through the converter's event provider to OnConverterChanged, which calls Update
 * unless the link is set to trigger on modify. Update converts the value and stores the text in
 * the target.
 */
#include "Zentu/DataModel/Objects/CaptureParamToStringLink.h"

#include <memory>

namespace Zentu {
namespace DataModel {
namespace Objects {

CCaptureParamToStringLink::CCaptureParamToStringLink()
  : TBaseCaptureObjectLink<IConstCaptureParam, ICaptureString>(nullptr),
    m_converterListener(this, &CCaptureParamToStringLink::OnConverterChanged)
{
  m_converter.GetEventProvider().AddListener(&m_converterListener);
}

CCaptureParamToStringLink::~CCaptureParamToStringLink()
{
  m_converter.GetEventProvider().RemoveListener(&m_converterListener);
}

void CCaptureParamToStringLink::Update()
{
  IConstCaptureParam* source = GetSource();
  ICaptureString* target = GetTarget();
  if (source == nullptr || target == nullptr)
    return;
  char* text = nullptr;
  m_converter.ToText(source->GetValue(), text);
  // ToText hands back an array made with new[], so the array form of unique_ptr must free it once
  // the target has its value.
  std::unique_ptr<char[]> owned(text);
  target->SetValue(owned ? owned.get() : "");
}

void CCaptureParamToStringLink::OnSourceChanged()
{
  if (IConstCaptureParam* source = GetSource())
    m_converter.GetParamInfo().CopyFrom(source->GetInfo());
  else
    m_converter.GetParamInfo().CopyFrom(CParamInfo());
  // Going through the provider, not straight to Update, keeps the trigger on modify check in one
  // place.
  m_converter.GetEventProvider().Notify();
}

void CCaptureParamToStringLink::OnConverterChanged()
{
  if (!IsTriggerOnModify())
    Update();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
