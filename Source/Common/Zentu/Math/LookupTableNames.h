#pragma once

// Class ids and saved keys of the lookup-table functions. The ids are the "type" of polymorphic
// members in saved data and the keys name the saved entries: keep both byte for byte.

namespace Zentu {
namespace Math {
namespace ClassIds {

inline constexpr const char* kNearestLUTFunction = "{231C870E-FE12-41c6-8C0D-922CA68AD4F4}";
inline constexpr const char* kLinearLUTFunction = "{1AB22102-22F5-45b9-BDAF-54B85C61968F}";
inline constexpr const char* kSplineLUTFunction = "{CBE364D9-829B-4dd4-91B0-69DE39D28923}";
inline constexpr const char* kCircularLUTFunction = "{AAC13163-0B6E-4a60-A1BE-257878A0B336}";
inline constexpr const char* kDeprecatedCircularLUTFunction = "{C2D27847-1FD3-461e-9E92-922EAE3D07E2}";

} // namespace ClassIds

namespace TableKeys {

// The table member of a table function, and the table's own entries.
inline constexpr const char* kTable = "table";
inline constexpr const char* kMin = "min";
inline constexpr const char* kMax = "max";
inline constexpr const char* kValuesCount = "valuesCount";
inline constexpr const char* kValues = "values";

// Origins of the circular tables.
inline constexpr const char* kOffset = "offset";
inline constexpr const char* kOffsetValue = "offsetValue";

} // namespace TableKeys
} // namespace Math
} // namespace Zentu
