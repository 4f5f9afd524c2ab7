// The plug-in module as the host sees it: its exports, its identity, audio that passes through
// bit for bit, its controls and its state chunk.

#include "HostFixture.h"
#include "HostWindow.h"
#include "Support/TestSeed.h"

#include "Platform/RTAS/ControlValue.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

using ZentuTest::HostFixture;

// Opens the module on its own, without the fixture. A lookup through a handle also searches the
// libraries the module depends on, so a name in the hidden list must be exported by none of them
// either.
TEST(ModuleExportsTest, OnlyTheEntryPointsAreVisible)
{
  // RTLD_NOW binds every function at load, so an unresolved one fails here with dlerror's text
  // instead of at its first call; RTLD_LOCAL keeps the module's names out of other libraries'
  // lookups.
  void* handle = dlopen(ZentuTest::ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_NE(dlsym(handle, "NewPlugIn"), nullptr);
  EXPECT_NE(dlsym(handle, "_PI_GetRoutineDescriptor"), nullptr);
  for (const char* hidden : {"OpenPlugIn", "ClosePlugIn", "GetProcessGroup", "_Z18CreateProcessGroupv",
                             "_ZN8ZentuExt11RTASPlugin19CreateEffectProcessEv"})
    EXPECT_EQ(dlsym(handle, hidden), nullptr) << hidden;
  dlclose(handle);
}

using ModuleTest = HostFixture;

// The types are looked up by a pair of numbers, and their order counts: (2, 2) must be index 0 and
// (1, 1) index 1.
TEST_F(ModuleTest, ListsItsIdentityAndTypes)
{
  const std::string description = module.Describe();
  EXPECT_NE(description.find("Ostrel's Wavelorn | OA Wavelorn | OAWavlrn"), std::string::npos) << description;
  EXPECT_NE(description.find("Ostrel Audio | OSL (vyrn)"), std::string::npos);
  EXPECT_NE(description.find("Plug-in id:    1237"), std::string::npos);
  EXPECT_EQ(module.FindType(2, 2), 0);
  EXPECT_EQ(module.FindType(1, 1), 1);
}

// 6000 samples are no whole number of blocks of 13, 512 or 4096: 7, 368 and 1904 are left over.
TEST_F(ModuleTest, AudioPassesThroughBitForBit)
{
  const unsigned seed = ZentuTest::TestSeed();
  ZENTU_TRACE_SEED(seed);
  for (int channels : {2, 1})
  {
    for (int block : {1, 13, 512, 4096})
    {
      Insert(channels);
      Set("View Mode", "Trigger");
      const auto signal = TestSignal(channels, 6000, seed);
      const auto out = Render(signal, block);
      // memcmp compares bit patterns, so even 0.0 turned into -0.0 fails, which a comparison of
      // floats would let through.
      for (int c = 0; c < channels; ++c)
        EXPECT_EQ(std::memcmp(out[static_cast<std::size_t>(c)].data(), signal[static_cast<std::size_t>(c)].data(),
                              signal[0].size() * sizeof(float)),
                  0)
            << channels << " channels, block " << block << ", channel " << c << ", seed " << seed;
    }
  }
}

// What a person and a host do during playback (bypass toggled, every control moved by the host,
// MIDI controller messages, the editor open and pumped) never touches the audio.
TEST_F(ModuleTest, AudioPassesThroughBitForBitWhileControlsMove)
{
  const unsigned seed = ZentuTest::TestSeed();
  ZENTU_TRACE_SEED(seed);
  // The instance has to exist before the editor, which attaches to its process.
  Insert(2);
  WavelornHost::CHostWindow editor("Wavelorn");
  ASSERT_TRUE(editor.Attach(instance->GetProcess()));
  const auto signal = TestSignal(2, 44100, seed);
  const struct
  {
    const char* name;
    const char* value;
  } moves[] = {{"Bypass", "On"}, {"View Mode", "Loop"},    {"Bypass", "Off"},         {"Stereo Mode", "Mid-Side"},
               {"Delay", "120"}, {"View Mode", "Trigger"}, {"Trigger Value", "0.25"}, {"Trigger Direction", "Down"},
               {"Sync", "On"},   {"Bypass", "On"},         {"Bypass", "Off"},         {"Stereo Mode", "Stereo"}};
  constexpr int kBlock = 441;
  std::vector<std::vector<float>> out(2, std::vector<float>(signal[0].size(), 0.0f));
  std::size_t move = 0;
  // 44100 samples make 100 blocks of 441, so the controller number below runs from 0 to 99; the
  // remainder by 120 would keep a longer run clear of MIDI's channel mode messages, 120 to 127.
  for (std::size_t start = 0; start < signal[0].size(); start += kBlock)
  {
    const int count = static_cast<int>(std::min<std::size_t>(kBlock, signal[0].size() - start));
    // A control moves before blocks 0, 8, 16 and so on: 100 blocks give 13 such places, enough for
    // the 12 moves.
    if (start % (kBlock * 8) == 0 && move < std::size(moves))
    {
      Set(moves[move].name, moves[move].value);
      ++move;
    }
    // Controller messages anywhere in the block, mapped or not.
    instance->QueueMIDI(count / 2, 0xB0, static_cast<unsigned char>(start / kBlock % 120), 64);
    // The render takes pointers to writable samples, so it gets copies: the signal stays as it was
    // for the comparison at the end.
    std::vector<float> left(signal[0].begin() + long(start), signal[0].begin() + long(start) + count);
    std::vector<float> right(signal[1].begin() + long(start), signal[1].begin() + long(start) + count);
    float* in[] = {left.data(), right.data()};
    float* outs[] = {out[0].data() + start, out[1].data() + start};
    instance->Render(in, outs, count);
    editor.Pump();
  }
  // Without this, a shorter signal or a longer list could leave moves untried and the test would
  // still pass.
  EXPECT_EQ(move, std::size(moves));
  for (int c = 0; c < 2; ++c)
    EXPECT_EQ(std::memcmp(out[std::size_t(c)].data(), signal[std::size_t(c)].data(), signal[0].size() * sizeof(float)),
              0)
        << "channel " << c;
  editor.Detach();
}

// Controls are numbered from 1, so names[0] belongs to control 1. Text is parsed to a value on the
// whole 32-bit scale, and for the controls with named settings the value is turned back into text.
TEST_F(ModuleTest, ControlsConvertBothWays)
{
  Insert(2);
  ASSERT_EQ(instance->GetProcess().GetNumControls(), 7);
  const char* const names[] = {"Bypass", "Stereo Mode",   "View Mode",        "Sync",
                               "Delay",  "Trigger Value", "Trigger Direction"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(instance->GetControlName(i + 1), names[i]);

  struct Case
  {
    const char* name;
    const char* text;
    std::int32_t value;
    const char* shown;
  };
  // Delay shows the scale: 0 to 300 spans INT32_MIN to INT32_MAX, so 150 lands on 0. The
  // lower-case "off" and "loop" must be accepted yet shown as "Off" and "Loop".
  const Case cases[] = {
      {"Bypass", "On", INT32_MAX, "On"},
      {"Bypass", "off", INT32_MIN, "Off"},
      {"View Mode", "Flow", INT32_MIN, "Flow"},
      {"View Mode", "loop", 0, "Loop"}, // floor(0.5 * (2^32 - 1) - 2^31 + 0.5)
      {"View Mode", "Trigger", INT32_MAX, "Trigger"},
      {"Delay", "150", 0, nullptr},
      {"Delay", "300", INT32_MAX, nullptr},
      {"Delay", "-5", INT32_MIN, nullptr}, // clamped
      {"Trigger Value", "0.5", FloatToControlValue(0.5f, -1.0f, 1.0f), nullptr},
      {"Trigger Direction", "Down", INT32_MAX, "Down"},
  };
  for (const Case& c : cases)
  {
    // Starts at 1, which no written-out case expects, so a parse that succeeds without storing a
    // value is noticed.
    std::int32_t value = 1;
    ASSERT_TRUE(instance->ParseValue(Control(c.name), c.text, value)) << c.name << "=" << c.text;
    EXPECT_EQ(value, c.value) << c.name << "=" << c.text;
    if (c.shown != nullptr)
    {
      EXPECT_EQ(instance->GetValueText(Control(c.name), value), c.shown) << c.name;
    }
  }
  // A number out of range is clamped, as -5 is above, but text that is no number or no known
  // setting is refused.
  std::int32_t unused = 0;
  EXPECT_FALSE(instance->ParseValue(Control("View Mode"), "Sideways", unused));
  EXPECT_FALSE(instance->ParseValue(Control("Delay"), "soon", unused));
}

TEST_F(ModuleTest, TheStateChunkIsSavedComparedAndRestored)
{
  Insert(2);
  Set("View Mode", "Loop");
  Set("Delay", "120");
  std::vector<unsigned char> saved;
  ASSERT_TRUE(instance->SaveState(saved));
  // The text starts after a 56-byte header. The size must be 56, the text's length and 1 for its
  // terminator, so nothing may follow the zero byte.
  const char* text = reinterpret_cast<const char*>(saved.data() + 56);
  EXPECT_EQ(saved.size(), std::strlen(text) + 57);
  // The text holds settings in their own units, 1 for Loop and 120 for the delay, not 32-bit
  // control values.
  EXPECT_NE(std::string(text).find("<param1>1</param1>"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find("<param3>120</param3>"), std::string::npos) << text;
  EXPECT_TRUE(instance->CompareState(saved));

  Set("Delay", "30");
  EXPECT_FALSE(instance->CompareState(saved));
  std::string error;
  ASSERT_TRUE(instance->LoadState(saved, error)) << error;
  EXPECT_TRUE(instance->CompareState(saved));
  EXPECT_EQ(instance->GetValueText(Control("View Mode"), instance->GetControlValue(Control("View Mode"))), "Loop");

  // A fresh instance takes the same state.
  Insert(2);
  // The new instance must differ first, or the comparison after the load would prove nothing.
  EXPECT_FALSE(instance->CompareState(saved));
  ASSERT_TRUE(instance->LoadState(saved, error));
  EXPECT_TRUE(instance->CompareState(saved));
}

// The instance stays at a delay of 120, the state in saved, while the chunks are tried; comparing
// with saved afterwards shows whether one of them got through.
TEST_F(ModuleTest, HostileChunksAreRefusedAndChangeNothing)
{
  Insert(2);
  Set("Delay", "300");
  std::vector<unsigned char> other;
  ASSERT_TRUE(instance->SaveState(other));
  Set("Delay", "120");
  std::vector<unsigned char> saved;
  ASSERT_TRUE(instance->SaveState(saved));

  // Another state with elements nested inside its root: past the plug-in's limit none of it is
  // taken, at the limit it is.
  const auto nestedIn = [&other](int levels) {
    std::string text(other.begin() + 56, other.end() - 1);
    std::string nested;
    for (int i = 0; i < levels; ++i)
      nested += "<a>";
    for (int i = 0; i < levels; ++i)
      nested += "</a>";
    // 8 is the length of "<Preset>", so the nested elements go directly inside the root.
    text.insert(text.find("<Preset>") + 8, nested);
    const std::string bytes = std::string(other.begin(), other.begin() + 56) + text + '\0';
    std::vector<unsigned char> chunk(bytes.begin(), bytes.end());
    // The size field must follow the longer text; otherwise the chunk could be refused for its
    // size and not its depth.
    reinterpret_cast<SFicPlugInChunk*>(chunk.data())->fSize = static_cast<std::int32_t>(chunk.size());
    return chunk;
  };
  // Checked before nestedIn is called: with no root found, npos + 8 would wrap to 7 and the
  // elements would land inside other text.
  ASSERT_NE(std::string(other.begin(), other.end()).find("<Preset>"), std::string::npos);
  std::vector<unsigned char> deep = nestedIn(64);

  std::vector<unsigned char> unterminated = saved;
  unterminated.back() = '>';
  std::vector<unsigned char> garbage = saved;
  // 57 is the header and the terminator, so only the text is overwritten and it still ends in a
  // zero byte.
  std::memset(garbage.data() + 56, 'A', garbage.size() - 57);
  std::vector<unsigned char> headerOnly(saved.begin(), saved.begin() + 56);
  reinterpret_cast<SFicPlugInChunk*>(headerOnly.data())->fSize = 56;
  std::vector<unsigned char> lying = saved;
  reinterpret_cast<SFicPlugInChunk*>(lying.data())->fSize = static_cast<std::int32_t>(saved.size()) + 1000;

  std::string error;
  // The results are not checked here; what counts is that the state is unchanged afterwards.
  for (auto* chunk : {&unterminated, &garbage, &headerOnly, &deep})
    instance->LoadState(*chunk, error);
  EXPECT_FALSE(instance->LoadState(lying, error)); // the host holds fewer bytes than it claims
  EXPECT_FALSE(instance->LoadState(std::vector<unsigned char>(10, 0), error));
  EXPECT_TRUE(instance->CompareState(saved));
  // One level fewer than deep, built the same way, must load and bring the delay of 300, which
  // shows that depth alone kept the other out.
  instance->LoadState(nestedIn(63), error);
  EXPECT_FALSE(instance->CompareState(saved));
}

} // namespace
