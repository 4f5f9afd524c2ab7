#pragma once

// Every entry name the shared serialization formats write. Saved files depend on these texts.

namespace Zentu {
namespace Serialization {
namespace Keys {

// Polymorphic member (CTypeSerializer / TRuntimeDeSerializer).
inline constexpr const char* kIsNull = "isNull";
inline constexpr const char* kType = "type";
inline constexpr const char* kContent = "content";

// Vectors: item name + kCount, then item name + decimal index.
inline constexpr const char* kCountSuffix = "Count";

// Named-attribute sets: kAttributesCount, then objects "0", "1", ... with kName and kValue.
inline constexpr const char* kAttributesCount = "count";
inline constexpr const char* kName = "name";
inline constexpr const char* kValue = "value";

// Memory data object and its data buffers (kType and kValue above).
inline constexpr const char* kItemsCount = "ItemsCount";
inline constexpr const char* kItemName = "ItemName";
inline constexpr const char* kItem = "Item";

} // namespace Keys
} // namespace Serialization
} // namespace Zentu
