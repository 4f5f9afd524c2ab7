#pragma once

// The names of the bundle's plug-ins and of what they describe, in the product's own namespace.

#include <lv2/buf-size/buf-size.h>

namespace WavelornLV2 {

constexpr const char* kStereoUri = "urn:ostrel:wavelorn#stereo";
constexpr const char* kMonoUri = "urn:ostrel:wavelorn#mono";
constexpr const char* kUiUri = "urn:ostrel:wavelorn#ui";
constexpr const char* kMakerUri = "urn:ostrel:wavelorn#maker";
constexpr const char* kMaintainerUri = "urn:ostrel:wavelorn#maintainer";
constexpr const char* kProjectUri = "urn:ostrel:wavelorn#project";
constexpr const char* kStateUri = "urn:ostrel:wavelorn#state";
// Beside the state: the value of each control port as the plug-in last took it, when the state was
// saved.
constexpr const char* kPortsUri = "urn:ostrel:wavelorn#ports";

// The options an instance reads from the host's opts:options; the description lists each as
// supported.
constexpr const char* kMaxBlockLengthOption = LV2_BUF_SIZE__maxBlockLength;
constexpr const char* kNominalBlockLengthOption = LV2_BUF_SIZE__nominalBlockLength;
constexpr const char* kSequenceSizeOption = LV2_BUF_SIZE__sequenceSize;
constexpr const char* kSupportedOptions[] = {kMaxBlockLengthOption, kNominalBlockLengthOption, kSequenceSizeOption};

} // namespace WavelornLV2
