// The host's side of one instance, over a process of the test's own.

#include "HostInstance.h"

#include "Platform/RTAS/PlugInChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using WavelornHost::CHostInstance;

// What the process of the next test writes into a state chunk; null leaves it as given.
const char* g_chunkText = nullptr;
// What the process answers a chunk handed back to it.
std::int32_t g_setChunkResult = kPI_NoError;

// Measures a state of ten characters and then writes g_chunkText.
class CChunkProcess : public CEffectProcessRTAS
{
public:
  std::int32_t GetChunkSize(OSType, std::int32_t* size) override
  {
    *size = kPlugInChunkHeaderSize + 11;
    return kPI_NoError;
  }
  std::int32_t GetChunk(OSType, SFicPlugInChunk* chunk) override
  {
    if (g_chunkText == nullptr)
      return kPI_NoError;
    const std::size_t length = std::strlen(g_chunkText);
    chunk->fSize = static_cast<std::int32_t>(kPlugInChunkHeaderSize + length + 1);
    std::memcpy(reinterpret_cast<char*>(chunk) + kPlugInChunkHeaderSize, g_chunkText, length + 1);
    return kPI_NoError;
  }
  std::int32_t SetChunk(OSType, SFicPlugInChunk*) override { return g_setChunkResult; }
};

CProcess* CreateChunkProcess()
{
  return new CChunkProcess;
}

// A chunk the plug-in leaves without text is no state: the host refuses to store it rather
// than keep an empty one in place of the state.
TEST(HostInstanceTest, AStateWithoutTextIsNotSaved)
{
  struct Case
  {
    const char* text;
    bool saved;
  };
  const Case cases[] = {{nullptr, false}, {"", false}, {"<Preset/>", true}, {"0123456789", true}};
  CEffectTypeRTAS type(0, MakeOSType('t', 'e', 's', 't'));
  type.SetInputChannelCount(1);
  type.SetOutputChannelCount(1);
  type.SetInstanceCallback(&CreateChunkProcess);
  for (const Case& c : cases)
  {
    g_chunkText = c.text;
    CHostInstance instance;
    std::string error;
    ASSERT_TRUE(instance.Create(type, 44100, error)) << error;
    std::vector<unsigned char> chunk;
    ASSERT_EQ(instance.SaveState(chunk), c.saved) << (c.text != nullptr ? c.text : "unwritten");
    if (c.saved)
    {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data() + kPlugInChunkHeaderSize)), c.text);
    }
  }
  g_chunkText = nullptr;
}

// A plug-in that answers a state with an error (it ran out of memory taking it) has not taken
// it: the host says so rather than go on as if it had.
TEST(HostInstanceTest, AStateThePlugInAnswersWithAnErrorIsNotLoaded)
{
  CEffectTypeRTAS type(0, MakeOSType('t', 'e', 's', 't'));
  type.SetInputChannelCount(1);
  type.SetOutputChannelCount(1);
  type.SetInstanceCallback(&CreateChunkProcess);
  std::vector<unsigned char> chunk(kPlugInChunkHeaderSize + 11, 'x');
  reinterpret_cast<SFicPlugInChunk*>(chunk.data())->fSize = static_cast<std::int32_t>(chunk.size());
  reinterpret_cast<SFicPlugInChunk*>(chunk.data())->fChunkID = MakeOSType('v', 'y', 'r', 'n');
  for (const std::int32_t result : {std::int32_t{kPI_NoError}, std::int32_t{kPI_UnknownError}})
  {
    g_setChunkResult = result;
    CHostInstance instance;
    std::string error;
    ASSERT_TRUE(instance.Create(type, 44100, error)) << error;
    EXPECT_EQ(instance.LoadState(chunk, error), result == kPI_NoError) << result;
    EXPECT_EQ(
        error,
        result == kPI_NoError
            ? ""
            : "the plug-in could not take the state (result -7401, a failure it does not name, such as running out of "
              "memory)");
  }
  g_setChunkResult = kPI_NoError;
}

} // namespace
