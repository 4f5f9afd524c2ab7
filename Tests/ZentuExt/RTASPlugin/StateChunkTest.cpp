// The custom state chunk: size, save, compare, restore, and chunks that must be refused.

#include "ProcessFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZentuExt::RTASPlugin::kStateChunkType;
using ZentuTest::ProcessFixture;

class ChunkTest : public ProcessFixture
{
protected:
  void SetUp() override { Create(2, 0, 2, 2); }

  std::vector<unsigned char> Save()
  {
    std::int32_t size = 0;
    EXPECT_EQ(process->GetChunkSize(kStateChunkType, &size), 0);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size), 0xEE);
    Header(bytes).fSize = size;
    Header(bytes).fChunkID = kStateChunkType;
    EXPECT_EQ(process->GetChunk(kStateChunkType, &Header(bytes)), 0);
    return bytes;
  }
  static SFicPlugInChunk& Header(std::vector<unsigned char>& bytes)
  {
    return *reinterpret_cast<SFicPlugInChunk*>(bytes.data());
  }
  static std::vector<unsigned char> ChunkOf(const std::string& text, bool terminate = true)
  {
    std::vector<unsigned char> bytes(56, 0);
    bytes.insert(bytes.end(), text.begin(), text.end());
    if (terminate)
      bytes.push_back(0);
    Header(bytes).fSize = static_cast<std::int32_t>(bytes.size());
    Header(bytes).fChunkID = kStateChunkType;
    return bytes;
  }
  bool Equal(std::vector<unsigned char>& chunk)
  {
    bool equal = true;
    EXPECT_EQ(process->CompareChunk(&Header(chunk), &equal), 0);
    return equal;
  }
};

TEST_F(ChunkTest, TheChunkIsTheStateTextAfterTheHeader)
{
  EXPECT_TRUE(process->IsChunkTypeRegistered(kStateChunkType));
  std::vector<unsigned char> chunk = Save();
  const char* text = reinterpret_cast<const char*>(chunk.data() + 56);
  EXPECT_EQ(Header(chunk).fSize, static_cast<std::int32_t>(std::strlen(text) + 57));
  EXPECT_EQ(chunk.back(), 0);
  EXPECT_EQ(std::string(text).find("<Preset>"), std::string(text).find('<', 1));
  EXPECT_NE(std::string(text).find("<paramCount>2</paramCount>"), std::string::npos);
  // Nothing changed in between: the same size again.
  EXPECT_EQ(Save().size(), chunk.size());
}

TEST_F(ChunkTest, CompareSeesParameterChanges)
{
  std::vector<unsigned char> chunk = Save();
  EXPECT_TRUE(Equal(chunk));
  Input(1).SetValue(0.125f);
  EXPECT_FALSE(Equal(chunk));
  std::vector<unsigned char> later = Save();
  EXPECT_TRUE(Equal(later));
}

TEST_F(ChunkTest, RestoreBringsBackTheParameters)
{
  Input(1).SetValue(0.125f);
  Input(2).SetValue(3.0f);
  std::vector<unsigned char> chunk = Save();
  Input(1).SetValue(0.9f);
  Input(2).SetValue(0.0f);
  host.calls.clear();
  EXPECT_EQ(process->SetChunk(kStateChunkType, &Header(chunk)), 0);
  EXPECT_EQ(Input(1).GetValue(), 0.125f);
  EXPECT_EQ(Input(2).GetValue(), 3.0f);
  EXPECT_FALSE(host.calls.empty()); // the host's controls follow
  EXPECT_TRUE(Equal(chunk));
}

