// Feeds arbitrary bytes to the XML buffer loader, then reads every value kind from the result
// and writes it back: nothing may crash, leak or hang, and what was saved must load again.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/Serialization/NamedAttributesSerializer.h"
#include "Zentu/Serialization/VectorSerializer.h"
#include "Zentu/Serialization/XmlDataObject.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Zentu::Serialization;

namespace {

// Nested reads left for the current input: the reader visits every child of every level, which
// would otherwise grow with the product of the fan-outs.
int g_budget = 0;

// Reads a level as every kind of object the system stores.
class CEverything : public virtual IDeSerialize
{
public:
  explicit CEverything(int depth) : m_depth(depth) {}

  bool DeSerialize(const IReadDataStream& in) override
  {
    const auto* xml = dynamic_cast<const CXmlBaseDataObject*>(&in);
    std::vector<std::string> names = {"", "0", "count", "type", "value", "isNull", "ItemsCount"};
    if (xml != nullptr && xml->GetElement() != nullptr)
    {
      for (const TiXmlElement* child = xml->GetElement()->FirstChildElement(); child != nullptr;
           child = child->NextSiblingElement())
        names.push_back(child->ValueStr());
    }
    for (const std::string& name : names)
      ReadAll(in, name.c_str());

    CMemDataObject memory;
    memory.DeSerialize(in);
    Zentu::Containers::CNamedAttributes attributes;
    CNamedAttributesDeSerializer(&attributes).DeSerialize(in);
    Zentu::Core::TDynamicVector<float> floats;
    TDynamicVectorDeSerializer<Zentu::Core::TDynamicVector<float>>(&floats, "item").DeSerialize(in);
    return true;
  }

private:
  void ReadAll(const IReadDataStream& in, const char* name)
  {
    int i = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    in.ReadInt(name, i);
    in.ReadFloat(name, f);
    in.ReadDouble(name, d);
    in.ReadBool(name, b);
    char* text = nullptr;
    if (in.ReadString(name, text))
      delete[] text;
    void* data = nullptr;
    int size = 0;
    if (in.ReadData(name, data, size))
      delete[] static_cast<unsigned char*>(data);
    if (m_depth < 8 && --g_budget > 0)
    {
      CEverything nested(m_depth + 1);
      in.ReadObject(name, nested);
    }
  }

  int m_depth;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > 1 << 20)
    return 0;
  CXmlDataObject xml("root");
  if (!xml.LoadFromBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size)))
    return 0;
  g_budget = 2000;
  CEverything reader(0);
  reader.DeSerialize(xml);

  // What loaded saves, and what was saved loads again.
  char* text = nullptr;
  if (!xml.SaveToBuffer(text))
    std::abort();
  std::unique_ptr<char[]> owner(text);
  CXmlDataObject again("root");
  if (!again.LoadFromBuffer(text, static_cast<int>(std::strlen(text))))
    std::abort();
  return 0;
}
