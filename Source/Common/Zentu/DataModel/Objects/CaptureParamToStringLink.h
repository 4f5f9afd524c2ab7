#pragma once

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/CaptureObjectLink.h"
#include "Zentu/DataModel/Objects/LinkEndTypes.h"
#include "Zentu/DataModel/Objects/ParamDataToText.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Shows a parameter as text: the source's value through a value-to-text template that may
// also name the source's unit, range, name and comment ("{text_value} {unit}" by default).
// The text is rewritten when the value changes, when the source is replaced and when the
// converter's settings change (unless trigger on modify is set).
class CCaptureParamToStringLink : public TBaseCaptureObjectLink<IConstCaptureParam, ICaptureString>
{
public:
  CCaptureParamToStringLink();
  ~CCaptureParamToStringLink() override;

  // Set the template, format and options here; each change rewrites the target.
  CParamDataToText& GetConverter() { return m_converter; }
  CParamDataToText const& GetConverter() const { return m_converter; }

  void Update() override;

protected:
  void OnSourceChanged() override;

private:
  void OnConverterChanged();

  CParamDataToText m_converter;
  Core::TCommand<CCaptureParamToStringLink> m_converterListener;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
