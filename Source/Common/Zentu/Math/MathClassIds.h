/*
 * Holds the text ids that tell the function objects and their interfaces apart, grouped into
 * interfaces, the constant, functions of one variable, functions of two, and folding operations.
 * It has no logic: an id is a pointer to a string literal, so compare the text, not the address.
 * The constants are inline, so any number of source files can include them and share one variable
 * without a separate definition. LookupTableNames.h adds its table ids to this same namespace, so
 * a name used in both headers would be a redefinition wherever the two are included together.
 */
#pragma once
// Interface and class ids of the function objects. They are stored in saved data as the "type" of
// polymorphic members: keep them byte for byte, letter case included.

namespace Zentu::Math::ClassIds {

// Interfaces.
inline constexpr const char* kIFunction = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
inline constexpr const char* kIBinaryFunction = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
inline constexpr const char* kIConstant = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";

// Constant function of one variable.
inline constexpr const char* kConstantFunction = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";

// Library functions of one variable.
inline constexpr const char* kIdentity = "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}";
inline constexpr const char* kNegate = "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}";
inline constexpr const char* kSquare = "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}";
inline constexpr const char* kSquareRoot = "{9BA5267D-D300-4315-8C25-BDF46423F139}";
inline constexpr const char* kExp = "{40211AEA-B310-4254-BE94-B7E5B99CE707}";
inline constexpr const char* kLog = "{7367BBAB-A156-48b9-A512-4F1912C56839}";
inline constexpr const char* kTodB = "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}";
inline constexpr const char* kFromdB = "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}";
// From here the logarithmic and exponential ids come in pairs that share a suffix: none, 1, 2 or
// 3. GetResponseCurveFunctions combines the library functions the same way, for example NormLog2
// with NormExp2, as curve and inverse. Each direction has its own id, so exchanging two strings
// still compiles but changes which type the saved text names.
inline constexpr const char* kNormLog = "{94E073D9-BACD-49be-B08C-A70980F5E84E}";
inline constexpr const char* kNormExp = "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}";
inline constexpr const char* kNormLog1 = "{10DF14BD-357A-4458-905B-369AD2FD8B21}";
inline constexpr const char* kNormExp1 = "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}";
inline constexpr const char* kNormLog2 = "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}";
inline constexpr const char* kNormExp2 = "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}";
inline constexpr const char* kNormLog3 = "{7F4CF089-3DF2-40e4-83F3-736603B40160}";
inline constexpr const char* kNormExp3 = "{F9CA1474-22AE-400b-AFC8-D9A077738A81}";
inline constexpr const char* kNot = "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}";
inline constexpr const char* kCos = "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}";
inline constexpr const char* kSin = "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}";
inline constexpr const char* kTan = "{4E0F4888-B561-4e5a-9563-315B667D1E18}";
inline constexpr const char* kCosh = "{83C7C189-D7BB-4b92-899F-892D82545E44}";
inline constexpr const char* kSinh = "{07429AE8-D018-4df8-B2F3-C9534773818F}";
inline constexpr const char* kTanh = "{37350F24-0D6A-43ac-BAF2-EC78838DA237}";
inline constexpr const char* kFloor = "{D40F8690-718C-4618-8C0F-0557C0DE4093}";
inline constexpr const char* kCeil = "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}";
inline constexpr const char* kRound = "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}";
inline constexpr const char* kAbs = "{7D162F87-5903-4052-9DE6-1A40211A5812}";

// Library functions of two variables.
inline constexpr const char* kSum = "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}";
inline constexpr const char* kDifference = "{B32E9916-D75D-4a9f-B240-C07B49A87E16}";
inline constexpr const char* kProduct = "{6CD1764A-CCA1-4872-B522-E5D286388A08}";
inline constexpr const char* kDivision = "{B5669294-5F80-4c67-B405-5D4B61363532}";
inline constexpr const char* kAverage = "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}";
// This and kMin below are class ids, whereas TableKeys::kMax and TableKeys::kMin are the entry
// names "max" and "min" of a saved table. Qualify them where both namespaces are in use: all four
// are plain strings, so the compiler accepts one in place of another.
inline constexpr const char* kMax = "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}";
inline constexpr const char* kMin = "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}";
inline constexpr const char* kPower = "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}";
inline constexpr const char* kModule = "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}";
inline constexpr const char* kDistance = "{9704DD1D-629D-45ea-AB62-D54657D47EC9}";
inline constexpr const char* kEquality = "{63B8D979-D152-438a-87B6-B48231AA2B6E}";
inline constexpr const char* kNotEqual = "{BA4B3571-18B4-41af-90BE-C43889CFB186}";
inline constexpr const char* kLowerThan = "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}";
inline constexpr const char* kLowerThanEqual = "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}";
inline constexpr const char* kGreaterThan = "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}";
inline constexpr const char* kGreaterThanEqual = "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}";
inline constexpr const char* kAnd = "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}";
inline constexpr const char* kOr = "{31547569-62DE-4f2d-817B-E272ACD7E188}";
inline constexpr const char* kX = "{665E9CCB-3130-40d1-A010-CF45501EF826}";
inline constexpr const char* kY = "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}";

// Operations folding N functions of one variable (distinct from the binary library functions).
inline constexpr const char* kSumOperation = "{B8280134-87FF-44ae-809E-1B645160B214}";
inline constexpr const char* kDifferenceOperation = "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}";
// Not interchangeable with kProduct: that id is for a function of two numbers, this one for an
// operation that holds functions and combines their results, as the histogram's output does with
// its factor and its bins.
inline constexpr const char* kProductOperation = "{3D5E106B-C306-476c-8817-24E755168A5C}";
inline constexpr const char* kDivisionOperation = "{41B8F3B2-540C-4c85-B874-FFA435C71129}";

} // namespace Zentu::Math::ClassIds
