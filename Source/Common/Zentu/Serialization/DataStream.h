#pragma once

// A stream level is a set of named entries, each of one value kind: object (a nested level),
// data (bytes and a count), string, double, float, int or bool. Names are compared byte for
// byte; a write replaces an earlier entry of the same name whatever its kind. A read of an
// absent name returns false and leaves the destination untouched.
// Buffers handed out by ReadData and ReadString are made with array new; the caller frees them
// with array delete. Buffers passed to writes stay the caller's.

#include "Zentu/Serialization/Serializable.h"

namespace Zentu {
namespace Serialization {

class IReadDataStream
{
public:
  virtual bool ReadObject(const char* name, IDeSerialize& object) const = 0;
  virtual bool ReadData(const char* name, void*& data, int& size) const = 0;
  virtual bool ReadString(const char* name, char*& text) const = 0;
  virtual bool ReadDouble(const char* name, double& value) const = 0;
  virtual bool ReadFloat(const char* name, float& value) const = 0;
  virtual bool ReadInt(const char* name, int& value) const = 0;
  virtual bool ReadBool(const char* name, bool& value) const = 0;
  virtual ~IReadDataStream() = default;
};

class IWriteDataStream
{
public:
  virtual bool WriteObject(const char* name, const ISerialize& object) = 0;
  virtual bool WriteData(const char* name, const void* data, int size) = 0;
  virtual bool WriteString(const char* name, const char* text) = 0;
  virtual bool WriteDouble(const char* name, const double& value) = 0;
  virtual bool WriteFloat(const char* name, const float& value) = 0;
  virtual bool WriteInt(const char* name, const int& value) = 0;
  virtual bool WriteBool(const char* name, const bool& value) = 0;
  virtual ~IWriteDataStream() = default;
};

// Acts on the level the stream object stands for; removing a nested entry removes its subtree.
class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream
{
public:
  virtual bool HasEntry(const char* name) const = 0;
  // True also when the name was absent.
  virtual bool RemoveEntry(const char* name) = 0;
  virtual void Clear() = 0;
};

} // namespace Serialization
} // namespace Zentu
