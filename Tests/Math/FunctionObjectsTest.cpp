/*
 * Checks single function objects, their creation by class id and the choice of response curves.
 * Library getters hand out shared instances, so pointer equality tells a shared object from a
 * clone, and just the clones and created objects are deleted here. The registry tests run a list
 * of class ids through the factory, once with the matching interface and once with the other one.
 * The curve tests look up a curve and its inverse by code, then check identity, round trip and
 * known values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "FunctionTestSupport.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/FunctionsOperation.h"
#include "Zentu/Math/ResponseCurves.h"
#include "Zentu/Runtime/ObjectsFactory.h"

namespace Zentu::Math {
namespace {

namespace FL = FunctionsLibrary;
using FunctionTest::UlpDistance;
using Runtime::CObjectsFactory;
using Runtime::CreateObject;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ConstantFunction, IgnoresItsArgument)
{
  const CConstantFunction f(2.5f);
  // A large negative number and NaN would disturb the result if the argument entered the
  // calculation at all.
  for (float x : {0.0f, -1e30f, kNaN})
    EXPECT_EQ(f.Evaluate(x), 2.5f);
  EXPECT_EQ(CConstantFunction().Evaluate(1.0f), 0.0f);
}

TEST(ConstantFunction, CloneCopiesTheValueAndIsIndependent)
{
  CConstantFunction f(1.5f);
  std::unique_ptr<IFunction> clone(f.Clone());
  // Changing the source after cloning shows that the clone holds its own 1.5.
  f.SetValue(3.0f);
  EXPECT_EQ(clone->Evaluate(0.0f), 1.5f);
  EXPECT_STREQ(clone->GetTypeId(), ClassIds::kConstantFunction);
  EXPECT_NE(dynamic_cast<CConstantFunction*>(clone.get()), nullptr);
}

TEST(FunctionAdapters, CloneIsAnotherObjectOfTheSameClass)
{
  const IFunction* sin = FL::GetSinFunction();
  // Two calls return the same address, so the getter hands out one shared object that callers must
  // not delete.
  EXPECT_EQ(sin, FL::GetSinFunction());
  IFunction* clone = sin->Clone();
  EXPECT_NE(clone, sin);
  EXPECT_STREQ(clone->GetTypeId(), ClassIds::kSin);
  // The clone belongs to the caller. The shared instance is evaluated afterwards to show that
  // deleting the clone did not affect it.
  delete clone;
  EXPECT_EQ(sin->Evaluate(0.5f), FL::Sin(0.5f));

  const IBinaryFunction* sum = FL::GetSumFunction();
  std::unique_ptr<IBinaryFunction> sumClone(sum->Clone());
  EXPECT_NE(sumClone.get(), sum);
  EXPECT_STREQ(sumClone->GetTypeId(), ClassIds::kSum);
  EXPECT_EQ(sumClone->Evaluate(2.0f, 3.0f), 5.0f);
}

TEST(FunctionAdapters, SharedInstancesEvaluateTheirFunction)
{
  EXPECT_EQ(FL::GetIdentityFunction()->Evaluate(0.75f), 0.75f);
  EXPECT_EQ(FL::GetAverageFunction()->Evaluate(1.0f, 2.0f), 1.5f);
  // A half is rounded away from zero: -2.5 becomes -3, where rounding half to even would give -2.
  EXPECT_EQ(FL::GetRoundFunction()->Evaluate(-2.5f), -3.0f);
  // Unequal arguments are needed to tell which one is returned; here it is the second.
  EXPECT_EQ(FL::GetYFunction()->Evaluate(2.0f, 3.0f), 3.0f);
  EXPECT_STREQ(FL::GetIdentityFunction()->GetTypeId(), ClassIds::kIdentity);
  EXPECT_STREQ(FL::GetAverageFunction()->GetTypeId(), ClassIds::kAverage);
}

// Every creatable class of the library, the constant function and the operations, with the
// interface it is created through.
struct Creatable
{
  const char* classId;
  // Selects the interface for creation: true for IBinaryFunction, false for IFunction. The other
  // interface is then expected to be refused.
  bool binary;
};

std::vector<Creatable> AllCreatables()
{
  std::vector<Creatable> all;
  all.push_back({ClassIds::kConstantFunction, false});
  for (const char* id : FunctionTest::UnaryLibraryClassIds())
    all.push_back({id, false});
  // The operations combine several functions but are evaluated with one argument, so they are
  // listed as not binary.
  for (const char* id : {ClassIds::kSumOperation, ClassIds::kDifferenceOperation, ClassIds::kProductOperation,
                         ClassIds::kDivisionOperation})
    all.push_back({id, false});
  for (const char* id : FunctionTest::BinaryLibraryClassIds())
    all.push_back({id, true});
  return all;
}

TEST(FunctionRegistry, CreatesEveryClassByIdAsItselfAndThroughItsInterface)
{
  const std::vector<Creatable> all = AllCreatables();
  // One constant function and four operations leave 47 ids for the two library lists. Adding a
  // class to either list means raising this total, which guards against entries being dropped
  // unnoticed.
  ASSERT_EQ(all.size(), 52u);
  CObjectsFactory& registry = CObjectsFactory::GetInstance();
  for (const Creatable& c : all)
  {
    // Adds the class id to failure messages, since the same checks run for every entry of the
    // list.
    SCOPED_TRACE(c.classId);
    if (c.binary)
    {
      std::unique_ptr<IBinaryFunction> f(CreateObject<IBinaryFunction>(c.classId));
      ASSERT_NE(f, nullptr);
      EXPECT_STREQ(f->GetTypeId(), c.classId);
      // Asking for the wrong interface yields null, so there is no object to release in this
      // check.
      EXPECT_EQ(CreateObject<IFunction>(c.classId), nullptr);
    }
    else
    {
      std::unique_ptr<IFunction> f(CreateObject<IFunction>(c.classId));
      ASSERT_NE(f, nullptr);
      EXPECT_STREQ(f->GetTypeId(), c.classId);
      EXPECT_EQ(CreateObject<IBinaryFunction>(c.classId), nullptr);
    }
  }
  // As itself: the concrete class, checked for the constant function.
  void* itself = registry.Create(ClassIds::kConstantFunction);
  // Create without an interface id returns an untyped pointer to the concrete class. The cast from
  // void* adjusts nothing, so it is valid for exactly that class and not for one of its
  // interfaces.
  ASSERT_NE(itself, nullptr);
  std::unique_ptr<CConstantFunction> constant(static_cast<CConstantFunction*>(itself));
  EXPECT_EQ(constant->GetValue(), 0.0f);
}

TEST(FunctionRegistry, RefusesInterfacesWrongInterfacesAndOtherLetterCase)
{
  CObjectsFactory& registry = CObjectsFactory::GetInstance();
  // An interface id names nothing that can be instantiated, even when the same id is requested as
  // the interface.
  EXPECT_EQ(registry.Create(ClassIds::kIFunction, ClassIds::kIFunction), nullptr);
  EXPECT_EQ(CreateObject<IFunction>(ClassIds::kSum), nullptr); // a binary function
  std::string lower(ClassIds::kIdentity);
  // The conversion to unsigned char is required because tolower has undefined behavior for
  // negative values other than EOF, and char may be signed.
  for (char& ch : lower)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(CreateObject<IFunction>(lower.c_str()), nullptr);
  EXPECT_EQ(CreateObject<IFunction>("{00000000-0000-0000-0000-000000000000}"), nullptr);
}

TEST(FunctionRegistry, OperationCreatedByIdHasNoSlotsAndOwnsNothing)
{
  std::unique_ptr<IFunction> f(CreateObject<IFunction>(ClassIds::kProductOperation));
  // The function is a template argument, so each operation is a class of its own and the cast
  // succeeds for Product alone.
  auto* product = dynamic_cast<TFunctionsOperation<&FL::Product>*>(f.get());
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->GetCount(), 0);
  EXPECT_FALSE(product->IsOwning());
  // Without slots the result is 0, also for a product, where mathematics would suggest 1.
  EXPECT_EQ(product->Evaluate(3.0f), 0.0f);
}

// Response curves -----------------------------------------------------------------------------

struct CurveCase
{
  // The number passed to GetResponseCurveFunctions; it is also printed when a check fails.
  int code;
  // Both pointers refer to shared library instances and are not owned by the table.
  const IFunction* curve;
  const IFunction* inverse;
};

TEST(ResponseCurves, EachCodeGivesItsSharedPair)
{
  // The table is symmetric around 6: code 12 - c has the two functions of code c swapped. Code 4,
  // for example, gives square root with square as its inverse, and code 8 gives the reverse.
  const CurveCase cases[] = {
      {0, FL::GetNormLog3Function(), FL::GetNormExp3Function()},
      {1, FL::GetNormLog2Function(), FL::GetNormExp2Function()},
      {2, FL::GetNormLog1Function(), FL::GetNormExp1Function()},
      {4, FL::GetSquareRootFunction(), FL::GetSquareFunction()},
      {5, FL::GetNormLogFunction(), FL::GetNormExpFunction()},
      {7, FL::GetNormExpFunction(), FL::GetNormLogFunction()},
      {8, FL::GetSquareFunction(), FL::GetSquareRootFunction()},
      {10, FL::GetNormExp1Function(), FL::GetNormLog1Function()},
      {11, FL::GetNormExp2Function(), FL::GetNormLog2Function()},
      {12, FL::GetNormExp3Function(), FL::GetNormLog3Function()},
  };
  for (const CurveCase& c : cases)
  {
    // Starting from null exposes a lookup that leaves an output unset.
    const IFunction* curve = nullptr;
    const IFunction* inverse = nullptr;
    GetResponseCurveFunctions(c.code, curve, inverse);
    EXPECT_EQ(curve, c.curve) << c.code;
    EXPECT_EQ(inverse, c.inverse) << c.code;
  }
  // 3, 6 and 9 are gaps inside the range of codes, while 13, 100 and -1 lie outside it. Either
  // kind gets the identity for both outputs.
  for (int code : {3, 6, 9, 13, 100, -1})
  {
    const IFunction* curve = nullptr;
    const IFunction* inverse = nullptr;
    GetResponseCurveFunctions(code, curve, inverse);
    EXPECT_EQ(curve, FL::GetIdentityFunction()) << code;
    EXPECT_EQ(inverse, FL::GetIdentityFunction()) << code;
  }
}

TEST(ResponseCurves, InverseUndoesCurveAndEndsAreFixed)
{
  // The loop also passes through the gaps 3, 6 and 9, where the identity fulfills the same
  // conditions.
  for (int code = 0; code <= 12; ++code)
  {
    const IFunction* curve = nullptr;
    const IFunction* inverse = nullptr;
    GetResponseCurveFunctions(code, curve, inverse);
    SCOPED_TRACE(code);
    EXPECT_EQ(curve->Evaluate(0.0f), 0.0f);
    // ln c is rounded to single precision in the exponential curves: up to two units off at 1.
    EXPECT_LE(UlpDistance(curve->Evaluate(1.0f), 1.0f), 2);
    // Two rounded evaluations follow each other, so the result is allowed to be up to four
    // representable floats away from x.
    for (float x : {0.25f, 0.5f, 0.75f})
      EXPECT_LE(UlpDistance(inverse->Evaluate(curve->Evaluate(x)), x), 4) << x;
  }
}

TEST(ResponseCurves, StrongestCurvesAtTheMiddle)
{
  const IFunction* curve = nullptr;
  const IFunction* inverse = nullptr;
  GetResponseCurveFunctions(DataModel::Objects::kCurveLog3, curve, inverse);
  EXPECT_EQ(curve->Evaluate(0.5f), FL::NormLog3(0.5f));
  // The tolerance is half a unit of the last digit given: 0.0005 for 0.900 here, and 0.00005 for
  // 0.0306 below.
  EXPECT_NEAR(curve->Evaluate(0.5f), 0.900, 0.0005);
  GetResponseCurveFunctions(DataModel::Objects::kCurveExp3, curve, inverse);
  EXPECT_NEAR(curve->Evaluate(0.5f), 0.0306, 0.00005);

  const IFunction* logCurve = nullptr;
  const IFunction* expInverse = nullptr;
  // The two calls store into crossed variables: the log curve from the first is compared with the
  // inverse from the second. They must be the same shared object, not merely equal in value.
  GetResponseCurveFunctions(DataModel::Objects::kCurveLog, logCurve, inverse);
  GetResponseCurveFunctions(DataModel::Objects::kCurveExp, curve, expInverse);
  EXPECT_EQ(logCurve, expInverse);
}

} // namespace
} // namespace Zentu::Math
