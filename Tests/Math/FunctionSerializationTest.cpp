/*
 * Saves function objects as XML and reads them back through the type id stored with them.
 * SaveMember writes an object as a polymorphic member and LoadMember creates it again behind a
 * requested interface, so most tests compare class, values or text across that pair. Operations
 * add nested members and empty slots. Damaged input is produced by editing the text or by reading
 * an element without entries, and the operation must end up empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "FunctionTestSupport.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/FunctionsOperation.h"
#include "Zentu/Runtime/ObjectsFactory.h"
#include "Zentu/Serialization/TypeSerializer.h"
#include "Zentu/Serialization/XmlDataObject.h"

namespace Zentu::Math {
namespace {

namespace FL = FunctionsLibrary;
using Serialization::CXmlDataObject;

// Returns the document as text. SaveToBuffer hands over an array that is released here with
// delete[]. Failures are reported with EXPECT because the ASSERT macros return without a value and
// don't compile in a function that returns one.
std::string ToText(const CXmlDataObject& xml)
{
  char* text = nullptr;
  EXPECT_TRUE(xml.SaveToBuffer(text));
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// Writes object as the polymorphic member "f" of a fresh document and returns the document text.
std::string SaveMember(const Serialization::ITypeSerializable* object)
{
  // The element name given here doesn't have to carry information about the object; the class id
  // is stored inside the member "f".
  CXmlDataObject xml("root");
  EXPECT_TRUE(Serialization::SerializeTypedPointer(xml, "f", object));
  return ToText(xml);
}

// Reads the member "f" back from document text, as interface T.
template <class T>
std::unique_ptr<T> LoadMember(const std::string& text, bool expectSuccess = true)
{
  CXmlDataObject xml("root");
  EXPECT_TRUE(xml.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  // Starts as null so that a failed read can be told from a successful one by the returned pointer
  // as well.
  T* object = nullptr;
  // The outcome is compared with expectSuccess, so a read that works when it should fail is
  // reported too. The document text is added to the message.
  EXPECT_EQ(Serialization::DeSerializeTypedPointer(xml, "f", object), expectSuccess) << text;
  // The caller becomes the owner; after a failed read this may hold null.
  return std::unique_ptr<T>(object);
}

TEST(FunctionSerialization, ConstantFunctionRoundTrip)
{
  const CConstantFunction original(0.25f);
  std::unique_ptr<IFunction> read = LoadMember<IFunction>(SaveMember(&original));
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), ClassIds::kConstantFunction);
  // The interface offers no access to the stored value, so the test goes through the concrete
  // class.
  auto* constant = dynamic_cast<CConstantFunction*>(read.get());
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->GetValue(), 0.25f);
}

TEST(FunctionSerialization, ConstantFunctionWithoutValueKeepsItsValue)
{
  CXmlDataObject empty("root");
  CConstantFunction f(0.5f);
  // An absent entry is reported as false, but 0.5 is kept. Operations behave differently and are
  // emptied by a failed read.
  EXPECT_FALSE(f.DeSerialize(empty));
  EXPECT_EQ(f.GetValue(), 0.5f);
}

TEST(FunctionSerialization, AdapterIsItsTypeWithEmptyContent)
{
  const std::string text = SaveMember(FL::GetSinFunction());
  EXPECT_NE(text.find(ClassIds::kSin), std::string::npos);
  // An adapter has no state to save. Its class id alone is enough to recreate the function.
  EXPECT_NE(text.find("<content />"), std::string::npos) << text;
  std::unique_ptr<IFunction> read = LoadMember<IFunction>(text);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), FL::GetSinFunction()->GetTypeId());
  EXPECT_EQ(read->Evaluate(0.5f), FL::Sin(0.5f));

  std::unique_ptr<IBinaryFunction> power = LoadMember<IBinaryFunction>(SaveMember(FL::GetPowerFunction()));
  ASSERT_NE(power, nullptr);
  // 2 to the power of 10 is exactly representable, so no tolerance is needed.
  EXPECT_EQ(power->Evaluate(2.0f, 10.0f), 1024.0f);
}

// NaN is unequal to itself, so a plain comparison would reject two functions that agree on an
// undefined result. Infinities of the same sign already compare equal.
bool SameValue(float a, float b)
{
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Every library function object survives its saved form: same class, same values.
TEST(FunctionSerialization, EveryLibraryFunctionRoundTrips)
{
  for (const char* id : FunctionTest::UnaryLibraryClassIds())
  {
    SCOPED_TRACE(id);
    // Creates the original by id as well, so that one loop can cover the whole list without
    // knowing the classes.
    std::unique_ptr<IFunction> original(Runtime::CreateObject<IFunction>(id));
    ASSERT_NE(original, nullptr);
    std::unique_ptr<IFunction> read = LoadMember<IFunction>(SaveMember(original.get()));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetTypeId(), id);
    for (float x : {-1.5f, 0.0f, 0.3f, 2.0f})
      EXPECT_TRUE(SameValue(read->Evaluate(x), original->Evaluate(x))) << x;
  }
  for (const char* id : FunctionTest::BinaryLibraryClassIds())
  {
    SCOPED_TRACE(id);
    std::unique_ptr<IBinaryFunction> original(Runtime::CreateObject<IBinaryFunction>(id));
    ASSERT_NE(original, nullptr);
    std::unique_ptr<IBinaryFunction> read = LoadMember<IBinaryFunction>(SaveMember(original.get()));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetTypeId(), id);
    for (float x : {-1.5f, 0.0f, 2.0f})
      for (float y : {0.0f, 0.5f, 3.0f})
        EXPECT_TRUE(SameValue(read->Evaluate(x, y), original->Evaluate(x, y))) << x << ", " << y;
  }
}

TEST(FunctionSerialization, BinaryFunctionIsNotReadAsFunctionOfOneVariable)
{
  // The document is intact, but Sum doesn't implement the requested interface. The read has to
  // fail and must not return an object of the wrong kind.
  std::unique_ptr<IFunction> read = LoadMember<IFunction>(SaveMember(FL::GetSumFunction()), false);
  EXPECT_EQ(read, nullptr);
}

// Members: a constant, a library function, a null slot and a nested operation.
template <class Op>
std::unique_ptr<Op> MakeMixedOperation()
{
  // The operation owns its slots, so the members passed in are new objects or clones, never shared
  // instances. Slot 2 is left unset to cover null.
  auto op = std::make_unique<Op>(4, true);
  op->SetFunction(0, new CConstantFunction(3.0f));
  op->SetFunction(1, FL::GetSinFunction()->Clone());
  // This inner sum evaluates to x + 2. It belongs to the outer operation once it is placed in slot
  // 3.
  auto* nested = new TFunctionsOperation<&FL::Sum>(2, true);
  nested->SetFunction(0, FL::GetIdentityFunction()->Clone());
  nested->SetFunction(1, new CConstantFunction(2.0f));
  op->SetFunction(3, nested);
  return op;
}

// Sends a mixed operation through text and back, then compares class, ownership, slots, values and
// the text saved again. Op is the expected concrete class; the object itself is read as IFunction,
// so the choice of class comes from the document.
template <class Op>
void ExpectRoundTrip(const char* classId)
{
  SCOPED_TRACE(classId);
  std::unique_ptr<Op> original = MakeMixedOperation<Op>();
  const std::string text = SaveMember(original.get());
  std::unique_ptr<IFunction> read = LoadMember<IFunction>(text);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), classId);
  auto* op = dynamic_cast<Op*>(read.get());
  ASSERT_NE(op, nullptr);
  // The members were created during the read, so the operation has to own them or nobody would
  // delete them.
  EXPECT_TRUE(op->IsOwning());
  ASSERT_EQ(op->GetCount(), 4);
  // The empty slot keeps its position and isn't closed up. Otherwise the nested sum would move
  // from index 3 to 2.
  EXPECT_EQ(op->GetFunction(2), nullptr);
  // EXPECT_EQ would fail on NaN, so the sample points and members must avoid it for all four
  // operations, division included.
  for (float x : {-1.0f, 0.0f, 0.5f, 2.0f})
    EXPECT_EQ(op->Evaluate(x), original->Evaluate(x)) << x;
  EXPECT_EQ(SaveMember(op), text); // saving again gives the same text
}

TEST(FunctionSerialization, OperationsRoundTripThroughXml)
{
  ExpectRoundTrip<TFunctionsOperation<&FL::Sum>>(ClassIds::kSumOperation);
  ExpectRoundTrip<TFunctionsOperation<&FL::Difference>>(ClassIds::kDifferenceOperation);
  ExpectRoundTrip<TFunctionsOperation<&FL::Product>>(ClassIds::kProductOperation);
  ExpectRoundTrip<TFunctionsOperation<&FL::Division>>(ClassIds::kDivisionOperation);
}

TEST(FunctionSerialization, OperationSavedForm)
{
  // Built without ownership because the shared identity is placed in it directly.
  TFunctionsOperation<&FL::Product> product(2, false);
  product.SetFunction(1, FL::GetIdentityFunction());
  CXmlDataObject xml("root");
  ASSERT_TRUE(product.Serialize(xml));
  // Pins the exact layout: the number of slots comes first, then one numbered item per slot. A
  // null slot has just its flag, while a filled one adds class id and content. Ownership isn't
  // written.
  EXPECT_EQ(ToText(xml), std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?><root><functions>"
                                     "<itemCount>2</itemCount><item0><isNull>1</isNull></item0>"
                                     "<item1><isNull>0</isNull><type>") +
                             ClassIds::kIdentity + "</type><content /></item1></functions></root>");
}

TEST(FunctionSerialization, UnknownMemberFailsTheReadAndLeavesTheOperationEmpty)
{
  std::unique_ptr<TFunctionsOperation<& FL::Sum>> original = MakeMixedOperation<TFunctionsOperation<&FL::Sum>>();
  CXmlDataObject xml("root");
  ASSERT_TRUE(original->Serialize(xml));
  std::string text = ToText(xml);
  const std::string sinId = ClassIds::kSin;
  // Swaps the class id of the sine member for one that can't be created, leaving the rest of the
  // document well formed. If the id were not in the text, replace would throw std::out_of_range.
  text.replace(text.find(sinId), sinId.size(), "{00000000-0000-0000-0000-000000000000}");

  CXmlDataObject damaged("root");
  ASSERT_TRUE(damaged.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  // Begins with one usable slot, which makes it visible that the old content is dropped as well.
  TFunctionsOperation<&FL::Sum> read(1, false);
  read.SetFunction(0, FL::GetIdentityFunction());
  EXPECT_FALSE(read.DeSerialize(damaged));
  // One bad member empties the whole operation, although the constant before it was readable. An
  // empty sum evaluates to 0, whereas the old identity slot would give 1.
  EXPECT_EQ(read.GetCount(), 0);
  EXPECT_EQ(read.Evaluate(1.0f), 0.0f);
}

TEST(FunctionSerialization, OperationWithoutFunctionsEntryReadsAsEmptyFailure)
{
  CXmlDataObject empty("root");
  // Begins as an owning operation with a member, so the failed read has content to clear. The
  // ownership setting stays true afterwards.
  TFunctionsOperation<&FL::Division> read(2, true);
  read.SetFunction(0, new CConstantFunction(1.0f));
  EXPECT_FALSE(read.DeSerialize(empty));
  EXPECT_EQ(read.GetCount(), 0);
  EXPECT_TRUE(read.IsOwning());
}

} // namespace
} // namespace Zentu::Math
