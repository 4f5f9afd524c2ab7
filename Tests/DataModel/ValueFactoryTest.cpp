// Value factories: holders that hand out independent copies of a text, curve or surface, and
// capture objects built on them as the plug-in core publishes its outputs, seen by timer proxies.

#include "CaptureTestSupport.h"

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/CaptureObjectFactory.h"
#include "Zentu/DataModel/CaptureObjectTimerProxy.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/StringInfo.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"
#include "Zentu/DataModel/SnapshotEventProvider.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/Constants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace Zentu;
using namespace Zentu::DataModel;
using namespace Zentu::DataModel::Objects;
using CaptureTest::CCaptureEventLog;
using CaptureTest::CManualTimerProvider;
using Strings = std::vector<std::string>;

namespace {

// Each kind makes a value that stands for a number k and reads k back from a value.
struct TextKind
{
  using T = char const*;
  using Info = IConstStringInfo;
  using CInfo = CStringInfo;
  using Value = std::string;
  static Value Make(int k) { return std::to_string(k); }
  static T Pass(Value const& value) { return value.c_str(); }
  static int Read(char const* text) { return text == nullptr ? -1 : std::stoi(text); }
};

struct CurveKind
{
  using T = Math::IFunction const&;
  using Info = IConstCurveInfo;
  using CInfo = CCurveInfo;
  using Value = Math::CConstantFunction;
  static Value Make(int k) { return Value(static_cast<float>(k)); }
  static T Pass(Value const& value) { return value; }
  static int Read(Math::IFunction const& function) { return static_cast<int>(function.Evaluate(0.25f)); }
};

struct SurfaceKind
{
  using T = Math::IBinaryFunction const&;
  using Info = IConstSurfaceInfo;
  using CInfo = CSurfaceInfo;
  using Value = Math::CConstantBinaryFunction;
  static Value Make(int k) { return Value(static_cast<float>(k)); }
  static T Pass(Value const& value) { return value; }
  static int Read(Math::IBinaryFunction const& function) { return static_cast<int>(function.Evaluate(0.25f, 0.75f)); }
};

// The caller's ownership of a copy: delete[] for a text, delete for a function.
template <class C>
using TOwnedCopy = std::conditional_t<std::is_same<C, char>::value, std::unique_ptr<char[]>, std::unique_ptr<C>>;

template <class Kind>
int ReadCopy(TOwnedCopy<typename Core::TIConstValueFactory<typename Kind::T>::CopyType> const& copy)
{
  if constexpr (std::is_same<typename Kind::T, char const*>::value)
    return Kind::Read(copy.get());
  else
    return Kind::Read(*copy);
}

// Counts the notifications of one provider while it lives.
class CCounter : public Core::ICommand
{
public:
  explicit CCounter(Core::IEventProvider& provider) : m_provider(provider) { m_provider.AddListener(this); }
  ~CCounter() override { m_provider.RemoveListener(this); }
  CCounter(CCounter const&) = delete;
  CCounter& operator=(CCounter const&) = delete;
  void Execute() override { ++count; }

  std::atomic<int> count{0};

private:
  Core::IEventProvider& m_provider;
};

// An output capture object like the plug-in core's: the value lives in a value factory, and
// CreateValue and SetValue run under the object's lock; its events may fire on a writing thread
// while a reader attaches and detaches listeners.
template <class Kind>
class TLockedOutput : public virtual TICaptureObjectFactory<typename Kind::T, typename Kind::Info>
{
public:
  using T = typename Kind::T;
  using CopyType = typename Core::TIConstValueFactory<T>::CopyType;

  Core::IEventProvider& GetValueChangedEvents() override { return m_value.GetValueChangedEvents(); }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured.load(); }
  typename Kind::Info const& GetInfo() const override { return m_info; }
  typename Kind::Info& GetInfo() override { return m_info; }

  CopyType* CreateValue() const override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_value.CreateValue();
  }
  void SetValue(T value) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_value.SetValue(value);
  }
  void Capture() override
  {
    if (!m_captured.exchange(true))
      m_captureEvents.Notify();
  }
  void Release() override
  {
    if (m_captured.exchange(false))
      m_releaseEvents.Notify();
  }

