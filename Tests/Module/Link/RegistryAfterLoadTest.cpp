// A program that names no function class: it only reads ids, as a program restoring saved data
// does. Every creatable type must still be registered once the program has loaded.

#include "Module/ExpectedRegistrations.h"
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/Math/Function.h"
#include "Zentu/Runtime/ObjectsFactory.h"
#include "Zentu/Serialization/DataBuffer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ExpectedRegistrations;
using Zentu::Runtime::CObjectsFactory;
using Zentu::Serialization::ITypeSerializable;

// The new object seen as its interface, owned through its serialization face.
std::unique_ptr<ITypeSerializable> CreateAs(const char* classId, const char* interfaceId)
{
  // Create returns an untyped pointer to the interface asked for, so it must be cast to that very
  // interface before the compiler may convert it to ITypeSerializable. Casting straight from void*
  // to ITypeSerializable would skip any pointer adjustment between the two.
  void* made = CObjectsFactory::GetInstance().Create(classId, interfaceId);
  if (made == nullptr)
    return nullptr;
  // This compares addresses, not text, so a caller has to pass the constants of
  // ExpectedRegistrations themselves. Another copy of the same characters would fall through to
  // the IConstant cast below.
  if (interfaceId == kFunction)
    return std::unique_ptr<ITypeSerializable>(static_cast<Zentu::Math::IFunction*>(made));
  if (interfaceId == kBinaryFunction)
    return std::unique_ptr<ITypeSerializable>(static_cast<Zentu::Math::IBinaryFunction*>(made));
  return std::unique_ptr<ITypeSerializable>(static_cast<Zentu::Math::IConstant*>(made));
}

TEST(RegistryAfterLoad, HoldsExactlyTheTablesRegistrations)
{
  EXPECT_EQ(CObjectsFactory::GetInstance().GetCount(), kRegistrationCount);
}

TEST(RegistryAfterLoad, CreatesEveryClassThroughItsInterface)
{
  int registeredTwice = 0;
  for (const SClass& row : kClasses)
  {
    if (row.interfaceId == nullptr)
      continue;
    // Counts the classes that have an interface besides themselves: 77 classes less the MIDI
    // setting and the data buffer gives 75. Without this count, a table that had lost its
    // interface ids would pass the loop unchecked.
    ++registeredTwice;
    const std::unique_ptr<ITypeSerializable> made = CreateAs(row.classId, row.interfaceId);
    ASSERT_NE(made, nullptr) << row.classId;
    // The id an object reports must be the one it was created from, or data saved under it would
    // come back as another class.
    EXPECT_STREQ(made->GetTypeId(), row.classId);
  }
  EXPECT_EQ(registeredTwice, 75);
}

TEST(RegistryAfterLoad, InterfacesOtherThanTheRegisteredOneGiveNull)
{
  CObjectsFactory& registry = CObjectsFactory::GetInstance();
  for (const SClass& row : kClasses)
  {
    for (const char* other : {kFunction, kBinaryFunction, kConstant})
    {
      // A class without an interface has null here, which equals none of the three constants, so
      // it is tried with all three; the other classes are tried with two.
      if (other == row.interfaceId)
        continue;
      EXPECT_EQ(registry.Create(row.classId, other), nullptr) << row.classId << " / " << other;
    }
  }
}

TEST(RegistryAfterLoad, SettingAndDataBufferAreRegisteredAsThemselvesOnly)
{
  CObjectsFactory& registry = CObjectsFactory::GetInstance();
  const char* midiSetting = "{F6541269-6409-4db8-B203-22D1BA7AD106}";
  const char* dataBuffer = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";

  std::unique_ptr<Zentu::Audio::Plugin::CMIDICCSetting> setting(
      static_cast<Zentu::Audio::Plugin::CMIDICCSetting*>(registry.Create(midiSetting)));
  EXPECT_NE(setting, nullptr);
  // Giving the class's own id as the interface asks for the same registration as leaving the
  // interface out, so both results are cast to the concrete class.
  std::unique_ptr<Zentu::Serialization::CDataBuffer> buffer(
      static_cast<Zentu::Serialization::CDataBuffer*>(registry.Create(dataBuffer, dataBuffer)));
  EXPECT_NE(buffer, nullptr);
}

TEST(RegistryAfterLoad, IdsMatchExactlyAndInterfacesAreNotClasses)
{
  CObjectsFactory& registry = CObjectsFactory::GetInstance();
  for (const char* interfaceId : {kFunction, kBinaryFunction, kConstant})
    EXPECT_EQ(registry.Create(interfaceId), nullptr) << interfaceId;

  // The identity function, its id with the case of one letter group changed, and the same id
  // asked as the binary interface.
  const char* identity = "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}";
  std::unique_ptr<Zentu::Math::IFunction> function(
      static_cast<Zentu::Math::IFunction*>(registry.Create(identity, kFunction)));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->Evaluate(0.375f), 0.375f);
  // Ids are compared letter for letter: 44F2 in place of 44f2 names no class, although both spell
  // the same GUID.
  EXPECT_EQ(registry.Create("{83A9F6B1-2360-44F2-9EA2-C0A75A47A554}", kFunction), nullptr);
  EXPECT_EQ(registry.Create(identity, kBinaryFunction), nullptr);
}

TEST(RegistryAfterLoad, SumOperationAndBinarySumAreDistinctClasses)
{
  const char* sumOperation = "{B8280134-87FF-44ae-809E-1B645160B214}";
  const char* binarySum = "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}";
  EXPECT_STRNE(sumOperation, binarySum);

  CObjectsFactory& registry = CObjectsFactory::GetInstance();
  std::unique_ptr<Zentu::Math::IFunction> operation(
      static_cast<Zentu::Math::IFunction*>(registry.Create(sumOperation, kFunction)));
  std::unique_ptr<Zentu::Math::IBinaryFunction> binary(
      static_cast<Zentu::Math::IBinaryFunction*>(registry.Create(binarySum, kBinaryFunction)));
  ASSERT_NE(operation, nullptr);
  ASSERT_NE(binary, nullptr);
  EXPECT_EQ(binary->Evaluate(1.5f, 2.0f), 3.5f);
  // The binary sum must not be had as an IFunction, since the caller would then cast the pointer
  // to a type the object does not have.
  EXPECT_EQ(registry.Create(binarySum, kFunction), nullptr);
}

} // namespace
