/*
 * Provides classes whose members are written and read under fixed entry names, from one-value
 * objects to a state that combines the stream's value kinds with a typed pointer, a vector and
 * named attributes. Each Serialize has to use the same names as its DeSerialize, and the XML tests
 * also fix those names as literal text. Some classes fail on purpose or cannot be read back, for
 * the tests of the error paths.
 */
#pragma once

// Small serializable objects shared by the serialization tests.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Serialization/DataStream.h"
#include "Zentu/Serialization/NamedAttributesSerializer.h"
#include "Zentu/Serialization/TypeSerializer.h"
#include "Zentu/Serialization/VectorSerializer.h"

#include <memory>
#include <string>

namespace TestObjects {

using namespace Zentu::Serialization;

// The interface through which the tests read typed pointers. It has an id of its own, but Size is
// pure, so that id cannot lead to an object.
class ITestShape : public virtual ITypeSerializable
{
public:
  static const char* StaticClassId() { return "{5E5E0001-0000-4000-8000-000000000001}"; }
  virtual float Size() const = 0;
};

// Registered as itself and as ITestShape.
class CTestCircle : public virtual ITestShape
{
public:
  static const char* StaticClassId() { return "{5E5E0002-0000-4000-8000-000000000002}"; }
  // Raised by both constructors and lowered by the destructor, so a test can compare two readings
  // to find a circle that was not deleted.
  static int s_alive;

  CTestCircle() { ++s_alive; }
  explicit CTestCircle(float radius) : m_radius(radius) { ++s_alive; }
  ~CTestCircle() override { --s_alive; }

  float Size() const override { return m_radius; }
  const char* GetTypeId() const override { return StaticClassId(); }
  bool Serialize(IWriteDataStream& out) const override { return out.WriteFloat("radius", m_radius); }
  // Fails when "radius" is missing, which the test for unreadable members relies on.
  bool DeSerialize(const IReadDataStream& in) override { return in.ReadFloat("radius", m_radius); }

private:
  // Differs from the radii 3.5 and 2 that the tests write, so a radius that was not read shows up.
  float m_radius = 1.0f;
};

// Not registered anywhere: reading it back fails.
class CTestUnregistered : public virtual ITestShape
{
public:
  float Size() const override { return 0.0f; }
  const char* GetTypeId() const override { return "{5E5E0003-0000-4000-8000-000000000003}"; }
  bool Serialize(IWriteDataStream&) const override { return true; }
  // Would accept any content, so a failed read of this class is due to its type and not to its
  // data.
  bool DeSerialize(const IReadDataStream&) override { return true; }
};

// An element of object vectors.
class CTestBand : public virtual ISerializable
{
public:
  CTestBand() = default;
  explicit CTestBand(int gain) : m_gain(gain) {}
  int GetGain() const { return m_gain; }
  bool Serialize(IWriteDataStream& out) const override { return out.WriteInt("gain", m_gain); }
  bool DeSerialize(const IReadDataStream& in) override { return in.ReadInt("gain", m_gain); }

private:
  // Differs from the gains that the tests store, so an element that was not read is noticed.
  int m_gain = -1;
};

// Fails every write: for the composite-write failure paths.
class CFailingWriter : public virtual ISerialize
{
public:
  bool Serialize(IWriteDataStream& out) const override
  {
    // Leaves something behind before the failure, so that the enclosing stream has a partial level
    // to throw away.
    out.WriteInt("partial", 1);
    return false;
  }
};

// A state with every value kind and the shared member formats.
class CTestState : public virtual ISerializable
{
public:
  int count = 0;
  float gain = 0.0f;
  double ratio = 0.0;
  bool enabled = false;
  std::string name;
  std::string blob;
  std::unique_ptr<ITestShape> shape;
  Zentu::Core::TDynamicVector<float> levels;
  Zentu::Containers::CNamedAttributes attributes;

  bool Serialize(IWriteDataStream& out) const override
  {
    bool r = out.WriteInt("count", count);
    // The call stands to the left of && so that it runs even if an earlier write failed. With the
    // operands swapped, the first failure would skip all later members.
    r = out.WriteFloat("gain", gain) && r;
    r = out.WriteDouble("ratio", ratio) && r;
    r = out.WriteBool("enabled", enabled) && r;
    r = out.WriteString("name", name.c_str()) && r;
    r = out.WriteData("blob", blob.data(), static_cast<int>(blob.size())) && r;
    r = SerializeTypedPointer(out, "shape", shape.get()) && r;
    r = SerializeVector(out, levels, "levels", "level") && r;
    r = out.WriteObject("attributes", CNamedAttributesSerializer(&attributes)) && r;
    return r;
  }

  // Goes on after a failure, like Serialize, and does not undo anything: members that were read
  // keep their new values even when the result is false.
  bool DeSerialize(const IReadDataStream& in) override
  {
    bool r = in.ReadInt("count", count);
    r = in.ReadFloat("gain", gain) && r;
    r = in.ReadDouble("ratio", ratio) && r;
    r = in.ReadBool("enabled", enabled) && r;
    char* text = nullptr;
    if (in.ReadString("name", text))
      name = text;
    else
      r = false;
    // Also reached after a failed read. text starts as null, and delete[] on null does nothing.
    delete[] text;
    void* data = nullptr;
    int size = 0;
    // The size is passed on, so zero bytes inside the blob are kept.
    if (in.ReadData("blob", data, size))
      blob.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    else
      r = false;
    delete[] static_cast<unsigned char*>(data);
    ITestShape* read = nullptr;
    // On success the state takes ownership and its old shape is deleted. A stored null also
    // succeeds and leaves the state without a shape.
    if (DeSerializeTypedPointer(in, "shape", read))
      shape.reset(read);
    else
      r = false;
    r = DeSerializeVector(in, levels, "levels", "level") && r;
    CNamedAttributesDeSerializer attributesReader(&attributes);
    r = in.ReadObject("attributes", attributesReader) && r;
    return r;
  }
};

} // namespace TestObjects