private:
  mutable std::mutex m_lock;
  Core::TValueFactory<T, CSnapshotEventProvider> m_value;
  typename Kind::CInfo m_info;
  std::atomic<bool> m_captured{false};
  CSnapshotEventProvider m_captureEvents;
  CSnapshotEventProvider m_releaseEvents;
};

template <class Kind>
struct ValueFactoryTest : ::testing::Test
{
  using T = typename Kind::T;
  using Owned = TOwnedCopy<typename Core::TIConstValueFactory<T>::CopyType>;

  // Through the interface, as the owner of a holder uses it.
  static Owned Copy(Core::TIConstValueFactory<T> const& factory) { return Owned(factory.CreateValue()); }
  static void Set(Core::TIValueFactory<T>& factory, int k) { factory.SetValue(Kind::Pass(Kind::Make(k))); }
};

using Kinds = ::testing::Types<TextKind, CurveKind, SurfaceKind>;
TYPED_TEST_SUITE(ValueFactoryTest, Kinds);

} // namespace

TYPED_TEST(ValueFactoryTest, CopiesOutliveLaterValuesAndTheHolder)
{
  using Fixture = ValueFactoryTest<TypeParam>;
  typename Fixture::Owned first;
  typename Fixture::Owned second;
  {
    Core::TValueFactory<typename TypeParam::T> factory;
    Fixture::Set(factory, 1);
    first = Fixture::Copy(factory);
    second = Fixture::Copy(factory);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    Fixture::Set(factory, 2);
    EXPECT_EQ(ReadCopy<TypeParam>(first), 1);
    second.reset(); // deleting a copy leaves the holder alone
    EXPECT_EQ(ReadCopy<TypeParam>(Fixture::Copy(factory)), 2);
    second = Fixture::Copy(factory);
  }
  EXPECT_EQ(ReadCopy<TypeParam>(first), 1);
  EXPECT_EQ(ReadCopy<TypeParam>(second), 2);
}

TYPED_TEST(ValueFactoryTest, SetValueNotifiesAfterStoring)
{
  using Fixture = ValueFactoryTest<TypeParam>;
  Core::TValueFactory<typename TypeParam::T> factory;
  std::vector<int> seen;
  // A listener reads the new value through a copy.
  struct CReader : Core::ICommand
  {
    Core::TValueFactory<typename TypeParam::T>* factory;
    std::vector<int>* seen;
    void Execute() override { seen->push_back(ReadCopy<TypeParam>(Fixture::Copy(*factory))); }
  } listener;
  listener.factory = &factory;
  listener.seen = &seen;
  factory.GetValueChangedEvents().AddListener(listener);
  Fixture::Set(factory, 3);
  Fixture::Set(factory, 4);
  factory.GetValueChangedEvents().RemoveListener(&listener);
  Fixture::Set(factory, 5);
  EXPECT_EQ(seen, (std::vector<int>{3, 4}));
}

// The capture flavour as the plug-in core builds it, read by a timer proxy on the editor side.
TYPED_TEST(ValueFactoryTest, TimerProxyPublishesTheHeldValueAndGestures)
{
  using Fixture = ValueFactoryTest<TypeParam>;
  using Proxy = TConstCaptureObjectTimerProxy<typename TypeParam::T, typename TypeParam::Info>;
  TLockedOutput<TypeParam> output;
  Fixture::Set(output, 1);
  CManualTimerProvider timer;
  Proxy proxy(output, timer);
  CCaptureEventLog log(proxy);
  EXPECT_EQ(TypeParam::Read(proxy.GetValue()), 1);
  EXPECT_EQ(&proxy.GetInfo(), &static_cast<typename TypeParam::Info const&>(output.GetInfo()));

  output.Capture();
  for (int k = 2; k <= 4; ++k)
    Fixture::Set(output, k);
  EXPECT_EQ(TypeParam::Read(proxy.GetValue()), 1); // nothing before the tick
  timer.Tick();
  EXPECT_TRUE(proxy.IsCaptured());
  EXPECT_EQ(TypeParam::Read(proxy.GetValue()), 4);
  output.Release();
  timer.Tick();
  timer.Tick();
  EXPECT_FALSE(proxy.IsCaptured());
  EXPECT_EQ(log.Take(), (Strings{"capture", "value", "release"}));
}

