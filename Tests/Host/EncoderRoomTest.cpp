// An output's encoder where the address space has no room left for it: the encoders do not check
// their allocations, so a sink unwound short of memory gives up what it cannot finish.

#include "Output/AudioSink.h"
#include "Output/OutputFile.h"

#include "Support/MappedBytes.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::MappedBytes;

// Once taken, and while it lives, the address space can take no new mapping and the heap has
// nothing left to hand out: whatever allocates fails.
class CNoRoom
{
public:
  CNoRoom() = default;
  void Take()
  {
    ::getrlimit(RLIMIT_AS, &m_before);
    m_taking = true;
    const rlimit bound{static_cast<rlim_t>(MappedBytes()), m_before.rlim_max};
    ::setrlimit(RLIMIT_AS, &bound);
    // The blocks taken are chained through themselves: keeping them takes nothing more.
    for (std::size_t size = std::size_t(1) << 20; size >= sizeof(void*); size /= 2)
      for (void* block; (block = std::malloc(size)) != nullptr; m_taken = block)
        *static_cast<void**>(block) = m_taken;
  }
  ~CNoRoom()
  {
    while (m_taken != nullptr)
    {
      void* const next = *static_cast<void**>(m_taken);
      std::free(m_taken);
      m_taken = next;
    }
    if (m_taking)
      ::setrlimit(RLIMIT_AS, &m_before);
  }
  CNoRoom(const CNoRoom&) = delete;
  CNoRoom& operator=(const CNoRoom&) = delete;

private:
  rlimit m_before{};
  bool m_taking = false;
  void* m_taken = nullptr;
};

// Ends the process: 0 when a run's Ogg output, unwound with no room left while it is written,
// left the old output as it was and no pending file. Made here: a death test's child ends
// without the test's cleanup.
[[noreturn]] void UnwindAnOggOutputWithNoRoom()
{
  bool unwound = false;
  bool left = true;
  {
    const CTempFolder folder("wavelorn-encoder-room-");
    const std::filesystem::path target = folder.Path() / "out.ogg";
    std::ofstream(target) << "old";
    {
      CPendingFile pending;
      std::string error;
      if (!pending.Create(target.string(), error) || !pending.Open(error))
        std::_Exit(2);
      // Two seconds of noise.
      std::vector<float> first(88200);
      std::vector<float> second(88200);
      for (std::size_t n = 0; n < first.size(); ++n)
      {
        first[n] = static_cast<float>(std::sin(0.37 * static_cast<double>(n * n % 9973)));
        second[n] = static_cast<float>(std::cos(0.29 * static_cast<double>(n * n % 7919)));
      }
      const float* const channels[] = {first.data(), second.data()};
      try
      {
        // Given back only once the sink is gone.
        CNoRoom noRoom;
        CFileSink sink;
        if (!sink.Open(pending.GetWritePath(), SF_FORMAT_OGG, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, -1, error))
          std::_Exit(3);
        // In blocks, as a run gives them: the encoder's buffer holds no more than a few, and its
        // end needs more.
        for (int at = 0; at + 512 <= 88200; at += 512)
        {
          const float* const block[] = {first.data() + at, second.data() + at};
          if (!sink.Write(block, 512))
            std::_Exit(4);
        }
        noRoom.Take();
        sink.Write(channels, 1);
      }
      catch (const std::bad_alloc&)
      {
        unwound = true;
      }
    }
    left = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      left = left || entry.path().filename() != "out.ogg";
    std::ifstream kept(target);
    std::string old;
    kept >> old;
    left = left || old != "old";
  }
  std::fprintf(stderr, "%s\n", unwound ? "unwound" : "not unwound");
  std::_Exit(unwound && !left ? 0 : 1);
}

TEST(EncoderRoomTest, AnOggOutputUnwoundWithNoRoomIsGivenUpWithoutACrash)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes reserve more address space than a limit can leave";
  EXPECT_EXIT(UnwindAnOggOutputWithNoRoom(), ::testing::ExitedWithCode(0), "^unwound\n$");
}

} // namespace
