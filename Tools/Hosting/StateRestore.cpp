#include "StateRestore.h"

#include "StateFile.h"

#include "Platform/RTAS/PlugInChunk.h"

#include <cstddef>
#include <cstring>

namespace WavelornHost {

namespace {

// The chunk's header as the plug-in's own chunk has it: its size that of the chunk, its kind the
// kind the plug-in writes (read from a chunk it saved; any kind when it saved none).
bool CheckHeader(const std::vector<unsigned char>& stored, const std::vector<unsigned char>& own,
                 const SStateWords& words, std::string& error)
{
  const auto header = static_cast<std::size_t>(kPlugInChunkHeaderSize);
  if (stored.size() < header)
    return true; // the instance says so itself
  std::int32_t size = 0;
  std::memcpy(&size, stored.data() + offsetof(SFicPlugInChunk, fSize), sizeof size);
  if (size < kPlugInChunkHeaderSize || static_cast<std::size_t>(size) > stored.size())
  {
    error = words.sizeMismatch;
    return false;
  }
  if (own.size() < header)
    return true;
  OSType kind = 0;
  OSType ownKind = 0;
  std::memcpy(&kind, stored.data() + offsetof(SFicPlugInChunk, fChunkID), sizeof kind);
  std::memcpy(&ownKind, own.data() + offsetof(SFicPlugInChunk, fChunkID), sizeof ownKind);
  if (kind == ownKind)
    return true;
  error = words.otherKind(kind, ownKind);
  return false;
}

} // namespace

ERestored RestoreState(CHostInstance& instance, const std::vector<unsigned char>& stored, std::string& skipped,
                       std::string& error, EStateReader reader)
{
  std::vector<unsigned char> before;
  instance.SaveState(before);
  if (!CheckHeader(stored, before, StateWords(reader), error) || !instance.LoadState(stored, error))
    return ERestored::kFailed;
  if (instance.CompareState(stored))
    return ERestored::kWhole;
  std::vector<unsigned char> after;
  instance.SaveState(after);
  if (after == before)
    return ERestored::kRefused;
  skipped = DescribeSkipped(stored, after, 8);
  return ERestored::kInPart;
}

} // namespace WavelornHost
