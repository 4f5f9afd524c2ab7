/*
 * Gives the element readers one shared spelling for the names they look up. The constants are
 * pointers to text, so a value has to be compared with them by content, as the "enumeration" check
 * does through std::string, and never by address. Some attributes are read with an axis prefix put
 * in front, such as "x_" and "max" for "x_max", while others, like "x_param_id", are whole names
 * already. Changing a string changes which files are understood; renaming a constant does not.
 */
#pragma once

// Element and attribute names of the MODEL section of a skin and of model files, as written in
// those files; the skin language's own names are in SkinLanguageNames.h.

namespace Zentu::SkinEngine::ModelNames {

// Object elements.
inline constexpr const char* kParam = "PARAM";
inline constexpr const char* kCurve = "CURVE";
inline constexpr const char* kString = "STRING";
inline constexpr const char* kFormulaParam = "FORMULA_PARAM";
inline constexpr const char* kFormulaCurve = "FORMULA_CURVE";
inline constexpr const char* kFormulaSurface = "FORMULA_SURFACE";
inline constexpr const char* kParamAnimator = "PARAM_ANIMATOR";
inline constexpr const char* kCurveFromParamOverTime = "CURVE_FROM_PARAM_OVER_TIME";
inline constexpr const char* kSurfaceFromCurveOverTime = "SURFACE_FROM_CURVE_OVER_TIME";
inline constexpr const char* kCurveValueParam = "CURVE_VALUE_PARAM";
inline constexpr const char* kSurfaceValueParam = "SURFACE_VALUE_PARAM";

// Link elements.
inline constexpr const char* kParamLink = "PARAM_LINK";
inline constexpr const char* kParamAnimatedLink = "PARAM_ANIMATED_LINK";
inline constexpr const char* kParamConnection = "PARAM_CONNECTION";
inline constexpr const char* kParamToStringLink = "PARAM_TO_STRING_LINK";
inline constexpr const char* kCurveLink = "CURVE_LINK";
inline constexpr const char* kStringLink = "STRING_LINK";
inline constexpr const char* kParamMultiLink = "PARAM_MULTI_LINK";
inline constexpr const char* kCurveMultiLink = "CURVE_MULTI_LINK";
inline constexpr const char* kStringMultiLink = "STRING_MULTI_LINK";

// Action, list and collection elements.
inline constexpr const char* kFunctionInvokeAction = "FUNCTION_INVOKE_ACTION";
inline constexpr const char* kPersistentParams = "PERSISTENT_PARAMS";
inline constexpr const char* kPersistentObjects = "PERSISTENT_OBJECTS";
inline constexpr const char* kExposedObjects = "EXPOSED_OBJECTS";
inline constexpr const char* kCollection = "COLLECTION";
inline constexpr const char* kForEach = "FOREACH";

// Identifiers: the element's own and those of the objects it refers to.
inline constexpr const char* kId = "id";
// Names the source end of a one-to-one link; kTo names its target.
inline constexpr const char* kFrom = "from";
inline constexpr const char* kTo = "to";
// The two ends of a PARAM_CONNECTION, used in place of from and to; both must be non-empty.
inline constexpr const char* kId1 = "id1";
inline constexpr const char* kId2 = "id2";
// For PARAM_ANIMATOR the parameter to act on, and required there; for CURVE_FROM_PARAM_OVER_TIME
// the parameter to record.
inline constexpr const char* kParamId = "param_id";
inline constexpr const char* kCurveId = "curve_id";
inline constexpr const char* kSurfaceId = "surface_id";
// Needed by both CURVE_VALUE_PARAM and SURFACE_VALUE_PARAM; y_param_id is needed by the latter.
inline constexpr const char* kXParamId = "x_param_id";
inline constexpr const char* kYParamId = "y_param_id";
inline constexpr const char* kObjectIds = "object_ids";
inline constexpr const char* kParamIds = "param_ids";

// Object attributes. Axis attributes of curves and surfaces take the prefix "x_", "y_" or "z_".
inline constexpr const char* kPersistent = "persistent";
inline constexpr const char* kExposed = "exposed";
inline constexpr const char* kName = "name";
inline constexpr const char* kComment = "comment";
// Besides the type itself, the exact text "enumeration" here is what makes enum_values count.
inline constexpr const char* kType = "type";
inline constexpr const char* kMin = "min";
// Replaced by a computed maximum when the axis is an enumeration with a list of values.
inline constexpr const char* kMax = "max";
inline constexpr const char* kDefault = "default";
inline constexpr const char* kUnit = "unit";
// Value names separated by ';', for example "Off;Low;High".
inline constexpr const char* kEnumValues = "enum_values";
// On PARAM_LINK it takes the place of response_curve; on the FORMULA_ elements a formula that
// cannot be built is an error.
inline constexpr const char* kFormula = "formula";
inline constexpr const char* kVariable = "variable";
inline constexpr const char* kXVariable = "x_variable";
inline constexpr const char* kYVariable = "y_variable";
// PARAM_ANIMATED_LINK wants a plain whole number here, while PARAM_ANIMATOR also takes a number
// followed by other text.
inline constexpr const char* kDurationMs = "duration_ms";
inline constexpr const char* kRefreshTimeMs = "refresh_time_ms";
inline constexpr const char* kPaused = "paused";
inline constexpr const char* kEnabled = "enabled";
inline constexpr const char* kReverse = "reverse";

// Link attributes.
inline constexpr const char* kTriggerCondition = "trigger_condition";
inline constexpr const char* kMode = "mode";
inline constexpr const char* kNormalized = "normalized";
inline constexpr const char* kResponseCurve = "response_curve";
// Read as on unless it equals "false".
inline constexpr const char* kConstraint = "constraint";
inline constexpr const char* kMuxFunction = "mux_function";
// Both trigger limits are optional, and an absent one leaves the link's own value.
inline constexpr const char* kTriggerMin = "trigger_min";
inline constexpr const char* kTriggerMax = "trigger_max";
inline constexpr const char* kSeparator = "separator";
inline constexpr const char* kValueFormat = "value_format";
inline constexpr const char* kContent = "content";
inline constexpr const char* kValueSuffix = "value_suffix";
inline constexpr const char* kSignificantDigits = "significant_digits";

// Action attributes.
inline constexpr const char* kFunction = "function";
inline constexpr const char* kArgUrl = "arg_url";

// Attribute values compared exactly.
inline constexpr const char* kTrue = "true";
inline constexpr const char* kFalse = "false";
inline constexpr const char* kDiff = "diff";
inline constexpr const char* kModify = "modify";
inline constexpr const char* kEnumeration = "enumeration";
inline constexpr const char* kOpenUrl = "OpenUrl";

} // namespace Zentu::SkinEngine::ModelNames
