// Many instances of the module at once, as a host runs them: each rendered on a thread of its
// own, their states saved and moved between them on another thread, host controls moved and an
// editor opened on the GUI thread. The audio passes bit for bit and no save fails or comes back
// blank. Sized by counts, not by time, so that it also runs in the sanitizer builds.

#include "HostFixture.h"
#include "HostWindow.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using WavelornHost::CHostInstance;
using WavelornHost::CHostWindow;

constexpr int kInstances = 4;
constexpr int kChannels = 2;
constexpr std::size_t kFrames = 4096;
// Each render thread goes over the signal at least this often, and on until the states are done.
constexpr int kLeastPasses = ZentuTest::kUnderSanitizer ? 2 : 8;
constexpr int kStateRounds = ZentuTest::kUnderSanitizer ? 4 : 12;

class ManyInstancesTest : public ZentuTest::HostFixture
{
protected:
  // A host control change of the GUI thread: control name and the texts it cycles through.
  struct SControlMove
  {
    const char* name;
    std::vector<const char*> texts;
  };

  std::vector<std::unique_ptr<CHostInstance>> InsertMany()
  {
    std::vector<std::unique_ptr<CHostInstance>> instances;
    for (int i = 0; i < kInstances; ++i)
    {
      Insert(kChannels);
      instances.push_back(std::move(instance));
    }
    return instances;
  }
};

// Renders the signal through the instance in blocks of changing size; answers how many blocks
// did not come out as they went in.
int RenderAndCompare(CHostInstance& instance, const std::vector<std::vector<float>>& signal)
{
  static constexpr int kBlocks[] = {64, 13, 512, 1, 256};
  std::vector<std::vector<float>> in = signal;
  std::vector<std::vector<float>> out(kChannels, std::vector<float>(kFrames, 0.0f));
  int wrong = 0;
  int which = 0;
  for (std::size_t start = 0; start < kFrames;)
  {
    const std::size_t count = std::min<std::size_t>(kBlocks[which++ % 5], kFrames - start);
    float* inputs[kChannels];
    float* outputs[kChannels];
    for (int c = 0; c < kChannels; ++c)
    {
      inputs[c] = in[c].data() + start;
      outputs[c] = out[c].data() + start;
    }
    instance.Render(inputs, outputs, static_cast<int>(count));
    for (int c = 0; c < kChannels; ++c)
      if (std::memcmp(outputs[c], signal[c].data() + start, count * sizeof(float)) != 0)
        ++wrong;
    start += count;
  }
  return wrong;
}

// A saved chunk holds the whole state text: its size counts the text and its NUL.
bool HoldsState(const std::vector<unsigned char>& chunk)
{
  if (chunk.size() <= 57 || chunk.back() != 0)
    return false;
  const char* text = reinterpret_cast<const char*>(chunk.data() + 56);
  return std::strlen(text) + 57 == chunk.size() && std::string(text).find("<Preset>") != std::string::npos;
}

TEST_F(ManyInstancesTest, RenderedSavedRestoredAndEditedAtOnceNothingIsLost)
{
  const unsigned seed = static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed());
  const auto signal = TestSignal(kChannels, kFrames, seed);
  std::vector<std::unique_ptr<CHostInstance>> instances = InsertMany();
  const SControlMove moves[] = {{"Delay", {"0", "120", "300", "7.5"}},
                                {"View Mode", {"Flow", "Loop", "Trigger"}},
                                {"Trigger Value", {"0.5", "-1", "0.123456789"}},
                                {"Stereo Mode", {"Mid-Side", "Stereo"}}};
  struct SControlValue
  {
    std::int32_t control;
    std::int32_t value;
  };
  std::vector<SControlValue> values;
  SControlValue shortest{instances[0]->FindControl("Trigger Value"), 0};
  SControlValue longest = shortest;
  ASSERT_TRUE(instances[0]->ParseValue(shortest.control, "0", shortest.value));
  ASSERT_TRUE(instances[0]->ParseValue(longest.control, "-0.123456789", longest.value));
  for (const SControlMove& move : moves)
    for (const char* text : move.texts)
    {
      SControlValue value{instances[0]->FindControl(move.name), 0};
      ASSERT_TRUE(instances[0]->ParseValue(value.control, text, value.value)) << move.name << "=" << text;
      values.push_back(value);
    }

  // The instance whose state is being saved: its state text keeps growing and shrinking.
  std::atomic<int> saving{0};
  std::atomic<bool> statesDone{false};
  std::atomic<int> running{kInstances + 1};
  std::atomic<int> wrongBlocks{0};
  std::atomic<int> failedSaves{0};
  std::atomic<int> blankSaves{0};
  std::atomic<int> refusedLoads{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kInstances; ++i)
    threads.emplace_back([&, i] {
      for (int pass = 0; pass < kLeastPasses || !statesDone.load(); ++pass)
        wrongBlocks += RenderAndCompare(*instances[static_cast<std::size_t>(i)], signal);
      --running;
    });
  // Saves each instance and gives its state to the next one.
  threads.emplace_back([&] {
    for (int round = 0; round < kStateRounds; ++round)
      for (int i = 0; i < kInstances; ++i)
      {
        saving = i;
        std::vector<unsigned char> chunk;
        if (!instances[static_cast<std::size_t>(i)]->SaveState(chunk))
        {
          ++failedSaves;
          continue;
        }
        if (!HoldsState(chunk))
          ++blankSaves;
        std::string error;
        if (!instances[static_cast<std::size_t>((i + 1) % kInstances)]->LoadState(chunk, error))
          ++refusedLoads;
      }
    statesDone = true;
    --running;
  });

  // The GUI thread: opens an editor, moves host controls and answers the editor's calls.
  CHostWindow window("Wavelorn");
  EXPECT_TRUE(window.Attach(instances[0]->GetProcess()));
  for (std::size_t step = 0; running.load() > 0; ++step)
  {
    window.Pump();
    const SControlValue& value = values[step % values.size()];
    instances[step % kInstances]->SetControl(value.control, value.value);
    const SControlValue& toggle = step % 2 == 0 ? shortest : longest;
    instances[static_cast<std::size_t>(saving.load())]->SetControl(toggle.control, toggle.value);
    std::this_thread::yield();
  }
  for (std::thread& thread : threads)
    thread.join();
  window.Detach();

  EXPECT_EQ(wrongBlocks.load(), 0) << "seed " << seed;
  EXPECT_EQ(failedSaves.load(), 0);
  EXPECT_EQ(blankSaves.load(), 0);
  EXPECT_EQ(refusedLoads.load(), 0);
}

} // namespace