TEST_F(ChunkTest, HostileChunksChangeNothing)
{
  Input(1).SetValue(0.125f);
  std::vector<unsigned char> good = Save();
  const std::string text(reinterpret_cast<const char*>(good.data() + 56));
  std::vector<unsigned char> garbled = ChunkOf("<Preset><inputParams><param0>0.9");
  std::vector<unsigned char> unterminated = ChunkOf(text, false);
  std::vector<unsigned char> shortened = good;
  Header(shortened).fSize = 56;
  std::vector<unsigned char> negative = good;
  Header(negative).fSize = -1;
  std::vector<unsigned char> oversized = good;
  Header(oversized).fSize = 0x7FFFFFFF;
  std::vector<unsigned char> cut = good;
  Header(cut).fSize -= 1;                         // the last byte inside is not the NUL
  std::vector<unsigned char> empty = ChunkOf(""); // exactly 57 bytes

  struct Case
  {
    const char* name;
    std::vector<unsigned char>* chunk;
  };
  const Case cases[] = {{"garbled", &garbled},        {"unterminated", &unterminated}, {"short", &shortened},
                        {"negative size", &negative}, {"oversized", &oversized},       {"cut", &cut},
                        {"empty text", &empty}};
  for (const Case& c : cases)
  {
    process->SetChunk(kStateChunkType, &Header(*c.chunk));
    EXPECT_EQ(Input(1).GetValue(), 0.125f) << c.name;
    EXPECT_FALSE(Equal(*c.chunk)) << c.name;
  }
  EXPECT_TRUE(Equal(good));
}

TEST_F(ChunkTest, AChunkTooSmallForTheStateIsLeftAlone)
{
  std::vector<unsigned char> chunk = Save();
  Input(1).SetValue(0.123456789f); // the state text grows
  std::vector<unsigned char> before = chunk;
  process->GetChunk(kStateChunkType, &Header(chunk));
  EXPECT_EQ(chunk, before);
}

// A control moves between the host's two calls. A state that grew no longer fits the buffer
// the host sized, so the host gets the state that was measured; one that shrank fits and is
// given as it is now. Never a blank or partial chunk.
TEST_F(ChunkTest, AControlMovedBetweenSizeAndChunkStillGivesACompleteState)
{
  struct Case
  {
    float measured;
    float then;
    float saved;
  };
  const Case cases[] = {{0.5f, 0.123456789f, 0.5f}, {0.123456789f, 0.5f, 0.5f}};
  for (const Case& c : cases)
  {
    Input(1).SetValue(c.measured);
    std::int32_t size = 0;
    process->GetChunkSize(kStateChunkType, &size);
    std::vector<unsigned char> chunk(static_cast<std::size_t>(size), 0);
    Header(chunk).fSize = size;
    Header(chunk).fChunkID = kStateChunkType;
    Input(1).SetValue(c.then);
    EXPECT_EQ(process->GetChunk(kStateChunkType, &Header(chunk)), 0);

    const char* text = reinterpret_cast<const char*>(chunk.data() + 56);
    ASSERT_LE(Header(chunk).fSize, size) << c.measured;
    EXPECT_EQ(Header(chunk).fSize, static_cast<std::int32_t>(std::strlen(text) + 57)) << c.measured;
    Input(1).SetValue(0.9f);
    process->SetChunk(kStateChunkType, &Header(chunk));
    EXPECT_EQ(Input(1).GetValue(), c.saved) << c.measured;
  }
}

// Two threads of the host save the same instance: one's save between the other's two calls
// leaves it the state it measured, and the grown state still comes back whole.
TEST_F(ChunkTest, AnotherThreadsSaveBetweenSizeAndChunkLeavesTheMeasuredState)
{
  Input(1).SetValue(0.5f);
  std::int32_t size = 0;
  process->GetChunkSize(kStateChunkType, &size);
  std::vector<unsigned char> chunk(static_cast<std::size_t>(size), 0);
  Header(chunk).fSize = size;
  Header(chunk).fChunkID = kStateChunkType;
  std::vector<unsigned char> other;
  std::thread([&] { other = Save(); }).join();
  ASSERT_GT(other.size(), 57u);
  Input(1).SetValue(0.123456789f); // the state text grows past the measured size
  EXPECT_EQ(process->GetChunk(kStateChunkType, &Header(chunk)), 0);

  const char* text = reinterpret_cast<const char*>(chunk.data() + 56);
  ASSERT_LE(Header(chunk).fSize, size);
  EXPECT_EQ(Header(chunk).fSize, static_cast<std::int32_t>(std::strlen(text) + 57));
  process->SetChunk(kStateChunkType, &Header(chunk));
  EXPECT_EQ(Input(1).GetValue(), 0.5f);
}

