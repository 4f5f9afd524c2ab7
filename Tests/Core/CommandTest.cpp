/*
 * Checks that command objects bind an object to one of its member functions and call it later
 * through Execute. The bound functions append to a shared log string, so one comparison shows
 * which override ran, in what order and with what argument. Later tests put a command into a
 * wrapper that stores the argument until Execute is called.
 */
#include "Zentu/Core/Command.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zentu::Core;

namespace {

// Hit is virtual and Plain is not, so the log tells dynamic dispatch from a direct call. As a
// virtual base, its member pointers cannot convert to member pointers of CDerived, so TCommand has
// to take &IBase::Hit as it is.
class IBase
{
public:
  virtual ~IBase() = default;
  virtual void Hit() { log += "base"; }
  void Plain() { log += "plain"; }
  std::string log;
};

class CMiddle : public virtual IBase
{
public:
  void Hit() override { log += "middle"; }
};

class CDerived : public CMiddle, public virtual ICommand
{
public:
  void Execute() override { log += "exec"; }
  // The cast drops the fraction, so 4.0f logs "4" and not "4.000000".
  void Set(float value) { log += std::to_string(static_cast<int>(value)); }
  void SetText(char const* text) { log += text ? text : "(null)"; }
  void SetRef(std::string const& text) { log += text; }
  int Twice(int value) const { return 2 * value; }
  bool Ready() const { return true; }
  // Const, so it can be bound through a const pointer; the mutable counter still records the call.
  void Note(int value) const { noted += value; }
  mutable int noted = 0;
};

} // namespace

TEST(Command, BindsVirtualMembersOfVirtualBases)
{
  CDerived object;
  TCommand<CDerived> viaBase(&object, &IBase::Hit); // virtual base member, dispatched virtually
  TCommand<CDerived> plain(&object, &IBase::Plain);
  TCommand<CDerived> own(&object, &CDerived::Execute);
  ICommand& asCommand = viaBase;
  asCommand.Execute();
  plain.Execute();
  own.Execute();
  EXPECT_EQ(object.log, "middleplainexec");
}

TEST(Command, ArgumentAndReturnBinders)
{
  CDerived object;
  TArgCommand<CDerived, float> set(&object, &CDerived::Set);
  set.Execute(4.0f);
  TConstArgCommand<CDerived, int> constArg(static_cast<CDerived const*>(&object), &CDerived::Note);
  constArg.Execute(1);
  TArgReturnCommand<CDerived, int, int> twice(&object, &CDerived::Twice);
  TReturnCommand<CDerived, bool> ready(static_cast<CDerived const*>(&object), &CDerived::Ready);
  EXPECT_EQ(twice.Execute(21), 42);
  EXPECT_TRUE(ready.Execute());
  EXPECT_EQ(object.log, "4");
  EXPECT_EQ(object.noted, 1);
}

TEST(Command, WrapperDefersTheCallWithItsStoredArgument)
{
  // Building the wrapper calls nothing. Each Execute passes the same stored 9.0f again, hence
  // "99".
  CDerived object;
  TArgCommandWrapper<TArgCommand<CDerived, float>> deferred(TArgCommand<CDerived, float>(&object, &CDerived::Set),
                                                            9.0f);
  EXPECT_EQ(object.log, "");
  deferred.Execute();
  deferred.Execute();
  EXPECT_EQ(object.log, "99");
}

TEST(Command, WrapperKeepsItsOwnCopyOfAText)
{
  CDerived object;
  char buffer[] = "abc";
  TArgCommandWrapper<TArgCommand<CDerived, char const*>> deferred(
      TArgCommand<CDerived, char const*>(&object, &CDerived::SetText), buffer);
  TArgCommandWrapper<TArgCommand<CDerived, char const*>> none(
      TArgCommand<CDerived, char const*>(&object, &CDerived::SetText), nullptr);
  // Changing the buffer after construction must not reach the stored text, and a null text must
  // arrive as null.
  buffer[0] = 'x';
  deferred.Execute();
  none.Execute();
  EXPECT_EQ(object.log, "abc(null)");
}

TEST(Command, WrapperPassesAReferenceArgumentToTheSameObject)
{
  CDerived object;
  std::string text = "one";
  TArgCommandWrapper<TArgCommand<CDerived, std::string const&>> deferred(
      TArgCommand<CDerived, std::string const&>(&object, &CDerived::SetRef), text);
  // A reference argument is not copied, so the change made before Execute is what SetRef sees.
  text = "two";
  deferred.Execute();
  EXPECT_EQ(object.log, "two");
}
