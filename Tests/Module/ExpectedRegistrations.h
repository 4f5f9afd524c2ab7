/*
 * Lists 77 classes with the interface each is also registered under, and the total number of
 * registrations they add up to. A row with an interface stands for two registrations, a row with
 * null for one. The list is ordered, so the place of a row counts as much as its text, and a new
 * class belongs where its registration runs. The class count follows the table by itself, while
 * the registration total is a written number that has to change together with the rows.
 */
#pragma once

// The load-time registrations as they must be: class ids exactly as stored in saved data, each
// with the interface the class is also registered as (null: registered as itself only). In
// registration order.

namespace ExpectedRegistrations {

// Interface id shared by 47 of the 77 rows. The letter case is mixed, with the third group in
// lower case and the rest in upper case. It has to stay so, since a plain string comparison treats
// 421c and 421C as different ids.
inline constexpr const char* kFunction = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
// Used by 25 rows: 48, 50 to 70, 72, 74 and 77.
inline constexpr const char* kBinaryFunction = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
// Used by rows 49, 73 and 75. This is the id of the interface and differs from the class id in row
// 49, although the names are nearly the same.
inline constexpr const char* kConstant = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";

// A plain aggregate filled by position. Both members have the same type, so swapping the two ids
// in a row still compiles and shows up only when the table is compared.
struct SClass
{
  // Points to a string literal, which lives as long as the program and is not to be freed.
  // Comparing two such pointers with == compares addresses, so ids must be compared as text.
  const char* classId;
  // Null in rows 15 and 18 only. Test for null before comparing or printing it as text, because
  // the C string functions do not accept a null pointer.
  const char* interfaceId;
};

// The numbers in the row comments start at 1 while the array starts at 0, so row 76 is
// kClasses[75]. Inserting or removing a row in the middle shifts the ones after it, and their
// numbers need the same change. The order is not by kind: functions, binary functions and
// constants are mixed, so sorting or grouping the rows would break the list.
inline constexpr SClass kClasses[] = {
    {"{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}", kFunction},       // 1 CConstantFunction
    {"{231C870E-FE12-41c6-8C0D-922CA68AD4F4}", kFunction},       // 2 nearest LUT function
    {"{1AB22102-22F5-45b9-BDAF-54B85C61968F}", kFunction},       // 3 linear LUT function
    {"{CBE364D9-829B-4dd4-91B0-69DE39D28923}", kFunction},       // 4 spline LUT function
    {"{AAC13163-0B6E-4a60-A1BE-257878A0B336}", kFunction},       // 5 circular LUT function
    {"{C2D27847-1FD3-461e-9E92-922EAE3D07E2}", kFunction},       // 6 deprecated circular LUT function
    {"{3D5E106B-C306-476c-8817-24E755168A5C}", kFunction},       // 7 TFunctionsOperation<&Product>
    {"{C6B18AB7-10C4-46c3-975E-91255060ECA9}", kFunction},       // 8 CFunctionsComposition
    {"{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}", kFunction},       // 9 TFunctionsOperation<&Difference>
    {"{B8280134-87FF-44ae-809E-1B645160B214}", kFunction},       // 10 TFunctionsOperation<&Sum>
    {"{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}", kFunction},       // 11 CFilterCascadeGainResponse
    {"{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}", kFunction},       // 12 CBiquadGain
    {"{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}", kFunction},       // 13 CBiquadPhaseShift
    {"{999F366A-274C-4bd8-9E5A-B14A2865C500}", kFunction},       // 14 CTodBFunction
    {"{F6541269-6409-4db8-B203-22D1BA7AD106}", nullptr},         // 15 Audio::Plugin::CMIDICCSetting
    {"{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}", kFunction},       // 16 CMonoQuadGain
    {"{48B0C70A-D795-4688-B588-A030C7283963}", kFunction},       // 17 CMonoQuadPhaseShift
    {"{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}", nullptr},         // 18 Serialization::CDataBuffer
    {"{41B8F3B2-540C-4c85-B874-FFA435C71129}", kFunction},       // 19 TFunctionsOperation<&Division>
    {"{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}", kFunction},       // 20 TFunction<&Identity>
    {"{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}", kFunction},       // 21 TFunction<&Negate>
    {"{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", kFunction},       // 22 TFunction<&Square>
    {"{9BA5267D-D300-4315-8C25-BDF46423F139}", kFunction},       // 23 TFunction<&SquareRoot>
    {"{40211AEA-B310-4254-BE94-B7E5B99CE707}", kFunction},       // 24 TFunction<&Exp>
    {"{7367BBAB-A156-48b9-A512-4F1912C56839}", kFunction},       // 25 TFunction<&Log>
    {"{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}", kFunction},       // 26 TFunction<&NormExp>
    {"{94E073D9-BACD-49be-B08C-A70980F5E84E}", kFunction},       // 27 TFunction<&NormLog>
    {"{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}", kFunction},       // 28 TFunction<&NormExp1>
    {"{10DF14BD-357A-4458-905B-369AD2FD8B21}", kFunction},       // 29 TFunction<&NormLog1>
    {"{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}", kFunction},       // 30 TFunction<&NormExp2>
    {"{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}", kFunction},       // 31 TFunction<&NormLog2>
    {"{F9CA1474-22AE-400b-AFC8-D9A077738A81}", kFunction},       // 32 TFunction<&NormExp3>
    {"{7F4CF089-3DF2-40e4-83F3-736603B40160}", kFunction},       // 33 TFunction<&NormLog3>
    {"{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}", kFunction},       // 34 TFunction<&TodB>
    {"{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}", kFunction},       // 35 TFunction<&FromdB>
    {"{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}", kFunction},       // 36 TFunction<&Not>
    {"{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}", kFunction},       // 37 TFunction<&Cos>
    {"{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", kFunction},       // 38 TFunction<&Sin>
    {"{4E0F4888-B561-4e5a-9563-315B667D1E18}", kFunction},       // 39 TFunction<&Tan>
    {"{83C7C189-D7BB-4b92-899F-892D82545E44}", kFunction},       // 40 TFunction<&Cosh>
    {"{07429AE8-D018-4df8-B2F3-C9534773818F}", kFunction},       // 41 TFunction<&Sinh>
    {"{37350F24-0D6A-43ac-BAF2-EC78838DA237}", kFunction},       // 42 TFunction<&Tanh>
    {"{D40F8690-718C-4618-8C0F-0557C0DE4093}", kFunction},       // 43 TFunction<&Floor>
    {"{BC7532AE-67AC-4498-9173-B49FBADBBCD8}", kFunction},       // 44 TFunction<&Ceil>
    {"{D5FB4F0A-614D-422e-877F-87FB9894ADCB}", kFunction},       // 45 TFunction<&Round>
    {"{7D162F87-5903-4052-9DE6-1A40211A5812}", kFunction},       // 46 TFunction<&Abs>
    {"{FA439331-DF20-4e00-8922-1FEEE83F9B39}", kFunction},       // 47 CFunctionsCombination
    {"{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}", kBinaryFunction}, // 48 CBinaryFunctionComposition
    {"{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}", kConstant},       // 49 CConstant
    {"{3F409A8F-20F5-4531-80DA-99441215C125}", kBinaryFunction}, // 50 CBinaryFunctionProxy
    {"{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", kBinaryFunction}, // 51 TBinaryFunction<&Average>
    {"{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}", kBinaryFunction}, // 52 TBinaryFunction<&Max>
    {"{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}", kBinaryFunction}, // 53 TBinaryFunction<&Min>
    {"{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", kBinaryFunction}, // 54 TBinaryFunction<&Sum>
    {"{B32E9916-D75D-4a9f-B240-C07B49A87E16}", kBinaryFunction}, // 55 TBinaryFunction<&Difference>
    {"{6CD1764A-CCA1-4872-B522-E5D286388A08}", kBinaryFunction}, // 56 TBinaryFunction<&Product>
    {"{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", kBinaryFunction}, // 57 TBinaryFunction<&Power>
    {"{B5669294-5F80-4c67-B405-5D4B61363532}", kBinaryFunction}, // 58 TBinaryFunction<&Division>
    {"{5300A115-1DD0-4694-B21A-6D6E1232AF8A}", kBinaryFunction}, // 59 TBinaryFunction<&Module>
    {"{9704DD1D-629D-45ea-AB62-D54657D47EC9}", kBinaryFunction}, // 60 TBinaryFunction<&Distance>
    {"{63B8D979-D152-438a-87B6-B48231AA2B6E}", kBinaryFunction}, // 61 TBinaryFunction<&Equality>
    {"{BA4B3571-18B4-41af-90BE-C43889CFB186}", kBinaryFunction}, // 62 TBinaryFunction<&NotEqual>
    {"{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}", kBinaryFunction}, // 63 TBinaryFunction<&LowerThan>
    {"{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}", kBinaryFunction}, // 64 TBinaryFunction<&LowerThanEqual>
    {"{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}", kBinaryFunction}, // 65 TBinaryFunction<&GreaterThan>
    {"{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}", kBinaryFunction}, // 66 TBinaryFunction<&GreaterThanEqual>
    {"{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}", kBinaryFunction}, // 67 TBinaryFunction<&And>
    {"{31547569-62DE-4f2d-817B-E272ACD7E188}", kBinaryFunction}, // 68 TBinaryFunction<&Or>
    {"{665E9CCB-3130-40d1-A010-CF45501EF826}", kBinaryFunction}, // 69 TBinaryFunction<&X>
    {"{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}", kBinaryFunction}, // 70 TBinaryFunction<&Y>
    {"{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}", kFunction},       // 71 CFunctionProxy
    {"{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}", kBinaryFunction}, // 72 CBinaryFunctionsCombination
    {"{5145420A-1DCF-449e-8AC4-0006CF96D0F2}", kConstant},       // 73 CConstantsCombination
    {"{D21815E0-885C-4996-B493-90E08E953055}", kBinaryFunction}, // 74 CConstantBinaryFunction
    {"{83F37E7C-0ABF-4083-9F35-DD6310CC0951}", kConstant},       // 75 CConstantComposition
    {"{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}", kFunction},       // 76 CSweptValues
    {"{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}", kBinaryFunction}, // 77 CSweptCurvesFunction
};

// Worked out from the array at compile time, so it is 77 now and follows every added or removed
// row. The division works only on the array itself; on a pointer to its first element it would
// give a wrong count.
inline constexpr int kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
// Each class counts once for itself and once more if it has an interface: 77 + 75 = 152, as two
// rows have none. A new row with an interface raises this by 2, and one with null by 1. Nothing
// here ties the number to the table, so a forgotten change still compiles.
inline constexpr int kRegistrationCount = 152;

} // namespace ExpectedRegistrations
