#pragma once

// The names of the bundle's plug-ins and of what they describe, in the product's own namespace.

namespace WavelornLV2 {

constexpr const char* kStereoUri = "urn:ostrel:wavelorn#stereo";
constexpr const char* kMonoUri = "urn:ostrel:wavelorn#mono";
constexpr const char* kUiUri = "urn:ostrel:wavelorn#ui";
constexpr const char* kMakerUri = "urn:ostrel:wavelorn#maker";
constexpr const char* kStateUri = "urn:ostrel:wavelorn#state";

} // namespace WavelornLV2
