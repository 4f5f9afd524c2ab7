/*
 * Checks proxies that forward evaluation to a replaceable target, for functions of one and of two
 * arguments. A target is either owned, and then deleted by the proxy, or borrowed; without one,
 * the proxy uses a shared library function. Instance counters show when owned targets die as they
 * are replaced, copied or lost in a failed read. The saved form contains the target, and what is
 * read back is owned by the proxy that read it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ComposedFunctionTestSupport.h"
#include "Zentu/Math/ComposedFunctionClassIds.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionProxy.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Runtime/ObjectsFactory.h"

namespace Zentu::Math {
namespace {

namespace FL = FunctionsLibrary;
using namespace ComposedTest;
using Serialization::CXmlDataObject;

TEST(FunctionProxy, NewProxiesForwardToTheNeutralDefaults)
{
  const CFunctionProxy proxy;
  EXPECT_EQ(proxy.Evaluate(-4.5f), -4.5f);
  EXPECT_EQ(&proxy.GetTarget(), FL::GetIdentityFunction());
  EXPECT_FALSE(proxy.OwnsTarget());

  const CBinaryFunctionProxy binary;
  // The default for two arguments is the average: (2 + 4) / 2 = 3. The minimum, maximum or either
  // argument alone would give another number.
  EXPECT_EQ(binary.Evaluate(2.0f, 4.0f), 3.0f);
  EXPECT_EQ(&binary.GetTarget(), FL::GetAverageFunction());

  std::unique_ptr<IFunction> created(Runtime::CreateObject<IFunction>(ClassIds::kFunctionProxy));
  std::unique_ptr<IBinaryFunction> createdBinary(
      Runtime::CreateObject<IBinaryFunction>(ClassIds::kBinaryFunctionProxy));
  ASSERT_NE(created, nullptr);
  ASSERT_NE(createdBinary, nullptr);
  EXPECT_EQ(created->Evaluate(1.5f), 1.5f);
  EXPECT_EQ(createdBinary->Evaluate(1.0f, 2.0f), 1.5f);
}

TEST(FunctionProxy, ReplacingTheTargetDeletesAnOwnedOneFirst)
{
  CFunctionProxy proxy;
  // With true the proxy becomes responsible for deletion, so no pointer is kept here. The offset 1
  // turns the argument 2 into 3.
  proxy.SetTarget(new CCountedFunction(1.0f), true);
  EXPECT_EQ(proxy.Evaluate(2.0f), 3.0f);
  // This object lives on the stack, so it must be passed with false; an owning proxy would try to
  // delete it. It is also destroyed before the proxy, which has let go of it by then.
  CCountedFunction borrowed(10.0f);
  proxy.SetTarget(&borrowed, false);
  // The single survivor is the borrowed object; the owned target was deleted during the
  // replacement.
  EXPECT_EQ(CCountedFunction::Alive(), 1);
  EXPECT_EQ(proxy.Evaluate(2.0f), 12.0f);
  proxy.SetTarget(nullptr, true); // back to the default, which is never owned
  EXPECT_EQ(&proxy.GetTarget(), FL::GetIdentityFunction());
  EXPECT_FALSE(proxy.OwnsTarget());

  CBinaryFunctionProxy binary;
  binary.SetTarget(new CCountedBinaryFunction(1.0f), true);
  EXPECT_EQ(binary.Evaluate(2.0f, 3.0f), 7.0f);
  // A shared library function is passed without ownership. Min(2, 3) = 2 shows that the call now
  // reaches the new target.
  binary.SetTarget(FL::GetMinFunction(), false);
  EXPECT_EQ(CCountedBinaryFunction::Alive(), 0);
  EXPECT_EQ(binary.Evaluate(2.0f, 3.0f), 2.0f);
}

TEST(FunctionProxy, CopyOwnsACloneThatOutlivesTheSource)
{
  auto source = std::make_unique<CFunctionProxy>();
  source->SetTarget(new CCountedFunction(5.0f), true);
  std::unique_ptr<IFunction> copy(source->Clone());
  source.reset();
  // One instance went with the source and the clone inside the copy remains, still giving 1 + 5 =
  // 6.
  EXPECT_EQ(CCountedFunction::Alive(), 1);
  EXPECT_EQ(copy->Evaluate(1.0f), 6.0f);
  copy.reset();
  EXPECT_EQ(CCountedFunction::Alive(), 0);

  const CBinaryFunctionProxy shared;
  const CBinaryFunctionProxy sharedCopy(shared); // the copy owns a clone of the singleton
  EXPECT_TRUE(sharedCopy.OwnsTarget());
  EXPECT_NE(&sharedCopy.GetTarget(), FL::GetAverageFunction());
  EXPECT_EQ(sharedCopy.Evaluate(2.0f, 4.0f), 3.0f);
}

TEST(FunctionProxy, DefaultTargetIsSavedAsItsClassAndReadBackOwned)
{
  const CFunctionProxy proxy;
  CXmlDataObject xml("root");
  ASSERT_TRUE(proxy.Serialize(xml));
  // The default target is written like any other, with its class id and not as null. That is why
  // reading it back creates a separate, owned identity instead of returning to the shared one.
  EXPECT_NE(ToText(xml).find(std::string("<value><isNull>0</isNull><type>") + ClassIds::kIdentity + "</type>"),
            std::string::npos)
      << ToText(xml);

  CFunctionProxy read;
  ASSERT_TRUE(read.DeSerialize(xml));
  EXPECT_TRUE(read.OwnsTarget());
  EXPECT_NE(&read.GetTarget(), FL::GetIdentityFunction());
  EXPECT_EQ(read.Evaluate(3.0f), 3.0f);
}

TEST(FunctionProxy, RoundTripsThroughXml)
{
  CFunctionProxy proxy;
  proxy.SetTarget(new CConstantFunction(2.5f), true);
  std::unique_ptr<IFunction> read = RoundTrip<IFunction>(proxy);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), ClassIds::kFunctionProxy);
  // The constant ignores its argument, so 2.5 can't come from a proxy that fell back to the
  // identity, which would return -7.
  EXPECT_EQ(read->Evaluate(-7.0f), 2.5f);

  CBinaryFunctionProxy binary;
  // A borrowed target is saved in full too. 2 to the power of 5 is 32, which also shows that the
  // order of the arguments is kept.
  binary.SetTarget(FL::GetPowerFunction(), false);
  std::unique_ptr<IBinaryFunction> readBinary = RoundTrip<IBinaryFunction>(binary);
  ASSERT_NE(readBinary, nullptr);
  EXPECT_STREQ(readBinary->GetTypeId(), ClassIds::kBinaryFunctionProxy);
  EXPECT_EQ(readBinary->Evaluate(2.0f, 5.0f), 32.0f);
}

TEST(FunctionProxy, UnreadableTargetReturnsToTheDefault)
{
  CXmlDataObject empty("root");
  CFunctionProxy proxy;
  // Starts with an owned target so that the failed read has something to delete; the old target
  // isn't kept.
  proxy.SetTarget(new CCountedFunction(), true);
  EXPECT_FALSE(proxy.DeSerialize(empty));
  EXPECT_EQ(CCountedFunction::Alive(), 0);
  EXPECT_EQ(&proxy.GetTarget(), FL::GetIdentityFunction());
  EXPECT_FALSE(proxy.OwnsTarget());

  CXmlDataObject nullTarget("root");
  // A saved null is a readable entry but no usable target, so the read reports false and the
  // average takes over.
  ASSERT_TRUE(SerializeTypedPointer(nullTarget, "value", nullptr));
  CBinaryFunctionProxy binary;
  binary.SetTarget(new CCountedBinaryFunction(), true);
  EXPECT_FALSE(binary.DeSerialize(nullTarget));
  EXPECT_EQ(CCountedBinaryFunction::Alive(), 0);
  EXPECT_EQ(binary.Evaluate(2.0f, 4.0f), 3.0f);

  CXmlDataObject wrongKind("root");
  // Sine takes one argument and can't become the target of a binary proxy, so the default stays in
  // place.
  ASSERT_TRUE(SerializeTypedPointer(wrongKind, "value", FL::GetSinFunction()));
  EXPECT_FALSE(binary.DeSerialize(wrongKind));
  EXPECT_EQ(&binary.GetTarget(), FL::GetAverageFunction());
}

} // namespace
} // namespace Zentu::Math
