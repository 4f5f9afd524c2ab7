// The custom state chunk: the instance state as the XML text of a "Preset" document after the
// library's 56-byte header. Only the chunk's own bytes are read, and only once its size and
// terminating NUL check out.

#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include "Platform/RTAS/HookGuard.h"
#include "Zentu/Core/Lock.h"
#include "Zentu/Serialization/XmlDataObject.h"

#include <cstring>
#include <memory>

namespace ZentuExt {
namespace RTASPlugin {

namespace {

constexpr const char* kStateRoot = "Preset";
// Header, text and its NUL.
constexpr std::int32_t kMinChunkSize = kPlugInChunkHeaderSize + 1;
// A state is a few kilobytes; a size beyond this is a damaged header, not a state.
constexpr std::int32_t kMaxChunkSize = 16 * 1024 * 1024;

// The chunk's text when its size is plausible and its last byte is NUL; null otherwise.
const char* ChunkText(const SFicPlugInChunk* chunk)
{
  if (chunk == nullptr || chunk->fSize < kMinChunkSize || chunk->fSize > kMaxChunkSize)
    return nullptr;
  const char* text = reinterpret_cast<const char*>(chunk) + kPlugInChunkHeaderSize;
  if (text[chunk->fSize - kPlugInChunkHeaderSize - 1] != '\0')
    return nullptr;
  return text;
}

std::int32_t ChunkSizeOf(std::size_t textLength)
{
  return static_cast<std::int32_t>(textLength) + kMinChunkSize;
}

} // namespace

char* CRTASEffectProcess::WriteState()
{
  Zentu::Serialization::CXmlDataObject state(kStateRoot);
  if (!m_internals.SerializeState(state))
    return nullptr;
  char* text = nullptr;
  if (!state.SaveToBuffer(text))
    return nullptr;
  if (std::strlen(text) > static_cast<std::size_t>(kMaxChunkSize - kMinChunkSize))
  {
    delete[] text;
    return nullptr;
  }
  return text;
}

std::int32_t CRTASEffectProcess::GetChunkSize(OSType type, std::int32_t* size)
{
  if (type != kStateChunkType)
    return CEffectProcess::GetChunkSize(type, size);
  if (size == nullptr)
    return 0;
  *size = 0;
  return CallHook([&] {
    std::unique_ptr<char[]> text(WriteState());
    const std::int32_t measured = text != nullptr ? ChunkSizeOf(std::strlen(text.get())) : 0;
    Zentu::Core::CAutoLock guard(m_measuredStateLock);
    m_measuredStates[std::this_thread::get_id()] = std::move(text);
    *size = measured;
    return 0;
  });
}

bool CRTASEffectProcess::PutState(const char* text, SFicPlugInChunk& chunk)
{
  if (text == nullptr)
    return false;
  const std::size_t length = std::strlen(text);
  if (ChunkSizeOf(length) > chunk.fSize)
    return false;
  chunk.fSize = ChunkSizeOf(length);
  std::memcpy(reinterpret_cast<char*>(&chunk) + kPlugInChunkHeaderSize, text, length + 1);
  return true;
}

std::int32_t CRTASEffectProcess::GetChunk(OSType type, SFicPlugInChunk* chunk)
{
  if (type != kStateChunkType)
    return CEffectProcess::GetChunk(type, chunk);
  if (chunk == nullptr)
    return 0;
  // The host sized the chunk from GetChunkSize. A control may have moved since then: the state
  // of now when it still fits, else the one that was measured, never nothing.
  return CallHook([&] {
    std::unique_ptr<char[]> measured;
    {
      Zentu::Core::CAutoLock guard(m_measuredStateLock);
      const auto found = m_measuredStates.find(std::this_thread::get_id());
      if (found != m_measuredStates.end())
      {
        measured = std::move(found->second);
        m_measuredStates.erase(found);
      }
    }
    const std::unique_ptr<char[]> text(WriteState());
    if (!PutState(text.get(), *chunk))
      PutState(measured.get(), *chunk);
    return 0;
  });
}

std::int32_t CRTASEffectProcess::SetChunk(OSType type, SFicPlugInChunk* chunk)
{
  if (type != kStateChunkType)
    return CEffectProcess::SetChunk(type, chunk);
  const char* text = ChunkText(chunk);
  if (text == nullptr)
    return 0;
  return CallHook([&] {
    Zentu::Serialization::CXmlDataObject state(kStateRoot);
    if (state.LoadFromBuffer(text, chunk->fSize - kPlugInChunkHeaderSize))
      m_internals.DeSerializeState(state);
    return 0;
  });
}

std::int32_t CRTASEffectProcess::CompareChunk(SFicPlugInChunk* chunk, bool* equal)
{
  const std::int32_t result = CEffectProcess::CompareChunk(chunk, equal);
  if (equal == nullptr || !*equal || chunk == nullptr || chunk->fChunkID != kStateChunkType)
    return result;
  *equal = false;
  const char* stored = ChunkText(chunk);
  if (stored == nullptr)
    return 0;
  return CallHook([&] {
    const std::unique_ptr<char[]> text(WriteState());
    if (text == nullptr)
      return 0;
    const std::size_t length = std::strlen(text.get());
    *equal = ChunkSizeOf(length) == chunk->fSize && std::memcmp(stored, text.get(), length + 1) == 0;
    return 0;
  });
}

bool CRTASEffectProcess::ReadEditorValue(const char* id, float& value) const
{
  return CallHook(false, [&] {
    const Zentu::Audio::Plugin::IPluginGUI* editor = m_internals.GetEditor();
    return editor != nullptr && editor->ReadPersistentValue(id, value);
  });
}

} // namespace RTASPlugin
} // namespace ZentuExt
