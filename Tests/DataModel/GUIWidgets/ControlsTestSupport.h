/*
 * Lets a test build a parameter or a curve in one expression, with its info and value already set.
 * A plain callable is wrapped as a math function, and that function becomes the value of a curve.
 * The parameter takes its range, default and unit from the constructor's arguments.
 */
#pragma once

// Model objects for the viewer and widget tests: parameters with a given info, and curves over
// plain functions.

#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/Math/Function.h"

#include <functional>
#include <utility>

namespace ControlsTest {

using namespace Zentu;
using namespace Zentu::DataModel::Objects;

class CTestParam : public CCaptureParam
{
public:
  CTestParam(int type, float min, float max, float defaultValue = 0.0f, const char* unit = "")
  {
    // The info goes in before the value, so the default is set on a parameter that already has its
    // range.
    GetInfo().CopyFrom(CParamInfo("p", type, min, max, defaultValue, unit, ""));
    SetValue(defaultValue);
  }
};

// A curve over any callable; not saved.
class CTestFunction : public virtual Math::IFunction
{
public:
  explicit CTestFunction(std::function<float(float)> function) : m_function(std::move(function)) {}
  float Evaluate(float x) const override { return m_function(x); }
  // The clone copies the std::function, so whatever the callable captured by reference must
  // outlive the clones too.
  Math::IFunction* Clone() const override { return new CTestFunction(m_function); }
  char const* GetTypeId() const override { return "TestFunction"; }
  bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerialize(Serialization::IReadDataStream const&) override { return false; }

private:
  std::function<float(float)> m_function;
};

class CTestCurve : public CCaptureCurve
{
public:
  CTestCurve(IConstCurveInfo const& info, std::function<float(float)> function)
  {
    GetInfo() = info;
    SetValue(CTestFunction(std::move(function)));
  }
};

} // namespace ControlsTest
