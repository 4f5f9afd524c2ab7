#pragma once
// Class ids of the constants, compositions, combinations, proxies and swept functions. They are
// stored in saved data as the "type" of polymorphic members: keep them byte for byte, letter
// case included. (Interface ids and the library's ids are in MathClassIds.h.)

namespace Zentu::Math::ClassIds {

// Constants.
inline constexpr const char* kConstant = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";
inline constexpr const char* kConstantBinaryFunction = "{D21815E0-885C-4996-B493-90E08E953055}";
inline constexpr const char* kConstantComposition = "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}";

// Compositions.
inline constexpr const char* kFunctionsComposition = "{C6B18AB7-10C4-46c3-975E-91255060ECA9}";
inline constexpr const char* kBinaryFunctionComposition = "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}";

// Combinations.
inline constexpr const char* kFunctionsCombination = "{FA439331-DF20-4e00-8922-1FEEE83F9B39}";
inline constexpr const char* kBinaryFunctionsCombination = "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}";
inline constexpr const char* kConstantsCombination = "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}";

// Proxies.
inline constexpr const char* kFunctionProxy = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";
inline constexpr const char* kBinaryFunctionProxy = "{3F409A8F-20F5-4531-80DA-99441215C125}";

// Swept functions of time.
inline constexpr const char* kSweptValues = "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}";
inline constexpr const char* kSweptCurvesFunction = "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}";

} // namespace Zentu::Math::ClassIds