// Holds the first control change after Arm inside the host's call (so inside the restore that
// made it) until Release.
class CHeldControlHost : public ZentuTest::CControlRecorder
{
public:
  void Arm() { m_armed = true; }
  void OnControlValueSet(std::int32_t index, std::int32_t value) override
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_armed)
    {
      CControlRecorder::OnControlValueSet(index, value);
      return;
    }
    m_armed = false;
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_released; });
  }
  // Until a change is held, or the restore that should have made one is over.
  void WaitUntilHeldOrOver()
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_held || m_over; });
  }
  void Over()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_over = true;
    m_changed.notify_all();
  }
  void Release()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_armed = false;
  bool m_held = false;
  bool m_over = false;
  bool m_released = false;
};

// The system call the thread sleeps in ("running" when it runs), or an empty text when the
// system does not tell. Read without allocating, so that the reader takes no lock the thread
// might wait for.
void SystemCallOf(long thread, char (&text)[32])
{
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%ld/syscall", thread);
  text[0] = 0;
  const int file = ::open(path, O_RDONLY);
  if (file < 0)
    return;
  const ssize_t length = ::read(file, text, sizeof text - 1);
  ::close(file);
  text[length > 0 ? length : 0] = 0;
}

// Whether the thread sleeps in a futex wait, as one waiting for a lock does.
bool WaitsInAFutex(long thread)
{
  char text[32];
  SystemCallOf(thread, text);
  return text[0] >= '0' && text[0] <= '9' && std::strtol(text, nullptr, 10) == SYS_futex;
}

// One thread restores a state and is held inside the restore, between the two parameters it
// changes; another saves meanwhile. The save waits for the whole restore and gives the restored
// state, never half of it. The saving thread is let go on as soon as it either finishes (it got
// in beside the restore) or sleeps waiting (for the state lock): no timing decides.
TEST_F(ChunkTest, ASaveWhileAnotherThreadRestoresWaitsForTheWholeState)
{
  char call[32];
  SystemCallOf(static_cast<long>(::syscall(SYS_gettid)), call);
  if (call[0] == 0)
    GTEST_SKIP() << "the system does not tell what a thread waits in";
  Input(1).SetValue(0.125f);
  Input(2).SetValue(3.0f);
  std::vector<unsigned char> restored = Save();
  Input(1).SetValue(0.9f);
  Input(2).SetValue(0.0f);

  CHeldControlHost held;
  process->SetControlHost(&held);
  held.Arm();
  std::thread restorer([&] {
    process->SetChunk(kStateChunkType, &Header(restored));
    held.Over();
  });
  held.WaitUntilHeldOrOver();
  const bool halfRestored = Input(1).GetValue() == 0.125f && Input(2).GetValue() == 0.0f;

  std::atomic<long> saverId{0};
  std::atomic<bool> saved{false};
  std::vector<unsigned char> other;
  std::thread saver([&] {
    saverId = static_cast<long>(::syscall(SYS_gettid));
    other = Save();
    saved = true;
  });
  while (!saved && !(saverId != 0 && WaitsInAFutex(saverId)))
    std::this_thread::yield();
  const bool savedWhileRestoring = saved;
  held.Release();
  restorer.join();
  saver.join();
  process->SetControlHost(&host);

  EXPECT_TRUE(halfRestored);
  EXPECT_FALSE(savedWhileRestoring);
  std::vector<unsigned char> after = Save();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(other.data() + 56)),
            std::string(reinterpret_cast<const char*>(after.data() + 56)));
  EXPECT_EQ(Input(2).GetValue(), 3.0f);
}

TEST_F(ChunkTest, OtherChunkTypesGoToTheLibrary)
{
  const OSType other = MakeOSType('e', 'l', 's', 'e');
  std::int32_t size = -5;
  process->GetChunkSize(other, &size);
  EXPECT_EQ(size, 56);
  std::vector<unsigned char> chunk = ChunkOf("<Preset><bypass>1</bypass></Preset>");
  Header(chunk).fChunkID = other;
  process->SetChunk(other, &Header(chunk));
  EXPECT_EQ(Input(0).GetValue(), 0.0f);
  EXPECT_TRUE(Equal(chunk));
}

} // namespace
