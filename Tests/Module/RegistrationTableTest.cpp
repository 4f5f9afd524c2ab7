// The load-time table itself: its rows in order, their ids and flags, and each id tied to the
// class it creates.

#include "Zentu/Module/RegistrationTable.h"
#include "Module/ExpectedRegistrations.h"
#include "Zentu/Audio/DSP/FilterCascadeGainResponse.h"
#include "Zentu/Audio/DSP/FilterResponse.h"
#include "Zentu/Audio/DSP/TodBFunction.h"
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionProxy.h"
#include "Zentu/Math/FunctionsCombination.h"
#include "Zentu/Math/FunctionsComposition.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/FunctionsOperation.h"
#include "Zentu/Math/LUTFunction.h"
#include "Zentu/Math/SweptValues.h"
#include "Zentu/Runtime/ObjectsFactory.h"
#include "Zentu/Serialization/DataBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <tuple>
#include <utility>

namespace {

using namespace ExpectedRegistrations;
using namespace Zentu::Math;
using namespace Zentu::Audio::DSP::Algorithm;
using Zentu::Audio::Plugin::CMIDICCSetting;
using Zentu::Module::GetRegistrationTable;
using Zentu::Module::SRegistrationRow;
using Zentu::Runtime::CObjectsFactory;
using Zentu::Serialization::CDataBuffer;
namespace FL = Zentu::Math::FunctionsLibrary;

// The classes in table order, written out independently of the table.
// clang-format off
using TClasses = std::tuple<
    CConstantFunction,
    CNearestLUTFunction,
    CLinearLUTFunction,
    CSplineLUTFunction,
    CCircularLUTFunction,
    CDeprecatedCircularLUTFunction,
    TFunctionsOperation<&FL::Product>,
    CFunctionsComposition,
    TFunctionsOperation<&FL::Difference>,
    TFunctionsOperation<&FL::Sum>,
    CFilterCascadeGainResponse,
    CBiquadGain,
    CBiquadPhaseShift,
    CTodBFunction,
    CMIDICCSetting,
    CMonoQuadGain,
    CMonoQuadPhaseShift,
    CDataBuffer,
    TFunctionsOperation<&FL::Division>,
    TFunction<&FL::Identity>,
    TFunction<&FL::Negate>,
    TFunction<&FL::Square>,
    TFunction<&FL::SquareRoot>,
    TFunction<&FL::Exp>,
    TFunction<&FL::Log>,
    TFunction<&FL::NormExp>,
    TFunction<&FL::NormLog>,
    TFunction<&FL::NormExp1>,
    TFunction<&FL::NormLog1>,
    TFunction<&FL::NormExp2>,
    TFunction<&FL::NormLog2>,
    TFunction<&FL::NormExp3>,
    TFunction<&FL::NormLog3>,
    TFunction<&FL::TodB>,
    TFunction<&FL::FromdB>,
    TFunction<&FL::Not>,
    TFunction<&FL::Cos>,
    TFunction<&FL::Sin>,
    TFunction<&FL::Tan>,
    TFunction<&FL::Cosh>,
    TFunction<&FL::Sinh>,
    TFunction<&FL::Tanh>,
    TFunction<&FL::Floor>,
    TFunction<&FL::Ceil>,
    TFunction<&FL::Round>,
    TFunction<&FL::Abs>,
    CFunctionsCombination,
    CBinaryFunctionComposition,
    CConstant,
    CBinaryFunctionProxy,
    TBinaryFunction<&FL::Average>,
    TBinaryFunction<&FL::Max>,
    TBinaryFunction<&FL::Min>,
    TBinaryFunction<&FL::Sum>,
    TBinaryFunction<&FL::Difference>,
    TBinaryFunction<&FL::Product>,
    TBinaryFunction<&FL::Power>,
    TBinaryFunction<&FL::Division>,
    TBinaryFunction<&FL::Module>,
    TBinaryFunction<&FL::Distance>,
    TBinaryFunction<&FL::Equality>,
    TBinaryFunction<&FL::NotEqual>,
    TBinaryFunction<&FL::LowerThan>,
    TBinaryFunction<&FL::LowerThanEqual>,
    TBinaryFunction<&FL::GreaterThan>,
    TBinaryFunction<&FL::GreaterThanEqual>,
    TBinaryFunction<&FL::And>,
    TBinaryFunction<&FL::Or>,
    TBinaryFunction<&FL::X>,
    TBinaryFunction<&FL::Y>,
    CFunctionProxy,
    CBinaryFunctionsCombination,
    CConstantsCombination,
    CConstantBinaryFunction,
    CConstantComposition,
    CSweptValues,
    CSweptCurvesFunction>;
// clang-format on

TEST(RegistrationTable, RowsAreTheClassesAsThemselvesThenAsTheirInterfaceInOrder)
{
  int count = 0;
  const SRegistrationRow* rows = GetRegistrationTable(count);
  // Stops the test on a wrong count, since the walk below indexes the rows by position.
  ASSERT_EQ(count, kRegistrationCount);

  // Position in the table, moved on by one for a class registered as itself only and by two for a
  // class that also has an interface. With 75 classes of the second kind and 2 of the first, the
  // walk ends at 2 * 75 + 2 = 152.
  int next = 0;
  for (const SClass& expected : kClasses)
  {
    // Checked again before each read, so that an expected list longer than the table fails here
    // instead of reading past the last row.
    ASSERT_LT(next, count);
    EXPECT_STREQ(rows[next].classId(), expected.classId) << "row " << next;
    // A class registered as itself carries its own id in both columns. This row has to come before
    // the one for the interface.
    EXPECT_STREQ(rows[next].interfaceId(), expected.classId) << "row " << next;
    ++next;
    if (expected.interfaceId == nullptr)
      continue;
    ASSERT_LT(next, count);
    EXPECT_STREQ(rows[next].classId(), expected.classId) << "row " << next;
    EXPECT_STREQ(rows[next].interfaceId(), expected.interfaceId) << "row " << next;
    ++next;
  }
  // Rows left over at the end would mean the table holds something the expected list does not
  // know.
  EXPECT_EQ(next, count);
}

TEST(RegistrationTable, EveryExportedFlagIsSet)
{
  int count = 0;
  const SRegistrationRow* rows = GetRegistrationTable(count);
  // The row holds a pointer to the flag, so this reads the flag's value at the time of the test,
  // after the load-time registration has run.
  for (int i = 0; i < count; ++i)
    EXPECT_TRUE(*rows[i].registered) << rows[i].classId() << "-" << rows[i].interfaceId();
  // The flags speak for the table's own rows; the count would also show a registration made from
  // anywhere else.
  EXPECT_EQ(CObjectsFactory::GetInstance().GetCount(), kRegistrationCount);
}

// Checks one class against its expected row: first the id the type itself declares, then the
// object the registry makes from that id. A mismatch in the first check means that the type and
// the row do not belong together.
template <class T>
void ExpectCreatedAsItself(const SClass& expected)
{
  EXPECT_STREQ(Zentu::Runtime::TClassId<T>::Get(), expected.classId);
  // Create without an interface gives a pointer to the class itself, which is what makes the cast
  // from void* to T valid. The object is then deleted as its concrete type.
  std::unique_ptr<T> made(static_cast<T*>(CObjectsFactory::GetInstance().Create(expected.classId)));
  // A failed ASSERT returns from this helper only, so the classes after this one are still
  // checked.
  ASSERT_NE(made, nullptr) << expected.classId;
  // The object's own dynamic type: another class under this id would show here.
  if constexpr (std::is_polymorphic_v<T>)
  {
    // For a polymorphic type, typeid of the dereferenced pointer reads the type of the object
    // itself. For other types it would just name T and prove nothing, hence the condition around
    // it.
    EXPECT_TRUE(typeid(*made) == typeid(T)) << expected.classId << " made a " << typeid(*made).name();
  }
}

// Pairs the type at a position of TClasses with the row at the same position of kClasses: index
// 19, for example, pairs TFunction<&FL::Identity> with the twentieth row. Both lists must
// therefore keep the same order.
template <std::size_t... Index>
void ExpectAllCreatedAsThemselves(std::index_sequence<Index...>)
{
  (ExpectCreatedAsItself<std::tuple_element_t<Index, TClasses>>(kClasses[Index]), ...);
}

TEST(RegistrationTable, EachIdCreatesItsOwnClassAsItself)
{
  // Both lists must have the same length, or a class added to one of them would be left without a
  // partner. This stops the build instead of letting the test pass over it.
  static_assert(std::tuple_size_v<TClasses> == kClassCount);
  ExpectAllCreatedAsThemselves(std::make_index_sequence<kClassCount>());
}

} // namespace