TEST(TextValueFactory, NullTextGivesNullCopiesAndDiffersFromEmpty)
{
  Core::TValueFactory<char const*> factory;
  CCounter changes(factory.GetValueChangedEvents());
  EXPECT_EQ(factory.CreateValue(), nullptr);

  factory.SetValue("abc");
  std::unique_ptr<char[]> abc(factory.CreateValue());
  factory.SetValue(nullptr);
  EXPECT_STREQ(abc.get(), "abc");
  EXPECT_EQ(factory.CreateValue(), nullptr);
  factory.SetValue(nullptr); // unchanged: no notification
  factory.SetValue("");
  std::unique_ptr<char[]> empty(factory.CreateValue());
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty.get(), "");
  factory.SetValue("");
  EXPECT_EQ(changes.count.load(), 3);

  // A text taken from the holder itself is copied before the old one goes.
  factory.SetValue("abc");
  std::unique_ptr<char[]> tail(factory.CreateValue());
  factory.SetValue(tail.get() + 1);
  std::unique_ptr<char[]> bc(factory.CreateValue());
  EXPECT_STREQ(bc.get(), "bc");
}

TEST(FunctionValueFactory, StartsFromTheKindsDefaultAndNotifiesEverySet)
{
  Core::TValueFactory<Math::IFunction const&> curve;
  Core::TValueFactory<Math::IBinaryFunction const&> surface;
  std::unique_ptr<Math::IFunction> identity(curve.CreateValue());
  std::unique_ptr<Math::IBinaryFunction> average(surface.CreateValue());
  ASSERT_NE(identity, nullptr);
  ASSERT_NE(average, nullptr);
  EXPECT_EQ(identity->Evaluate(0.75f), 0.75f);
  EXPECT_EQ(average->Evaluate(1.0f, 3.0f), 2.0f);

  CCounter changes(curve.GetValueChangedEvents());
  Math::CConstantFunction two(2.0f);
  curve.SetValue(two);
  curve.SetValue(two);
  // Setting the held value's own copy again is safe.
  std::unique_ptr<Math::IFunction> held(curve.CreateValue());
  curve.SetValue(*held);
  EXPECT_EQ(changes.count.load(), 3);
  EXPECT_EQ(std::unique_ptr<Math::IFunction>(curve.CreateValue())->Evaluate(-5.0f), 2.0f);
}

// A writer publishes curves under the output's lock while the editor's thread makes, ticks and
// drops timer proxies: every copy the proxies show is one the writer published.
TEST(CurveOutputFactory, ProxiesFollowAWriterOnAnotherThread)
{
  TLockedOutput<CurveKind> output;
  std::atomic<bool> done{false};
  int const kLast = 50000;
  std::thread writer([&] {
    for (int k = 1; k <= kLast; ++k)
      output.SetValue(Math::CConstantFunction(static_cast<float>(k)));
    done.store(true);
  });

  CManualTimerProvider timer;
  bool ordered = true;
  int proxies = 0;
  while (!done.load() || proxies == 0)
  {
    TConstCaptureObjectTimerProxy<Math::IFunction const&, IConstCurveInfo> proxy(output, timer);
    ++proxies;
    float last = proxy.GetValue().Evaluate(0.0f);
    for (int tick = 0; tick < 20; ++tick)
    {
      timer.Tick();
      float const shown = proxy.GetValue().Evaluate(0.0f);
      ordered = ordered && shown >= last && shown <= static_cast<float>(kLast);
      last = shown;
    }
  }
  writer.join();
  TConstCaptureObjectTimerProxy<Math::IFunction const&, IConstCurveInfo> proxy(output, timer);
  timer.Tick();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(proxy.GetValue().Evaluate(0.0f), static_cast<float>(kLast));
}
