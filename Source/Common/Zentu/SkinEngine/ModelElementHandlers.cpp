#include "Zentu/SkinEngine/ModelElementHandlers.h"

#include "Zentu/SkinEngine/FormulaObjectBindings.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ModelObjectElements.h"
#include "Zentu/SkinEngine/ModelLinkElements.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"

#include <cstring>

namespace Zentu::SkinEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

void RecordIfPresent(CSkinModelFactory& factory, const Attributes& attributes, const char* name)
{
  const char* value = attributes.GetValue(name);
  if (value != nullptr)
    factory.GetExposure().AddUsedId(value);
}

void RecordListIfPresent(CSkinModelFactory& factory, const Attributes& attributes, const char* name)
{
  const char* value = attributes.GetValue(name);
  if (value != nullptr)
    factory.RecordIdentifierList(value);
}

bool IsQuotedLiteral(const char* text)
{
  const size_t length = std::strlen(text);
  return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

// Formulas are recorded with the default variables whatever the element says: a name the
// element later declares as its variable is then merely recorded once too often.
bool RecordFormulaNames(CSkinModelFactory& factory, const Attributes& attributes, EFormulaObjectKind kind)
{
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
    return true;
  if (!RecordFormulaUsedIds(kind, attributes.GetValue("formula"), factory.GetExposure()))
    return false;
  factory.RecordOwnIdIfKept(attributes);
  return true;
}

const char* PersistentListOf(const Attributes& attributes)
{
  const char* ids = attributes.GetValue("param_ids");
  return ids != nullptr ? ids : attributes.GetValue("object_ids");
}

} // namespace

namespace ModelPrePass {

bool RecordLinkEnds(CSkinModelFactory& factory, const Attributes& attributes)
{
  RecordIfPresent(factory, attributes, "from");
  RecordIfPresent(factory, attributes, "to");
  return true;
}

bool RecordMultiLinkEnds(CSkinModelFactory& factory, const Attributes& attributes)
{
  RecordListIfPresent(factory, attributes, "from");
  RecordListIfPresent(factory, attributes, "to");
  return true;
}

bool RecordConnectionEnds(CSkinModelFactory& factory, const Attributes& attributes)
{
  RecordIfPresent(factory, attributes, "id1");
  RecordIfPresent(factory, attributes, "id2");
  return true;
}

bool RecordOwnId(CSkinModelFactory& factory, const Attributes& attributes)
{
  factory.RecordOwnIdIfKept(attributes);
  return true;
}

bool RecordActionUrl(CSkinModelFactory& factory, const Attributes& attributes)
{
  const char* function = attributes.GetValue("function");
  const char* url = attributes.GetValue("arg_url");
  if (function != nullptr && std::strcmp(function, "OpenUrl") == 0 && url != nullptr && !IsQuotedLiteral(url))
    factory.GetExposure().AddUsedId(url);
  return true;
}

bool RecordParamSource(CSkinModelFactory& factory, const Attributes& attributes)
{
  RecordIfPresent(factory, attributes, "param_id");
  factory.RecordOwnIdIfKept(attributes);
  return true;
}

bool RecordCurveValueSources(CSkinModelFactory& factory, const Attributes& attributes)
{
  RecordIfPresent(factory, attributes, "curve_id");
  RecordIfPresent(factory, attributes, "x_param_id");
  factory.RecordOwnIdIfKept(attributes);
  return true;
}

bool RecordCurveSource(CSkinModelFactory& factory, const Attributes& attributes)
{
  RecordIfPresent(factory, attributes, "curve_id");
  factory.RecordOwnIdIfKept(attributes);
  return true;
}

bool RecordSurfaceValueSources(CSkinModelFactory& factory, const Attributes& attributes)
{
  RecordIfPresent(factory, attributes, "surface_id");
  RecordIfPresent(factory, attributes, "x_param_id");
  RecordIfPresent(factory, attributes, "y_param_id");
  factory.RecordOwnIdIfKept(attributes);
  return true;
}

bool RecordFormulaParamNames(CSkinModelFactory& factory, const Attributes& attributes)
{
  return RecordFormulaNames(factory, attributes, EFormulaObjectKind::kParam);
}

bool RecordFormulaCurveNames(CSkinModelFactory& factory, const Attributes& attributes)
{
  return RecordFormulaNames(factory, attributes, EFormulaObjectKind::kCurve);
}

bool RecordFormulaSurfaceNames(CSkinModelFactory& factory, const Attributes& attributes)
{
  return RecordFormulaNames(factory, attributes, EFormulaObjectKind::kSurface);
}

bool RecordObjectLists(CSkinModelFactory& factory, const Attributes& attributes)
{
  RecordListIfPresent(factory, attributes, "object_ids");
  RecordListIfPresent(factory, attributes, "param_ids");
  return true;
}

} // namespace ModelPrePass

