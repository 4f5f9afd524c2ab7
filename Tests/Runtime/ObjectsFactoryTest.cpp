/*
 * Checks a registry that creates objects from a pair of class id and interface id. Explicit
 * template instantiations register the triangle at load, under its own id and under the shape's,
 * while the square stays unregistered for the tests of failure. Create hands back an untyped
 * pointer that the caller owns and must cast to the type it asked for; CreateObject gives a typed
 * one by its template argument.
 */
#include "Zentu/Runtime/ObjectsFactory.h"
#include "Zentu/Runtime/StaticFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Zentu::Runtime::CObjectsFactory;
using Zentu::Runtime::CreateObject;
using Zentu::Runtime::IObjectFactory;
using Zentu::Runtime::TObjectFactory;
using Zentu::Runtime::TStaticFactory;

class IShape
{
public:
  static const char* StaticClassId() { return "{A0000000-0000-4000-8000-00000000000a}"; }
  virtual int Sides() const = 0;
  // Needed because the tests delete a triangle or a square through an IShape pointer.
  virtual ~IShape() = default;
};

class IOther
{
public:
  static const char* StaticClassId() { return "{B0000000-0000-4000-8000-00000000000b}"; }
  virtual ~IOther() = default;
};

// With a virtual base the IShape part may lie at another address than the object itself, so an
// untyped pointer has to be cast back to the very type it was made as.
class CTriangle : public virtual IShape
{
public:
  static const char* StaticClassId() { return "{C0000000-0000-4000-8000-00000000000c}"; }
  int Sides() const override { return 3; }
};

class CSquare : public virtual IShape
{
public:
  static const char* StaticClassId() { return "{D0000000-0000-4000-8000-00000000000d}"; }
  int Sides() const override { return 4; }
};

} // namespace

// Registered at load, as the registration table does it.
template struct Zentu::Runtime::TStaticFactory<CTriangle>;
// Each pair of class and interface is registered separately; without this one CreateObject<IShape>
// would find nothing for the triangle's id.
template struct Zentu::Runtime::TStaticFactory<CTriangle, IShape>;

namespace {

TEST(ObjectsFactory, LoadTimeRegistrationsAreInPlace)
{
  EXPECT_TRUE((TStaticFactory<CTriangle>::registered));
  EXPECT_TRUE((TStaticFactory<CTriangle, IShape>::registered));
}

TEST(ObjectsFactory, CreatesByClassIdAndInterfaceId)
{
  CObjectsFactory& registry = CObjectsFactory::GetInstance();
  std::unique_ptr<CTriangle> asItself(static_cast<CTriangle*>(registry.Create(CTriangle::StaticClassId())));
  ASSERT_NE(asItself, nullptr);
  EXPECT_EQ(asItself->Sides(), 3);

  std::unique_ptr<IShape> asShape(CreateObject<IShape>(CTriangle::StaticClassId()));
  ASSERT_NE(asShape, nullptr);
  EXPECT_EQ(asShape->Sides(), 3);
}

TEST(ObjectsFactory, UnknownOrMismatchedIdsGiveNull)
{
  CObjectsFactory& registry = CObjectsFactory::GetInstance();
  struct Case
  {
    const char* classId;
    const char* interfaceId;
  } const cases[] = {
      {IShape::StaticClassId(), IShape::StaticClassId()},                  // interfaces are not classes
      {CTriangle::StaticClassId(), IOther::StaticClassId()},               // not registered as IOther
      {"{c0000000-0000-4000-8000-00000000000C}", IShape::StaticClassId()}, // letter case differs
      {CSquare::StaticClassId(), CSquare::StaticClassId()},                // never registered
      {nullptr, nullptr},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(registry.Create(c.classId, c.interfaceId), nullptr)
        << (c.classId ? c.classId : "null") << " / " << (c.interfaceId ? c.interfaceId : "null");
}

TEST(ObjectsFactory, DuplicateRegistrationKeepsTheFirstFactory)
{
  CObjectsFactory& registry = CObjectsFactory::GetInstance();
  const int before = registry.GetCount();
  // A square factory offered under the triangle's key is refused.
  EXPECT_FALSE(
      registry.Register(CTriangle::StaticClassId(), CTriangle::StaticClassId(), &TObjectFactory<CSquare>::Instance()));
  EXPECT_EQ(registry.GetCount(), before);
  // The refusal matters for the cast too: had the square's factory taken over the key, this line
  // would treat a square as a triangle.
  std::unique_ptr<CTriangle> made(static_cast<CTriangle*>(registry.Create(CTriangle::StaticClassId())));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Sides(), 3);
}

TEST(ObjectsFactory, FactoryChecksBothIdsItself)
{
  // Used directly, past the registry, so it is the factory's own id check that gives null here.
  IObjectFactory& factory = TObjectFactory<CSquare, IShape>::Instance();
  EXPECT_EQ(factory.Create(CSquare::StaticClassId()), nullptr); // only offered as IShape
  std::unique_ptr<IShape> shape(
      static_cast<IShape*>(factory.Create(CSquare::StaticClassId(), IShape::StaticClassId())));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->Sides(), 4);
}

TEST(ObjectsFactory, MakeKeyJoinsIdsWithADash)
{
  // Starts non-empty to show that MakeKey replaces the text; a null interface id counts as empty
  // and leaves the dash.
  Zentu::Core::CCharString key("old");
  CObjectsFactory::MakeKey(key, "{A}", "{B}");
  EXPECT_STREQ(key.GetString(), "{A}-{B}");
  CObjectsFactory::MakeKey(key, "{A}", nullptr);
  EXPECT_STREQ(key.GetString(), "{A}-");
}

} // namespace
