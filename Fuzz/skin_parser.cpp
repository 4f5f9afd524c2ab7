// Feeds arbitrary bytes to the skin parser as a skin file and one file it may include (the
// input split at its first NUL byte): nothing may crash, leak or hang.

#include "FuzzTempFolder.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/SkinEngine/ParseEnvironment.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// A handler that records content between its tags, as collections do.
class CRecorder
{
public:
  explicit CRecorder(Zentu::SkinEngine::CSkinParser& parser) : m_parser(parser) {}
  bool Begin(const Zentu::Containers::IConstNamedAttributes&)
  {
    m_parser.BeginRecording(nullptr);
    return true;
  }
  bool End()
  {
    Zentu::Containers::CNamedAttributes* attributes = nullptr;
    Zentu::SkinEngine::IParsedTemplate* recorded = m_parser.EndRecording(attributes);
    delete attributes;
    if (recorded != nullptr)
    {
      Zentu::CoreUtilities::CMemMessageLog log;
      Zentu::SkinEngine::CSkinParser replay(&log);
      Zentu::Containers::CNamedAttributes item;
      item.SetValue("item_id", "c[0]");
      delete recorded->Instantiate(item, replay);
      delete recorded;
    }
    return true;
  }
  bool Accept(const Zentu::Containers::IConstNamedAttributes&) { return true; }

private:
  Zentu::SkinEngine::CSkinParser& m_parser;
};

const std::string& Folder()
{
  static const FuzzSupport::CFuzzTempFolder folder("skinfuzz");
  return folder.Path();
}

} // namespace

// The XML platform stays up for the whole run, so that each parse only counts itself in and
// out of it instead of setting it up anew.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  static const Zentu::SkinEngine::CParseEnvironment environment;
  return environment.IsPlatformReady() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* split = std::memchr(bytes, 0, size);
  const std::size_t skinSize =
      split != nullptr ? static_cast<std::size_t>(static_cast<const char*>(split) - bytes) : size;
  std::ofstream(Folder() + "/skin.xml", std::ios::binary | std::ios::trunc)
      .write(bytes, static_cast<std::streamsize>(skinSize));
  const std::size_t rest = skinSize < size ? size - skinSize - 1 : 0;
  std::ofstream(Folder() + "/a.xml", std::ios::binary | std::ios::trunc)
      .write(bytes + (size - rest), static_cast<std::streamsize>(rest));

  Zentu::CoreUtilities::CMemMessageLog log;
  Zentu::SkinEngine::CSkinParser parser(&log);
  parser.SetRootElementName("SKIN");
  CRecorder recorder(parser);
  parser.AddBeginHandler("COLLECTION", &recorder, &CRecorder::Begin);
  parser.AddEndHandler("COLLECTION", &recorder, &CRecorder::End);
  parser.AddBeginHandler("A", &recorder, &CRecorder::Accept);
  parser.ParseFile((Folder() + "/skin.xml").c_str());
  return 0;
}