bool OnPersistentList(CSkinModelFactory& factory, const Attributes& attributes)
{
  factory.AddPersistentIdentifiers(PersistentListOf(attributes));
  return true;
}

bool OnExposedList(CSkinModelFactory& factory, const Attributes& attributes)
{
  factory.AddExposedIdentifiers(attributes.GetValue("object_ids"));
  return true;
}

const std::vector<CModelElementHandler>& GetModelPreParseHandlers()
{
  using namespace ModelPrePass;
  static const std::vector<CModelElementHandler> kHandlers = {
      {"PARAM_LINK", &RecordLinkEnds, nullptr},
      {"PARAM_TO_STRING_LINK", &RecordLinkEnds, nullptr},
      {"CURVE_LINK", &RecordLinkEnds, nullptr},
      {"STRING_LINK", &RecordLinkEnds, nullptr},
      {"PARAM_ANIMATED_LINK", &RecordLinkEnds, nullptr},
      {"PARAM_MULTI_LINK", &RecordMultiLinkEnds, nullptr},
      {"CURVE_MULTI_LINK", &RecordMultiLinkEnds, nullptr},
      {"STRING_MULTI_LINK", &RecordMultiLinkEnds, nullptr},
      {"PARAM_CONNECTION", &RecordConnectionEnds, nullptr},
      {"PARAM", &RecordOwnId, nullptr},
      {"CURVE", &RecordOwnId, nullptr},
      {"STRING", &RecordOwnId, nullptr},
      {"FUNCTION_INVOKE_ACTION", &RecordActionUrl, nullptr},
      {"PARAM_ANIMATOR", &RecordParamSource, nullptr},
      {"CURVE_FROM_PARAM_OVER_TIME", &RecordParamSource, nullptr},
      {"CURVE_VALUE_PARAM", &RecordCurveValueSources, nullptr},
      {"SURFACE_FROM_CURVE_OVER_TIME", &RecordCurveSource, nullptr},
      {"SURFACE_VALUE_PARAM", &RecordSurfaceValueSources, nullptr},
      {"FORMULA_PARAM", &RecordFormulaParamNames, nullptr},
      {"FORMULA_CURVE", &RecordFormulaCurveNames, nullptr},
      {"FORMULA_SURFACE", &RecordFormulaSurfaceNames, nullptr},
      {"PERSISTENT_PARAMS", &RecordObjectLists, nullptr},
      {"PERSISTENT_OBJECTS", &RecordObjectLists, nullptr},
      {"EXPOSED_OBJECTS", &RecordObjectLists, nullptr},
      // COLLECTION and FOREACH join with the collection elements.
  };
  return kHandlers;
}

const std::vector<CModelElementHandler>& GetModelParseHandlers()
{
  // In registration order after MODEL: links, objects, actions, lists, collections. The link,
  // object, action and collection elements join here as they are built.
  static const std::vector<CModelElementHandler> kHandlers = {
      {"PARAM_LINK", &OnParamLink, nullptr},
      {"PARAM_ANIMATED_LINK", &OnParamAnimatedLink, nullptr},
      {"PARAM_CONNECTION", &OnParamConnection, nullptr},
      {"PARAM_TO_STRING_LINK", &OnParamToStringLink, nullptr},
      {"CURVE_LINK", &OnCurveLink, nullptr},
      {"STRING_LINK", &OnStringLink, nullptr},
      {"PARAM_MULTI_LINK", &OnParamMultiLink, nullptr},
      {"CURVE_MULTI_LINK", &OnCurveMultiLink, nullptr},
      {"STRING_MULTI_LINK", &OnStringMultiLink, nullptr},
      {"PARAM", &ModelObjects::OnParam, nullptr},
      {"CURVE", &ModelObjects::OnCurve, nullptr},
      {"STRING", &ModelObjects::OnString, nullptr},
      {"FORMULA_PARAM", &ModelObjects::OnFormulaParam, nullptr},
      {"FORMULA_CURVE", &ModelObjects::OnFormulaCurve, nullptr},
      {"FORMULA_SURFACE", &ModelObjects::OnFormulaSurface, nullptr},
      {"PARAM_ANIMATOR", &ModelObjects::OnParamAnimator, nullptr},
      {"CURVE_FROM_PARAM_OVER_TIME", &ModelObjects::OnCurveFromParamOverTime, nullptr},
      {"SURFACE_FROM_CURVE_OVER_TIME", &ModelObjects::OnSurfaceFromCurveOverTime, nullptr},
      {"CURVE_VALUE_PARAM", &ModelObjects::OnCurveValueParam, nullptr},
      {"SURFACE_VALUE_PARAM", &ModelObjects::OnSurfaceValueParam, nullptr},
      {"PERSISTENT_PARAMS", &OnPersistentList, nullptr},
      {"PERSISTENT_OBJECTS", &OnPersistentList, nullptr},
      {"EXPOSED_OBJECTS", &OnExposedList, nullptr},
  };
  return kHandlers;
}

} // namespace Zentu::SkinEngine
