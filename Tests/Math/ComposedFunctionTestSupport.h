#pragma once
// Helpers for the tests of the constants, compositions, combinations, proxies and swept
// functions: XML round trips and a function object that counts its live instances.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Zentu/Math/Function.h"
#include "Zentu/Serialization/TypeSerializer.h"
#include "Zentu/Serialization/XmlDataObject.h"

namespace Zentu::Math::ComposedTest {

inline std::string ToText(const Serialization::CXmlDataObject& xml)
{
  char* text = nullptr;
  EXPECT_TRUE(xml.SaveToBuffer(text));
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// The document text of object written as the polymorphic member "f".
inline std::string SaveMember(const Serialization::ITypeSerializable* object)
{
  Serialization::CXmlDataObject xml("root");
  EXPECT_TRUE(Serialization::SerializeTypedPointer(xml, "f", object));
  return ToText(xml);
}

// The member "f" read back from document text as interface T (null when the read failed).
template <class T>
std::unique_ptr<T> LoadMember(const std::string& text)
{
  Serialization::CXmlDataObject xml("root");
  EXPECT_TRUE(xml.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  T* object = nullptr;
  Serialization::DeSerializeTypedPointer(xml, "f", object);
  return std::unique_ptr<T>(object);
}

// The saved form of object through XML text, read back as interface T.
template <class T>
std::unique_ptr<T> RoundTrip(const T& object)
{
  return LoadMember<T>(SaveMember(&object));
}

// An XML document loaded from text (a saved form edited by a test).
inline std::unique_ptr<Serialization::CXmlDataObject> LoadDocument(const std::string& text)
{
  auto xml = std::make_unique<Serialization::CXmlDataObject>("root");
  EXPECT_TRUE(xml->LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  return xml;
}

// f(x) = x + offset; counts the instances alive, so that tests see what an owner deletes.
// Not registered: it does not survive a saved form.
class CCountedFunction : public virtual IFunction
{
public:
  explicit CCountedFunction(float offset = 0.0f) : m_offset(offset) { ++s_alive; }
  CCountedFunction(const CCountedFunction& other) : IFunction(other), m_offset(other.m_offset) { ++s_alive; }
  ~CCountedFunction() override { --s_alive; }

  float Evaluate(float x) const override { return x + m_offset; }
  IFunction* Clone() const override { return new CCountedFunction(*this); }
  const char* GetTypeId() const override { return nullptr; }
  bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }

  static int Alive() { return s_alive; }

private:
  float m_offset;
  static inline int s_alive = 0;
};

// The two-variable counterpart: f(x, y) = x * y + offset.
class CCountedBinaryFunction : public virtual IBinaryFunction
{
public:
  explicit CCountedBinaryFunction(float offset = 0.0f) : m_offset(offset) { ++s_alive; }
  CCountedBinaryFunction(const CCountedBinaryFunction& other) : IBinaryFunction(other), m_offset(other.m_offset)
  {
    ++s_alive;
  }
  ~CCountedBinaryFunction() override { --s_alive; }

  float Evaluate(float x, float y) const override { return x * y + m_offset; }
  IBinaryFunction* Clone() const override { return new CCountedBinaryFunction(*this); }
  const char* GetTypeId() const override { return nullptr; }
  bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }

  static int Alive() { return s_alive; }

private:
  float m_offset;
  static inline int s_alive = 0;
};

} // namespace Zentu::Math::ComposedTest
