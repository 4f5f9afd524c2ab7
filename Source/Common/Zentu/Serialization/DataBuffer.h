#pragma once

// A tagged holder of one stream value, serializable as "type" (the tag) and "value" (the bytes
// as a data block, or the nested memory level as an object). Scalars are kept as their in-memory
// bytes. Getters hand out unsigned char arrays made with array new (the caller frees them).

#include "Zentu/Serialization/DataHolder.h"
#include "Zentu/Serialization/DataStream.h"

#include <memory>

namespace Zentu {
namespace Serialization {

class CMemDataObject;

class CDataBuffer : public virtual IDataHolder, public virtual ISerializable
{
public:
  enum EType
  {
    kEmpty = -1,
    kObject = 0,
    kBool = 1,
    kInt = 2,
    kFloat = 3,
    kDouble = 4,
    kString = 5,
    kData = 6,
  };

  static const char* StaticClassId() { return "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}"; }

  CDataBuffer();
  ~CDataBuffer() override;
  CDataBuffer(const CDataBuffer&) = delete;
  CDataBuffer& operator=(const CDataBuffer&) = delete;

  // True only when the same kind is stored with an equal value: bytes compared one by one (two
  // empty blocks are equal), texts with strcmp (a null text equals only null), numbers with ==.
  virtual bool IsEqualData(const void* data, int size) const;
  virtual bool IsEqualString(const char* text) const;
  virtual bool IsEqualDouble(const double& value) const;
  virtual bool IsEqualFloat(const float& value) const;
  virtual bool IsEqualInt(const int& value) const;
  virtual bool IsEqualBool(const bool& value) const;
  virtual const char* GetTypeId() const { return StaticClassId(); }

  int GetType() const { return m_type; }
  int GetSize() const { return m_size; }
  const CMemDataObject* GetNestedObject() const { return m_object.get(); }

  bool GetObject(IDeSerialize& object) const override;
  bool GetData(void*& data, int& size) const override;
  bool GetString(char*& text) const override;
  bool GetDouble(double& value) const override;
  bool GetFloat(float& value) const override;
  bool GetInt(int& value) const override;
  bool GetBool(bool& value) const override;

  // Every setter replaces the stored value. SetObject captures the object by serializing it into
  // a nested memory level now, and returns that Serialize's result.
  bool SetObject(const ISerialize& object) override;
  bool SetData(const void* data, int size) override;
  bool SetString(const char* text) override;
  bool SetDouble(const double& value) override;
  bool SetFloat(const float& value) override;
  bool SetInt(const int& value) override;
  bool SetBool(const bool& value) override;

  bool Serialize(IWriteDataStream& out) const override;
  // A missing or unknown "type", or a "value" that is missing or does not fit the type, fails
  // and leaves the stored value as it was.
  bool DeSerialize(const IReadDataStream& in) override;

private:
  void Release();
  void StoreBytes(int type, const void* bytes, int size);
  template <class T>
  bool GetScalar(int type, T& value) const;
  template <class T>
  bool IsEqualScalar(int type, const T& value) const;

  int m_size = 0;
  int m_type = kEmpty;
  std::unique_ptr<unsigned char[]> m_bytes;
  std::unique_ptr<CMemDataObject> m_object;
};

} // namespace Serialization
} // namespace Zentu
