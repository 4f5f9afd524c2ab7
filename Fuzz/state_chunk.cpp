// Feeds arbitrary bytes to an instance as its saved state chunk: nothing may crash, leak or hang;
// a chunk the instance refuses changes nothing, and the state it then saves is equal to itself
// and loads again unchanged.

#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"
#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using ZentuExt::RTASPlugin::kStateChunkType;

CEffectProcess& Instance()
{
  static CEffectProcess* process = [] {
    auto* created = static_cast<CEffectProcess*>(ZentuExt::RTASPlugin::CreateEffectProcess());
    created->SetHostChannelCounts(2, 2);
    created->Initialize();
    return created;
  }();
  return *process;
}

std::vector<unsigned char> Save(CEffectProcess& process)
{
  std::int32_t size = 0;
  process.GetChunkSize(kStateChunkType, &size);
  if (size < kPlugInChunkHeaderSize + 1)
    std::abort();
  std::vector<unsigned char> chunk(static_cast<std::size_t>(size), 0);
  auto* header = reinterpret_cast<SFicPlugInChunk*>(chunk.data());
  header->fSize = size;
  header->fChunkID = kStateChunkType;
  process.GetChunk(kStateChunkType, header);
  return chunk;
}

bool Equal(CEffectProcess& process, std::vector<unsigned char> chunk)
{
  bool equal = true;
  process.CompareChunk(reinterpret_cast<SFicPlugInChunk*>(chunk.data()), &equal);
  return equal;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CEffectProcess& process = Instance();
  // The host holds the whole chunk: its size field never claims more bytes than there are.
  std::vector<unsigned char> chunk(kPlugInChunkHeaderSize, 0);
  chunk.insert(chunk.end(), data, data + size);
  auto* header = reinterpret_cast<SFicPlugInChunk*>(chunk.data());
  header->fSize = static_cast<std::int32_t>(chunk.size());
  header->fChunkID = kStateChunkType;

  const std::vector<unsigned char> before = Save(process);
  process.SetChunk(kStateChunkType, header);
  const std::vector<unsigned char> after = Save(process);
  if (!Equal(process, after))
    std::abort();
  // A chunk that does not end in NUL is refused whole.
  if ((size == 0 || data[size - 1] != 0) && after != before)
    std::abort();
  std::vector<unsigned char> again = after;
  process.SetChunk(kStateChunkType, reinterpret_cast<SFicPlugInChunk*>(again.data()));
  if (Save(process) != after)
    std::abort();
  return 0;
}
