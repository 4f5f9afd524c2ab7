/*
 * Holds the table that ties each model element to its attributes and handlers, and the steps that
 * run before the parse. RunModelPrePass walks an element's row and records the identifiers its
 * attributes refer to, then calls the row's own step for what the attribute kinds cannot express,
 * such as names inside a formula. What is recorded goes to the factory's exposure, which parse
 * handlers can ask whether an object is used. The pre-pass therefore has to finish before the
 * parse relies on it, and a wrong kind in a row changes what gets recorded.
 */
#include "Zentu/SkinEngine/ModelElementHandlers.h"

#include "Zentu/SkinEngine/FormulaObjectBindings.h"
#include "Zentu/SkinEngine/ModelCollectionElements.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ModelLinkElements.h"
#include "Zentu/SkinEngine/ModelNames.h"
#include "Zentu/SkinEngine/ModelObjectElements.h"
#include "Zentu/SkinEngine/MultipleLinkSetup.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"

#include <cstring>

namespace Zentu::SkinEngine {

using namespace ModelNames;

namespace {

using Attributes = Containers::IConstNamedAttributes;
using Kind = EModelAttributeKind;

// Must agree with the test of the same name in ModelCollectionElements.cpp: the pre-pass decides
// with this one whether a text is an identifier, and the parse decides with the other whether to
// look it up. 'abc' in quotes is a literal, abc without them is not.
bool IsQuotedLiteral(const char* text)
{
  const size_t length = std::strlen(text);
  return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

// Formulas are recorded with the default variables whatever the element says: a name the
// element later declares as its variable is then merely recorded once too often.
bool RecordFormulaNames(CSkinModelFactory& factory, const Attributes& attributes, EFormulaObjectKind kind)
{
  const char* id = attributes.GetValue(kId);
  // An element without an identifier records nothing, not even the names in its formula, and does
  // not stop the pre-pass.
  if (id == nullptr || *id == '\0')
    return true;
  // A failure here becomes the result of the pre-pass for this element, and its own id is then not
  // recorded.
  if (!RecordFormulaUsedIds(kind, attributes.GetValue(kFormula), factory.GetExposure()))
    return false;
  // Done here because the formula rows of the table leave recordsOwnIdWhenKept false. Setting that
  // flag too would record the id even for an element whose formula failed.
  factory.RecordOwnIdIfKept(attributes);
  return true;
}

// The two lists are not merged: kParamIds wins when present, even if it is empty, and kObjectIds
// is read only when it is absent. The result is null when the element has neither.
const char* PersistentListOf(const Attributes& attributes)
{
  const char* ids = attributes.GetValue(kParamIds);
  return ids != nullptr ? ids : attributes.GetValue(kObjectIds);
}

} // namespace

// Runs the common part of the pre-pass from the element's row, then its special step. For a link
// with from "a" and to "b", both are kReference, so both are recorded as used before CheckLinkEnds
// runs; for a multi-link with from "a;b", the list is handed over whole to be split. The closing
// step, prePassEnd, is not called here.
bool RunModelPrePass(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes)
{
  // Goes by the row and not by the attributes in the file, so an attribute missing from the row is
  // ignored here.
  for (const CModelAttribute& attribute : element.attributes)
  {
    const char* value = attributes.GetValue(attribute.name);
    // Defaults play no part in the pre-pass: an absent attribute records nothing, even if its row
    // gives a default text.
    if (value == nullptr)
      continue;
    // Only the two reference kinds are recorded. An element's own id is kOwnId and is left out,
    // since declaring an object does not mean that something uses it. Formulas need their text
    // examined and are left to the row's step.
    if (attribute.kind == Kind::kReference)
      factory.GetExposure().AddUsedId(value);
    else if (attribute.kind == Kind::kReferenceList)
      factory.RecordIdentifierList(value);
  }
  // Applies to rows that need no further check; whether the id is really recorded depends on the
  // element's persistent and exposed attributes.
  if (element.recordsOwnIdWhenKept)
    factory.RecordOwnIdIfKept(attributes);
  // A row without a step succeeds. The step comes last, so the references are already recorded
  // even if it fails.
  return element.prePass == nullptr || element.prePass(factory, element, attributes);
}

namespace ModelPrePass {

bool CheckLinkEnds(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  // The ends that are read are not used; the call is made for the messages it writes to the log.
  // The result stays true, so a bad link is reported without ending the pre-pass. The multi-link
  // rows use this step too.
  ReadLinkEnds(attributes, factory.GetMessageLog());
  return true;
}

bool CheckConnectionEnds(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  // Like CheckLinkEnds, but for a connection, whose two ends are named by kId1 and kId2 instead of
  // from and to.
  ReadConnectionEnds(attributes, factory.GetMessageLog());
  return true;
}

// The address is kText in its row because it is an identifier only in some cases, so the generic
// loop cannot record it. This step does so when the function is kOpenUrl and the text is not
// quoted, the same case in which OnFunctionInvokeAction queues a link to that object.
bool RecordActionUrl(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  const char* function = attributes.GetValue(kFunction);
  const char* url = attributes.GetValue(kArgUrl);
  // The null tests stand before strcmp and IsQuotedLiteral, which both need a real text. An
  // incomplete action is not reported here; the parse handler does that.
  if (function != nullptr && std::strcmp(function, kOpenUrl) == 0 && url != nullptr && !IsQuotedLiteral(url))
    factory.GetExposure().AddUsedId(url);
  return true;
}

bool RecordFormulaParamNames(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  // The kind is all that differs between the three formula steps; it tells RecordFormulaUsedIds
  // what sort of object the formula defines.
  return RecordFormulaNames(factory, attributes, EFormulaObjectKind::kParam);
}

bool RecordFormulaCurveNames(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  // A curve's formula has one variable, "x" by default in its row, which is not the name of
  // another object.
  return RecordFormulaNames(factory, attributes, EFormulaObjectKind::kCurve);
}

bool RecordFormulaSurfaceNames(CSkinModelFactory& factory, const CModelElement& /*element*/,
                               const Attributes& attributes)
{
  // A surface's formula has two variables, "x" and "y" by default in its row.
  return RecordFormulaNames(factory, attributes, EFormulaObjectKind::kSurface);
}

} // namespace ModelPrePass

// Serves both persistent rows of the table, which differ in the element's name alone. The pre-pass
// has recorded both lists as used, whereas this takes just the one that PersistentListOf picks.
bool OnPersistentList(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  // Null is passed on when the element has neither list.
  factory.AddPersistentIdentifiers(PersistentListOf(attributes));
  return true;
}

bool OnExposedList(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  // Only kObjectIds is exposed; identifiers under kParamIds are recorded as used by the pre-pass
  // and go no further here.
  factory.AddExposedIdentifiers(attributes.GetValue(kObjectIds));
  return true;
}

// Built on the first call and shared by later ones. The vector is allocated and never deleted, so
// rows and the attribute pointers that Find returns stay valid until the process ends, even while
// other static objects are destroyed. Fields are filled by position: prePass and parse have the
// same type, as do prePassEnd and parseEnd, so swapped handlers still compile. Attributes without
// a default give null from Text and 0 from Int: kMuxFunction falls back on "mean" for the
// parameter multi-link but on null for the curve one.
const std::vector<CModelElement>& GetModelElements()
{
  using namespace ModelObjects;
  // Each row: name; attributes (name, kind, default); own id recorded when kept; pre-pass step
  // and end; parse begin and end. In the parse's registration order after MODEL: links,
  // objects, actions, lists; collections join after the lists.
  static const std::vector<CModelElement>& kElements = *new const std::vector<CModelElement>{
      {kParamLink,
       {{kId, Kind::kOwnId},
        {kFrom, Kind::kReference},
        {kTo, Kind::kReference},
        {kTriggerCondition, Kind::kSwitch},
        {kEnabled, Kind::kSwitch},
        {kReverse, Kind::kSwitch},
        {kMode, Kind::kSwitch},
        {kNormalized, Kind::kSwitch},
        {kResponseCurve, Kind::kText},
        {kFormula, Kind::kFormula},
        {kVariable, Kind::kText, "x"}},
       false,
       &ModelPrePass::CheckLinkEnds,
       nullptr,
       &OnParamLink,
       nullptr},
      {kParamAnimatedLink,
       {{kId, Kind::kOwnId},
        {kFrom, Kind::kReference},
        {kTo, Kind::kReference},
        {kTriggerCondition, Kind::kSwitch},
        {kEnabled, Kind::kSwitch},
        {kDurationMs, Kind::kNumber},
        {kRefreshTimeMs, Kind::kNumber}},
       false,
       &ModelPrePass::CheckLinkEnds,
       nullptr,
       &OnParamAnimatedLink,
       nullptr},
      {kParamConnection,
       {{kId, Kind::kOwnId},
        {kId1, Kind::kReference},
        {kId2, Kind::kReference},
        {kResponseCurve, Kind::kText},
        {kMode, Kind::kSwitch},
        {kConstraint, Kind::kSwitch},
        {kReverse, Kind::kSwitch},
        {kEnabled, Kind::kSwitch},
        {kNormalized, Kind::kSwitch}},
       false,
       &ModelPrePass::CheckConnectionEnds,
       nullptr,
       &OnParamConnection,
       nullptr},
      {kParamToStringLink,
       {{kId, Kind::kOwnId},
        {kFrom, Kind::kReference},
        {kTo, Kind::kReference},
        {kTriggerCondition, Kind::kSwitch},
        {kEnabled, Kind::kSwitch},
        {kValueFormat, Kind::kText},
        {kContent, Kind::kText},
        {kValueSuffix, Kind::kSwitch},
        {kSignificantDigits, Kind::kNumber}},
       false,
       &ModelPrePass::CheckLinkEnds,
       nullptr,
       &OnParamToStringLink,
       nullptr},
      {kCurveLink,
       {{kId, Kind::kOwnId},
        {kFrom, Kind::kReference},
        {kTo, Kind::kReference},
        {kTriggerCondition, Kind::kSwitch},
        {kEnabled, Kind::kSwitch}},
       false,
       &ModelPrePass::CheckLinkEnds,
       nullptr,
       &OnCurveLink,
       nullptr},
      {kStringLink,
       {{kId, Kind::kOwnId},
        {kFrom, Kind::kReference},
        {kTo, Kind::kReference},
        {kTriggerCondition, Kind::kSwitch},
        {kEnabled, Kind::kSwitch}},
       false,
       &ModelPrePass::CheckLinkEnds,
       nullptr,
       &OnStringLink,
       nullptr},
      {kParamMultiLink,
       {{kId, Kind::kOwnId},
        {kFrom, Kind::kReferenceList},
        {kTo, Kind::kReferenceList},
        {kTriggerCondition, Kind::kSwitch},
        {kEnabled, Kind::kSwitch},
        {kMuxFunction, Kind::kText, "mean"},
        {kNormalized, Kind::kSwitch},
        {kReverse, Kind::kSwitch},
        {kTriggerMin, Kind::kNumber},
        {kTriggerMax, Kind::kNumber}},
       false,
       &ModelPrePass::CheckLinkEnds,
       nullptr,
       &OnParamMultiLink,
       nullptr},
      {kCurveMultiLink,
       {{kId, Kind::kOwnId},
        {kFrom, Kind::kReferenceList},
        {kTo, Kind::kReferenceList},
        {kTriggerCondition, Kind::kSwitch},
        {kEnabled, Kind::kSwitch},
        {kMuxFunction, Kind::kText}},
       false,
       &ModelPrePass::CheckLinkEnds,
       nullptr,
       &OnCurveMultiLink,
       nullptr},
      {kStringMultiLink,
       {{kId, Kind::kOwnId},
        {kFrom, Kind::kReferenceList},
        {kTo, Kind::kReferenceList},
        {kTriggerCondition, Kind::kSwitch},
        {kEnabled, Kind::kSwitch},
        {kSeparator, Kind::kText}},
       false,
       &ModelPrePass::CheckLinkEnds,
       nullptr,
       &OnStringMultiLink,
       nullptr},
      {kParam,
       {{kId, Kind::kOwnId},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch},
        {kType, Kind::kText},
        {kMin, Kind::kNumber},
        {kMax, Kind::kNumber},
        {kDefault, Kind::kNumber},
        {kUnit, Kind::kText},
        {kName, Kind::kText},
        {kComment, Kind::kText},
        {kEnumValues, Kind::kText}},
       true,
       nullptr,
       nullptr,
       &ModelObjects::OnParam,
       nullptr},
      {kCurve,
       {{kId, Kind::kOwnId},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch},
        {"x_type", Kind::kText},
        {"x_min", Kind::kNumber},
        {"x_max", Kind::kNumber},
        {"x_default", Kind::kNumber},
        {"x_unit", Kind::kText},
        {"x_name", Kind::kText},
        {"x_comment", Kind::kText},
        {"x_enum_values", Kind::kText},
        {"y_type", Kind::kText},
        {"y_min", Kind::kNumber},
        {"y_max", Kind::kNumber},
        {"y_default", Kind::kNumber},
        {"y_unit", Kind::kText},
        {"y_name", Kind::kText},
        {"y_comment", Kind::kText},
        {"y_enum_values", Kind::kText}},
       true,
       nullptr,
       nullptr,
       &ModelObjects::OnCurve,
       nullptr},
      {kString,
       {{kId, Kind::kOwnId},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch},
        {kDefault, Kind::kText},
        {kName, Kind::kText},
        {kComment, Kind::kText}},
       true,
       nullptr,
       nullptr,
       &ModelObjects::OnString,
       nullptr},
      {kFormulaParam,
       {{kId, Kind::kOwnId},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch},
        {kFormula, Kind::kFormula},
        {kType, Kind::kText},
        {kMin, Kind::kNumber},
        {kMax, Kind::kNumber},
        {kDefault, Kind::kNumber},
        {kUnit, Kind::kText},
        {kName, Kind::kText},
        {kComment, Kind::kText},
        {kEnumValues, Kind::kText}},
       false,
       &ModelPrePass::RecordFormulaParamNames,
       nullptr,
       &ModelObjects::OnFormulaParam,
       nullptr},
      {kFormulaCurve,
       {{kId, Kind::kOwnId},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch},
        {kFormula, Kind::kFormula},
        {kVariable, Kind::kText, "x"},
        {"x_type", Kind::kText},
        {"x_min", Kind::kNumber},
        {"x_max", Kind::kNumber},
        {"x_default", Kind::kNumber},
        {"x_unit", Kind::kText},
        {"x_name", Kind::kText},
        {"x_comment", Kind::kText},
        {"x_enum_values", Kind::kText},
        {"y_type", Kind::kText},
        {"y_min", Kind::kNumber},
        {"y_max", Kind::kNumber},
        {"y_default", Kind::kNumber},
        {"y_unit", Kind::kText},
        {"y_name", Kind::kText},
        {"y_comment", Kind::kText},
        {"y_enum_values", Kind::kText}},
       false,
       &ModelPrePass::RecordFormulaCurveNames,
       nullptr,
       &ModelObjects::OnFormulaCurve,
       nullptr},
      {kFormulaSurface,
       {{kId, Kind::kOwnId},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch},
        {kFormula, Kind::kFormula},
        {kXVariable, Kind::kText, "x"},
        {kYVariable, Kind::kText, "y"},
        {"x_type", Kind::kText},
        {"x_min", Kind::kNumber},
        {"x_max", Kind::kNumber},
        {"x_default", Kind::kNumber},
        {"x_unit", Kind::kText},
        {"x_name", Kind::kText},
        {"x_comment", Kind::kText},
        {"x_enum_values", Kind::kText},
        {"y_type", Kind::kText},
        {"y_min", Kind::kNumber},
        {"y_max", Kind::kNumber},
        {"y_default", Kind::kNumber},
        {"y_unit", Kind::kText},
        {"y_name", Kind::kText},
        {"y_comment", Kind::kText},
        {"y_enum_values", Kind::kText},
        {"z_type", Kind::kText},
        {"z_min", Kind::kNumber},
        {"z_max", Kind::kNumber},
        {"z_default", Kind::kNumber},
        {"z_unit", Kind::kText},
        {"z_name", Kind::kText},
        {"z_comment", Kind::kText},
        {"z_enum_values", Kind::kText}},
       false,
       &ModelPrePass::RecordFormulaSurfaceNames,
       nullptr,
       &ModelObjects::OnFormulaSurface,
       nullptr},
      {kParamAnimator,
       {{kId, Kind::kOwnId},
        {kParamId, Kind::kReference},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch},
        {kRefreshTimeMs, Kind::kNumber},
        {kEnabled, Kind::kSwitch},
        {kDurationMs, Kind::kNumber}},
       true,
       nullptr,
       nullptr,
       &ModelObjects::OnParamAnimator,
       nullptr},
      {kCurveFromParamOverTime,
       {{kId, Kind::kOwnId},
        {kParamId, Kind::kReference},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch},
        {kDurationMs, Kind::kNumber, "5000"},
        {kRefreshTimeMs, Kind::kNumber},
        {kName, Kind::kText},
        {kComment, Kind::kText},
        {kPaused, Kind::kSwitch}},
       true,
       nullptr,
       nullptr,
       &ModelObjects::OnCurveFromParamOverTime,
       nullptr},
      {kSurfaceFromCurveOverTime,
       {{kId, Kind::kOwnId},
        {kCurveId, Kind::kReference},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch},
        {kDurationMs, Kind::kNumber, "5000"},
        {kRefreshTimeMs, Kind::kNumber},
        {kName, Kind::kText},
        {kComment, Kind::kText},
        {kPaused, Kind::kSwitch}},
       true,
       nullptr,
       nullptr,
       &ModelObjects::OnSurfaceFromCurveOverTime,
       nullptr},
      {kCurveValueParam,
       {{kId, Kind::kOwnId},
        {kCurveId, Kind::kReference},
        {kXParamId, Kind::kReference},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch}},
       true,
       nullptr,
       nullptr,
       &ModelObjects::OnCurveValueParam,
       nullptr},
      {kSurfaceValueParam,
       {{kId, Kind::kOwnId},
        {kSurfaceId, Kind::kReference},
        {kXParamId, Kind::kReference},
        {kYParamId, Kind::kReference},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch}},
       true,
       nullptr,
       nullptr,
       &ModelObjects::OnSurfaceValueParam,
       nullptr},
      {kFunctionInvokeAction,
       {{kId, Kind::kOwnId}, {kFunction, Kind::kText}, {kArgUrl, Kind::kText}},
       false,
       &ModelPrePass::RecordActionUrl,
       nullptr,
       &ModelCollections::OnFunctionInvokeAction,
       nullptr},
      {kPersistentParams,
       {{kParamIds, Kind::kReferenceList}, {kObjectIds, Kind::kReferenceList}},
       false,
       nullptr,
       nullptr,
       &OnPersistentList,
       nullptr},
      {kPersistentObjects,
       {{kParamIds, Kind::kReferenceList}, {kObjectIds, Kind::kReferenceList}},
       false,
       nullptr,
       nullptr,
       &OnPersistentList,
       nullptr},
      {kExposedObjects,
       {{kObjectIds, Kind::kReferenceList}, {kParamIds, Kind::kReferenceList}},
       false,
       nullptr,
       nullptr,
       &OnExposedList,
       nullptr},
      {kCollection,
       {{kId, Kind::kText},
        {"item_name", Kind::kText},
        {"count", Kind::kNumber},
        {"min_count", Kind::kNumber},
        {"max_count", Kind::kNumber},
        {kPersistent, Kind::kSwitch},
        {kExposed, Kind::kSwitch}},
       false,
       &ModelCollections::RecordCollection,
       &ModelCollections::RecordCollectionEnd,
       &ModelCollections::OnCollection,
       &ModelCollections::OnCollectionEnd},
      {kForEach,
       {{kId, Kind::kText}, {"item_name", Kind::kText}, {"collection_id", Kind::kText}},
       false,
       &ModelCollections::RecordCollection,
       &ModelCollections::RecordForEachEnd,
       &ModelCollections::OnForEach,
       &ModelCollections::OnForEachEnd},
  };
  // The two collection rows are the ones with end handlers, since their content is known only at
  // the end. Their ids and collection_id are kText, so the loop in RunModelPrePass does not record
  // them; the replay in the end step deals with them as "[*]" patterns. The collection and action
  // handlers read their attributes directly, so a default added to those rows would not reach
  // them.
  return kElements;
}

} // namespace Zentu::SkinEngine
