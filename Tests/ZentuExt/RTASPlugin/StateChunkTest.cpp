// The custom state chunk: size, save, compare, restore, and chunks that must be refused.

#include "ProcessFixture.h"

#include <gtest/gtest.h>

#include <cstring>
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
