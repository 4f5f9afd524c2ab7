#pragma once

// Class ids and saved keys of the filter response functions. Both travel in saved data: keep
// them byte for byte, letter case included.

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace ClassIds {
inline constexpr const char* kBiquadGain = "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}";
inline constexpr const char* kBiquadPhaseShift = "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}";
inline constexpr const char* kMonoQuadGain = "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}";
inline constexpr const char* kMonoQuadPhaseShift = "{48B0C70A-D795-4688-B588-A030C7283963}";
inline constexpr const char* kFilterCascadeGainResponse = "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}";
inline constexpr const char* kTodBFunction = "{999F366A-274C-4bd8-9E5A-B14A2865C500}";
} // namespace ClassIds

namespace ResponseKeys {
inline constexpr const char* kInputCoeff0 = "inputCoeff0";
inline constexpr const char* kInputCoeff1 = "inputCoeff1";
inline constexpr const char* kInputCoeff2 = "inputCoeff2";
inline constexpr const char* kOutputCoeff1 = "outputCoeff1";
inline constexpr const char* kOutputCoeff2 = "outputCoeff2";
inline constexpr const char* kInvSampleRate = "invSampleRate";
inline constexpr const char* kBiquads = "biquads";
inline constexpr const char* kBiquadItem = "filter";
inline constexpr const char* kUseOddStage = "useOddStage";
inline constexpr const char* kOddFilter = "oddFilter";
inline constexpr const char* kMindB = "mindB";
inline constexpr const char* kMaxdB = "maxdB";
} // namespace ResponseKeys

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
