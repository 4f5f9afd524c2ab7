/*
 * Checks that the objects factory can create each listed class from its class id, both as the
 * concrete type and through its interface, and that it refuses the other interfaces. One template
 * helper does the work, and the first test calls it once per class and interface pair. A class
 * added to that list needs its id and the single interface it is registered under.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Zentu/Math/ComposedFunctionClassIds.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Math/FunctionProxy.h"
#include "Zentu/Math/FunctionsCombination.h"
#include "Zentu/Math/FunctionsComposition.h"
#include "Zentu/Math/SweptValues.h"
#include "Zentu/Runtime/ObjectsFactory.h"

namespace Zentu::Math {
namespace {

// T is created by its class id as itself and as its interface I, and as nothing else.
template <class T, class I>
void ExpectRegistered(const char* classId)
{
  // Adds the class id to failure messages, since the calls share these lines.
  SCOPED_TRACE(classId);
  const Runtime::CObjectsFactory& registry = Runtime::CObjectsFactory::GetInstance();
  EXPECT_STREQ(Runtime::TClassId<T>::Get(), classId);

  // Without an interface id the result is cast with no run-time check, so this relies on the
  // factory returning the address of the T object itself.
  std::unique_ptr<T> asItself(static_cast<T*>(registry.Create(classId)));
  // A failed ASSERT leaves only this helper, so the remaining classes are still checked.
  ASSERT_NE(asItself, nullptr);
  EXPECT_STREQ(asItself->GetTypeId(), classId);

  std::unique_ptr<I> asInterface(Runtime::CreateObject<I>(classId));
  ASSERT_NE(asInterface, nullptr);
  EXPECT_STREQ(asInterface->GetTypeId(), classId);
  EXPECT_NE(dynamic_cast<T*>(asInterface.get()), nullptr);

  for (const char* other : {ClassIds::kIFunction, ClassIds::kIBinaryFunction, ClassIds::kIConstant})
  {
    if (!Runtime::SameId(other, Runtime::TClassId<I>::Get()))
    {
      EXPECT_EQ(registry.Create(classId, other), nullptr) << other;
    }
  }
}

TEST(ComposedFunctionsRegistration, EveryClassIsCreatedAsItselfAndAsItsInterface)
{
  ExpectRegistered<CConstant, IConstant>(ClassIds::kConstant);
  ExpectRegistered<CConstantBinaryFunction, IBinaryFunction>(ClassIds::kConstantBinaryFunction);
  ExpectRegistered<CConstantComposition, IConstant>(ClassIds::kConstantComposition);
  ExpectRegistered<CFunctionsComposition, IFunction>(ClassIds::kFunctionsComposition);
  ExpectRegistered<CBinaryFunctionComposition, IBinaryFunction>(ClassIds::kBinaryFunctionComposition);
  ExpectRegistered<CFunctionsCombination, IFunction>(ClassIds::kFunctionsCombination);
  ExpectRegistered<CBinaryFunctionsCombination, IBinaryFunction>(ClassIds::kBinaryFunctionsCombination);
  ExpectRegistered<CConstantsCombination, IConstant>(ClassIds::kConstantsCombination);
  ExpectRegistered<CFunctionProxy, IFunction>(ClassIds::kFunctionProxy);
  ExpectRegistered<CBinaryFunctionProxy, IBinaryFunction>(ClassIds::kBinaryFunctionProxy);
  ExpectRegistered<CSweptValues, IFunction>(ClassIds::kSweptValues);
  ExpectRegistered<CSweptCurvesFunction, IBinaryFunction>(ClassIds::kSweptCurvesFunction);
}

// Ids are compared byte for byte: another letter case names no class.
TEST(ComposedFunctionsRegistration, IdsAreCaseSensitive)
{
  // An unknown id also gives null, so these literals prove the rule only while they differ from
  // registered ids in nothing but letter case.
  EXPECT_EQ(Runtime::CreateObject<IFunction>("{709DCE8B-8C2B-44C4-AF00-EF02D7F53121}"), nullptr);
  EXPECT_EQ(Runtime::CreateObject<IConstant>("{8794acba-1cc8-4ab8-902f-3a2c352e66ce}"), nullptr);
}

} // namespace
} // namespace Zentu::Math
