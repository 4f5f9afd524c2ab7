#pragma once

// TLUTFunction<T>: a lookup table published as a function of one variable: cloneable,
// creatable by class id and saved as the object "table" ("min", "max", "valuesCount",
// "values"). Instantiated over the nearest, linear and constrained-spline tables below.
// Single-threaded like every function object; Evaluate does not modify it.

#include "Zentu/Math/Function.h"
#include "Zentu/Math/LookupTable.h"
#include "Zentu/Math/LookupTableNames.h"
#include "Zentu/Math/LookupTableSerializer.h"

namespace Zentu {
namespace Math {

using CNearestLookupTable = Core::TLookupTable<float, Core::TNearestInterpolator<float, float>>;
using CLinearLookupTable = Core::TLookupTable<float, Core::TLinearInterpolator<float, float>>;
using CSplineLookupTable = Core::TLookupTable<float, Core::TConstrainedSplineInterpolator<float, float>>;

// Class id of the table function over T; defined with the registrations
// (LookupTableFunctions.cpp), so a program that makes a table function links them.
template <class T>
struct TLUTFunctionClassId;
template <>
struct TLUTFunctionClassId<CNearestLookupTable>
{
  static const char* Get();
};
template <>
struct TLUTFunctionClassId<CLinearLookupTable>
{
  static const char* Get();
};
template <>
struct TLUTFunctionClassId<CSplineLookupTable>
{
  static const char* Get();
};

template <class T>
class TLUTFunction : public virtual IFunction
{
public:
  using Table = T;

  static const char* StaticClassId() { return TLUTFunctionClassId<T>::Get(); }

  TLUTFunction() = default;
  TLUTFunction(const TLUTFunction& other) = default;
  TLUTFunction& operator=(const TLUTFunction& other) = default;
  ~TLUTFunction() override = default;

  float Evaluate(float x) const override { return m_table.Evaluate(x); }
  IFunction* Clone() const override { return new TLUTFunction(*this); }
  const char* GetTypeId() const override { return StaticClassId(); }

  bool Serialize(Serialization::IWriteDataStream& out) const override
  {
    const Serialization::TLookupTableSerializer<T> writer(&m_table);
    return out.WriteObject(TableKeys::kTable, writer);
  }

  // Fails, leaving the table as it was, when the saved table holds no values.
  bool DeSerialize(const Serialization::IReadDataStream& in) override
  {
    Serialization::TLookupTableDeSerializer<T> reader(&m_table);
    return in.ReadObject(TableKeys::kTable, reader);
  }

  T& GetTable() { return m_table; }
  const T& GetTable() const { return m_table; }

private:
  T m_table;
};

using CNearestLUTFunction = TLUTFunction<CNearestLookupTable>;
using CLinearLUTFunction = TLUTFunction<CLinearLookupTable>;
using CSplineLUTFunction = TLUTFunction<CSplineLookupTable>;

} // namespace Math
} // namespace Zentu
