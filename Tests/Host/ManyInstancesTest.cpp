// Many instances of the module at once, as a host runs them: each rendered on a thread of its
// own, their states saved and moved between them on another thread, host controls moved and
// editors opened and closed on the GUI thread, instance after instance, while the states move.
// The GUI thread also compares the open editor's instance with a saved state, as hosts do. The
// audio passes bit for bit and no save fails or comes back blank, also while an editor opens
// (its undo history reads the state), is compared or closes (a save waiting for the window
// thread), and the thread sanitizer finds no state read while another thread writes it. Sized
// by counts, not by time, so that it also runs in the sanitizer builds.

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
// Editors opened and closed, one instance after the other; while each is open the state thread
// saves and loads its instance this often.
constexpr int kEditorOpenings = ZentuTest::kUnderSanitizer ? 12 : 24;
constexpr int kMovesPerOpening = 3;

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

  // What the GUI thread compares the states with.
  std::vector<unsigned char> saved;
  ASSERT_TRUE(instances[0]->SaveState(saved));

  // The instance whose state is being saved: its state text keeps growing and shrinking.
  std::atomic<int> saving{0};
  // The instance whose editor is open or closing, and the moves through it since it opened.
  std::atomic<int> edited{0};
  std::atomic<int> editedMoves{0};
  std::atomic<bool> statesDone{false};
  std::atomic<bool> editorsDone{false};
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
  // Saves an instance and gives its state to another one.
  const auto move = [&](int from, int to) {
    saving = from;
    std::vector<unsigned char> chunk;
    if (!instances[static_cast<std::size_t>(from)]->SaveState(chunk))
    {
      ++failedSaves;
      return;
    }
    if (!HoldsState(chunk))
      ++blankSaves;
    std::string error;
    if (!instances[static_cast<std::size_t>(to)]->LoadState(chunk, error))
      ++refusedLoads;
  };
  // Moves each instance's state to the next one, and between each move the state of the
  // instance whose editor is open (or closing) out of it and back, and another one's into it.
  threads.emplace_back([&] {
    for (int round = 0; round < kStateRounds || !editorsDone.load(); ++round)
      for (int i = 0; i < kInstances; ++i)
      {
        move(i, (i + 1) % kInstances);
        const int open = edited.load();
        move((open + 1) % kInstances, open);
        // From here the GUI thread may close the editor: the save below races its closing.
        ++editedMoves;
        move(open, open);
      }
    statesDone = true;
    --running;
  });

  // The GUI thread: opens and closes the editors, moves host controls, answers the editors'
  // calls and, as hosts do to learn whether a session changed, compares the state of the
  // instance whose editor is open with a saved one.
  CHostWindow window("Wavelorn");
  std::size_t step = 0;
  const auto pumpAndMove = [&] {
    window.Pump();
    instances[static_cast<std::size_t>(edited.load())]->CompareState(saved);
    const SControlValue& value = values[step % values.size()];
    instances[step % kInstances]->SetControl(value.control, value.value);
    const SControlValue& toggle = step % 2 == 0 ? shortest : longest;
    instances[static_cast<std::size_t>(saving.load())]->SetControl(toggle.control, toggle.value);
    ++step;
    std::this_thread::yield();
  };
  for (int opening = 0; opening < kEditorOpenings; ++opening)
  {
    const int k = opening % kInstances;
    edited = k;
    editedMoves = 0;
    EXPECT_TRUE(window.Attach(instances[static_cast<std::size_t>(k)]->GetProcess()));
    while (editedMoves.load() < kMovesPerOpening && running.load() > 0)
      pumpAndMove();
    window.Detach();
  }
  editorsDone = true;
  while (running.load() > 0)
    pumpAndMove();
  for (std::thread& thread : threads)
    thread.join();

  EXPECT_EQ(wrongBlocks.load(), 0) << "seed " << seed;
  EXPECT_EQ(failedSaves.load(), 0);
  EXPECT_EQ(blankSaves.load(), 0);
  EXPECT_EQ(refusedLoads.load(), 0);
}

} // namespace
