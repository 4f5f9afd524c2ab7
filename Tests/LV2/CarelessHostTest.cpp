// The plug-in under a host that breaks its side of the contract: ports numbered past the last,
// MIDI sequences that claim more than their buffers hold, a process that ends with instances and
// editors alive, an instance cleaned up before its editor. Buffers end at an unreadable page, so that a read past them crashes at once.

#include "Lv2Host.h"

#include "Host/StateChunk.h"

#include "HostInstance.h"
#include "InlineDisplay.h"
#include "Lv2Instance.h"

#include "Support/EnvironmentGuard.h"
#include "Support/Eventually.h"
#include "Support/ProcessEnd.h"
#include "Support/TempFolder.h"
#include "Support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZentuTest::CLv2Features;
using ZentuTest::CLv2World;
using ZentuTest::Lv2InstancePtr;

constexpr const char* kStereo = "urn:ostrel:wavelorn#stereo";
constexpr const char* kMono = "urn:ostrel:wavelorn#mono";
constexpr std::uint32_t kBlock = 256;

// Bytes that end where an unreadable page begins.
class CGuardedBytes
{
public:
  explicit CGuardedBytes(std::size_t size) : m_page(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
  {
    m_length = (size + m_page - 1) / m_page * m_page + m_page;
    void* mapped = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
      return;
    m_start = static_cast<unsigned char*>(mapped);
    mprotect(m_start + m_length - m_page, m_page, PROT_NONE);
    m_bytes = m_start + m_length - m_page - size;
    std::memset(m_bytes, 0, size);
  }
  ~CGuardedBytes()
  {
    if (m_start != nullptr)
      munmap(m_start, m_length);
  }
  CGuardedBytes(const CGuardedBytes&) = delete;
  CGuardedBytes& operator=(const CGuardedBytes&) = delete;

  unsigned char* Get() const { return m_bytes; }
  // The unreadable page itself.
  void* Guard() const { return m_start + m_length - m_page; }

private:
  std::size_t m_page;
  std::size_t m_length = 0;
  unsigned char* m_start = nullptr;
  unsigned char* m_bytes = nullptr;
};

// One instance with every port on memory of the test's: controls at their defaults, silence in.
// sequenceBytes: the atom port's buffer as the host's options announce it (0: not announced);
// extra: features the host gives besides its usual ones.
class CCarelessHost
{
public:
  CCarelessHost(const CLv2World& world, const char* uri, std::int32_t sequenceBytes = 0,
                const std::vector<const LV2_Feature*>& extra = {})
    : m_plugin(world.Plugin(uri)), m_maxBlock(static_cast<std::int32_t>(kBlock)), m_sequenceBytes(sequenceBytes)
  {
    if (m_plugin == nullptr)
      return;
    m_options[0] = {LV2_OPTIONS_INSTANCE, 0, m_features.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
                    m_features.Map(LV2_ATOM__Int), &m_maxBlock};
    m_options[1] = {LV2_OPTIONS_INSTANCE, 0, m_features.Map(LV2_BUF_SIZE__sequenceSize), sizeof(std::int32_t),
                    m_features.Map(LV2_ATOM__Int), &m_sequenceBytes};
    m_options[sequenceBytes > 0 ? 2 : 1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    m_optionsFeature = {LV2_OPTIONS__options, m_options};
    for (const LV2_Feature* const* feature = m_features.Get(); *feature != nullptr; ++feature)
      if (std::strcmp((*feature)->URI, LV2_OPTIONS__options) != 0)
        m_all.push_back(*feature);
    m_all.push_back(&m_optionsFeature);
    m_unmapFeature = {LV2_URID__unmap, m_features.GetUnmap()};
    m_all.push_back(&m_unmapFeature);
    m_all.insert(m_all.end(), extra.begin(), extra.end());
    m_all.push_back(nullptr);
    m_instance.reset(lilv_plugin_instantiate(m_plugin, 48000, m_all.data()));
    if (m_instance == nullptr)
      return;
    const std::uint32_t ports = lilv_plugin_get_num_ports(m_plugin);
    m_memory.assign(ports, std::vector<float>(kBlock, 0.0f));
    std::vector<float> defaults(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(m_plugin, nullptr, nullptr, defaults.data());
    for (std::uint32_t p = 0; p < ports; ++p)
    {
      m_memory[p][0] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
      lilv_instance_connect_port(m_instance.get(), p, m_memory[p].data());
    }
    // The atom port is the port after the controls, as the plug-in lays them out.
    m_midiPort = static_cast<std::uint32_t>(Instance().GetLayout().Midi());
    m_empty.atom = {sizeof(LV2_Atom_Sequence_Body), m_features.Map(LV2_ATOM__Sequence)};
    lilv_instance_connect_port(m_instance.get(), m_midiPort, &m_empty);
    lilv_instance_activate(m_instance.get());
  }

  bool IsMade() const { return m_instance != nullptr; }
  LilvInstance* Get() const { return m_instance.get(); }
  WavelornLV2::CLv2Instance& Instance() const
  {
    return *static_cast<WavelornLV2::CLv2Instance*>(lilv_instance_get_handle(m_instance.get()));
  }
  CLv2Features& Features() { return m_features; }
  std::uint32_t MidiPort() const { return m_midiPort; }
  std::uint32_t PortCount() const { return lilv_plugin_get_num_ports(m_plugin); }
  // What the first output port holds after the last run.
  const std::vector<float>& Output() const { return m_memory[static_cast<std::size_t>(Instance().GetLayout().AudioOut(0))]; }
  void Run() { lilv_instance_run(m_instance.get(), kBlock); }
  // The plug-in's state, as a host saves it.
  std::vector<unsigned char> Save()
  {
    std::vector<unsigned char> saved;
    const LV2_State_Store_Function store = [](LV2_State_Handle handle, std::uint32_t, const void* value,
                                              std::size_t size, std::uint32_t, std::uint32_t) {
      const auto* bytes = static_cast<const unsigned char*>(value);
      static_cast<std::vector<unsigned char>*>(handle)->assign(bytes, bytes + size);
      return LV2_STATE_SUCCESS;
    };
    State()->save(lilv_instance_get_handle(m_instance.get()), store, &saved, 0, m_all.data());
    return saved;
  }
  // Restores a value of that type as the plug-in's state, as a host restores its session.
  LV2_State_Status Restore(const std::vector<unsigned char>& bytes, const char* type)
  {
    struct SValue
    {
      const std::vector<unsigned char>* bytes;
      LV2_URID type;
    } value{&bytes, m_features.Map(type)};
    const LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle handle, std::uint32_t, std::size_t* size,
                                                    std::uint32_t* type, std::uint32_t* flags) -> const void* {
      const auto* given = static_cast<const SValue*>(handle);
      *size = given->bytes->size();
      *type = given->type;
      *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
      return given->bytes->data();
    };
    return State()->restore(lilv_instance_get_handle(m_instance.get()), retrieve, &value, 0, m_all.data());
  }

private:
  const LV2_State_Interface* State() const
  {
    return static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(m_instance.get(), LV2_STATE__interface));
  }

  const LilvPlugin* m_plugin;
  CLv2Features m_features;
  std::int32_t m_maxBlock;
  std::int32_t m_sequenceBytes;
  LV2_Options_Option m_options[3]{};
  LV2_Feature m_optionsFeature{};
  LV2_Feature m_unmapFeature{};
  std::vector<const LV2_Feature*> m_all;
  Lv2InstancePtr m_instance;
  std::vector<std::vector<float>> m_memory;
  LV2_Atom_Sequence m_empty{};
  std::uint32_t m_midiPort = 0;
};

// A port number at or past the count, however large (one that is negative as an int among them),
// leaves every port as it was: the run reads and writes only the ports the host connected.
TEST(CarelessHostTest, PortsPastTheLastAreIgnored)
{
  const CLv2World world;
  for (const char* uri : {kStereo, kMono})
  {
    SCOPED_TRACE(uri);
    CCarelessHost host(world, uri);
    ASSERT_TRUE(host.IsMade()) << host.Features().Log();
    const CGuardedBytes unreadable(8);
    const std::uint32_t count = host.PortCount();
    const std::uint32_t wrong[] = {count, count + 1, 0x7FFFFFFFu, 0x80000000u, 0x80000000u + count - 1, 0xFFFFFFFFu};
    for (std::uint32_t port : wrong)
      lilv_instance_connect_port(host.Get(), port, unreadable.Guard());
    host.Run();
    host.Run();
    EXPECT_EQ(host.Instance().GetHost().GetQueuedMIDI(), 0);
  }
}

// What a sequence holds: its header and events, each at its frame, and the sizes it claims.
class CSequenceBytes
{
public:
  explicit CSequenceBytes(CLv2Features& features) : m_features(features) {}

  void Event(std::int64_t frame, std::vector<std::uint8_t> midi, std::uint32_t claimed = 0)
  {
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + sizeof(LV2_Atom_Event) + (midi.size() + 7) / 8 * 8, 0);
    LV2_Atom_Event event{};
    event.time.frames = frame;
    event.body = {claimed != 0 ? claimed : static_cast<std::uint32_t>(midi.size()), m_features.Map(LV2_MIDI__MidiEvent)};
    std::memcpy(&m_bytes[at], &event, sizeof event);
    std::memcpy(&m_bytes[at + sizeof event], midi.data(), midi.size());
  }
  // The whole sequence: its atom header claims size bytes of body (0: the events'), and the
  // buffer is length bytes (0: as long as the events), the rest zeros.
  std::vector<std::uint8_t> Make(std::uint32_t size = 0, std::size_t length = 0) const
  {
    LV2_Atom_Sequence head{};
    head.atom = {size != 0 ? size : static_cast<std::uint32_t>(sizeof head.body + m_bytes.size()),
                 m_features.Map(LV2_ATOM__Sequence)};
    std::vector<std::uint8_t> all(sizeof head);
    std::memcpy(all.data(), &head, sizeof head);
    all.insert(all.end(), m_bytes.begin(), m_bytes.end());
    all.resize(length != 0 ? length : all.size(), 0);
    return all;
  }

private:
  CLv2Features& m_features;
  std::vector<std::uint8_t> m_bytes;
};

// A sequence that claims more than its buffer, an event header cut by the sequence's end, an
// event whose bytes run past it: read up to the end of what the sequence and the buffer hold,
// never past them. The events wholly inside still reach the instance.
TEST(CarelessHostTest, MidiSequencesThatClaimMoreThanTheyHoldAreReadOnlyWithinThem)
{
  const CLv2World world;
  struct SCase
  {
    const char* label;
    std::int32_t announced; // bufsz:sequenceSize, 0 when not given
    std::function<std::vector<std::uint8_t>(CLv2Features&)> make;
    std::int64_t queued;
  };
  const SCase cases[] = {
      {"a size far past a buffer of 64 bytes", 64,
       [](CLv2Features& features) {
         CSequenceBytes sequence(features);
         sequence.Event(0, {0xB0, 7, 100});
         return sequence.Make(0xFFFFFFF0u, 64);
       },
       1},
      {"an event header across the end", 0,
       [](CLv2Features& features) {
         CSequenceBytes sequence(features);
         sequence.Event(0, {0xB0, 7, 100});
         sequence.Event(10, {0xB0, 7, 90});
         // The second event's time is in, its size and type are not.
         const std::size_t cut = sizeof(LV2_Atom_Sequence) + 24 + 8;
         return sequence.Make(static_cast<std::uint32_t>(cut - sizeof(LV2_Atom)), cut);
       },
       1},
      {"a two-byte event with one byte in", 0,
       [](CLv2Features& features) {
         CSequenceBytes sequence(features);
         sequence.Event(0, {0xB0, 7, 100});
         sequence.Event(5, {0xC0, 5});
         const std::size_t end = sizeof(LV2_Atom_Sequence) + 24 + sizeof(LV2_Atom_Event) + 1;
         // The buffer goes on to the next 8 bytes, past the sequence's end.
         return sequence.Make(static_cast<std::uint32_t>(end - sizeof(LV2_Atom)), (end + 7) / 8 * 8);
       },
       1},
      {"a size past a buffer the host announced smaller", 48,
       [](CLv2Features& features) {
         CSequenceBytes sequence(features);
         sequence.Event(0, {0xB0, 7, 100});
         sequence.Event(3, {0xB0, 7, 90});
         return sequence.Make(0, 48);
       },
       1},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.label);
    CCarelessHost host(world, kStereo, c.announced);
    ASSERT_TRUE(host.IsMade()) << host.Features().Log();
    const std::vector<std::uint8_t> bytes = c.make(host.Features());
    const CGuardedBytes buffer(bytes.size());
    std::memcpy(buffer.Get(), bytes.data(), bytes.size());
    lilv_instance_connect_port(host.Get(), host.MidiPort(), buffer.Get());
    host.Run();
    EXPECT_EQ(host.Instance().GetHost().GetQueuedMIDI(), c.queued);
  }
}

// With controller 70 of channel 1 moving Delay, and Delay moved by it to 300 first, an event of
// the atom port reaches the plug-in's MIDI input, where it moves Delay and where MIDI Learn takes
// its controller from, only when it is one whole channel message: its status, then exactly its
// data bytes, each below 0x80. Any other moves nothing: a byte missing is no 0, a data byte with
// its top bit set is not masked into another, and a message is no longer than its bytes. The
// host's own queue drops such bytes too.
TEST(CarelessHostTest, OnlyWholeChannelMessagesReachTheMidiInput)
{
  const CLv2World world;
  const std::string mapped = ZentuTest::MidiMappedStateChunk(
      "<setting4><channel>1</channel><version>1</version><number>70</number><enabled>1</enabled>"
      "<curve>Linear</curve><min>0</min><max>300</max></setting4>");
  std::vector<std::uint8_t> long70(60000, 0x0A);
  long70[0] = 0xB0;
  long70[1] = 0x46;
  const struct
  {
    const char* label;
    std::vector<std::uint8_t> midi;
    bool reaches;
    const char* delay; // Delay's text after both events
  } cases[] = {
      {"B0 46 0A: controller 70 at 10", {0xB0, 0x46, 0x0A}, true, "23.6"},
      {"B1 46 0A: on another channel", {0xB1, 0x46, 0x0A}, true, "300.0"},
      {"C0 05: a program change, one data byte", {0xC0, 0x05}, true, "300.0"},
      {"B0 46: its value missing", {0xB0, 0x46}, false, "300.0"},
      {"B0 46 8A: a value of 0x80 or more", {0xB0, 0x46, 0x8A}, false, "300.0"},
      {"B0 46 80: a value of 0x80", {0xB0, 0x46, 0x80}, false, "300.0"},
      {"B0 46 7F: a value of 0x7F", {0xB0, 0x46, 0x7F}, true, "300.0"},
      {"B0 C6 0A: a controller of 0x80 or more", {0xB0, 0xC6, 0x0A}, false, "300.0"},
      {"B0 80 0A: a controller of 0x80", {0xB0, 0x80, 0x0A}, false, "300.0"},
      {"C0 80: a program of 0x80", {0xC0, 0x80}, false, "300.0"},
      {"B0 C6 40: what Learn took as controller 70", {0xB0, 0xC6, 0x40}, false, "300.0"},
      {"B0 46 0A 00: a byte more", {0xB0, 0x46, 0x0A, 0x00}, false, "300.0"},
      {"60000 bytes from B0 46 0A on", long70, false, "300.0"},
      {"C0 05 00: a program change with a byte more", {0xC0, 0x05, 0x00}, false, "300.0"},
      {"46 0A: running status", {0x46, 0x0A}, false, "300.0"},
      {"B0: a status alone", {0xB0}, false, "300.0"},
      {"F0 7D B0 46 0A F7: system exclusive around a controller", {0xF0, 0x7D, 0xB0, 0x46, 0x0A, 0xF7}, false, "300.0"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    CCarelessHost host(world, kStereo);
    ASSERT_TRUE(host.IsMade()) << host.Features().Log();
    ASSERT_EQ(host.Restore(std::vector<unsigned char>(mapped.begin(), mapped.end()), LV2_ATOM__Chunk),
              LV2_STATE_SUCCESS)
        << host.Features().Log();
    CSequenceBytes sequence(host.Features());
    sequence.Event(0, {0xB0, 0x46, 0x7F});
    sequence.Event(10, c.midi);
    const std::vector<std::uint8_t> bytes = sequence.Make();
    const CGuardedBytes buffer(bytes.size());
    std::memcpy(buffer.Get(), bytes.data(), bytes.size());
    lilv_instance_connect_port(host.Get(), host.MidiPort(), buffer.Get());
    host.Run();
    WavelornHost::CHostInstance& instance = host.Instance().GetHost();
    const std::int32_t delay = instance.FindControl("Delay");
    EXPECT_EQ(instance.GetQueuedMIDI(), c.reaches ? 2 : 1);
    EXPECT_EQ(instance.GetValueText(delay, instance.GetControlValue(delay)), c.delay);
  }

  CCarelessHost host(world, kStereo);
  ASSERT_TRUE(host.IsMade()) << host.Features().Log();
  WavelornHost::CHostInstance& instance = host.Instance().GetHost();
  for (const auto& bytes : std::vector<std::vector<std::uint8_t>>{{0xB0, 0xC6, 0x0A},
                                                                  {0xB0, 0x46, 0x8A},
                                                                  {0xB0, 0x46, 0x80},
                                                                  {0xB0, 0x80, 0x0A},
                                                                  {0x46, 0x0A, 0},
                                                                  {0xF8, 0, 0}})
    EXPECT_TRUE(instance.QueueMIDI(0, bytes[0], bytes[1], bytes[2])) << "answered as a full queue";
  EXPECT_EQ(instance.GetQueuedMIDI(), 0);
}

// A state the host restores that cannot be restored is told in the words of an LV2 host's log:
// the host's own state, not the host program's files and options, and a value's type by its URI.
TEST(CarelessHostTest, StatesThatCannotBeRestoredAreToldInTheWordsOfTheHost)
{
  const CLv2World world;
  std::vector<unsigned char> good;
  {
    CCarelessHost source(world, kStereo);
    ASSERT_TRUE(source.IsMade());
    good = source.Save();
    ASSERT_GT(good.size(), 100u);
  }
  const auto withHeader = [&good](std::size_t offset, std::uint32_t value) {
    std::vector<unsigned char> bytes = good;
    std::memcpy(&bytes[offset], &value, sizeof value);
    return bytes;
  };
  const std::string preset = "<?xml version=\"1.0\" ?>\n<Preset><version>2</version></Preset>\n";
  const struct
  {
    const char* label;
    std::vector<unsigned char> bytes;
    const char* type;
    std::string said;
  } cases[] = {
      {"a preset", std::vector<unsigned char>(preset.begin(), preset.end()), LV2_ATOM__Chunk,
       "the state the host saved is a preset of the editor's menu, not a state of the plug-in"},
      {"binary data", std::vector<unsigned char>(200, 1), LV2_ATOM__Chunk,
       "the state the host saved is not a state of the plug-in: it holds binary data"},
      {"a size past the end", withHeader(0, 100000), LV2_ATOM__Chunk,
       "the state the host saved: its chunk's size does not match its length; nothing was restored"},
      {"a chunk of another kind", withHeader(20, 0x61626364), LV2_ATOM__Chunk,
       "the state the host saved: it holds a chunk of kind 'abcd', where the plug-in's states are of kind 'vyrn'"},
      {"a string", good, LV2_ATOM__String,
       "the state the host saved is of type " LV2_ATOM__String ", not a chunk of bytes"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    CCarelessHost host(world, kStereo);
    ASSERT_TRUE(host.IsMade());
    EXPECT_NE(host.Restore(c.bytes, c.type), LV2_STATE_SUCCESS);
    const std::string log = host.Features().Log();
    EXPECT_NE(log.find(c.said), std::string::npos) << log;
    for (const char* hostProgramWord : {"--", "state file", "saved state"})
      EXPECT_EQ(log.find(hostProgramWord), std::string::npos) << log;
  }
}

// How an exit probe ended: its wait status and how long its exit took (from its call of exit()
// to its last handler), negative when it timed none.
struct SProbeEnd
{
  int status = -1;
  std::chrono::microseconds exit{-1};
  // Top-level windows that showed after the exit was called, where the probe watched them.
  int windowsAfterExit = 0;
  // How long the first editor's opening took, where the probe measured it.
  std::chrono::microseconds opened{0};

  std::string Said() const
  {
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                               : "status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
};

// The longest an exit may take: it waits only for the host's calls inside the plug-in, which
// return within a moment (a first instance's making the longest, the module's loading in it), and
// never as long as the plug-in's patience with calls that do not return (5 s).
constexpr std::chrono::milliseconds kLongestExit(std::min(1500 * ZENTU_TEST_SLOWDOWN, 4500));

// Runs the exit probe with those arguments to its end, held a moment after its exit handlers (a
// thread still running into what the exit took down shows it before the process is gone), its
// output dropped.
SProbeEnd RunProbe(const std::vector<std::string>& arguments)
{
  const ZentuTest::CTempFolder folder("wavelorn-exit-");
  const std::string timeFile = (folder.Path() / "exit-time").string();
  ZentuTest::STiedStart start;
  start.words = {WAVELORN_EXIT_PROBE, WAVELORN_LV2_BUNDLE};
  start.words.insert(start.words.end(), arguments.begin(), arguments.end());
  const char* const asan = std::getenv("ASAN_OPTIONS");
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::strncmp(*variable, "LD_PRELOAD=", 11) != 0 && std::strncmp(*variable, "ASAN_OPTIONS=", 13) != 0)
      start.environment.emplace_back(*variable);
  start.environment.push_back("LD_PRELOAD=" WAVELORN_EXIT_LINGER);
  start.environment.push_back("WAVELORN_EXIT_TIME=" + timeFile);
  // The preloaded library comes before a sanitizer's runtime, which it does not use. The runtime's
  // own watch of dynamic thread-local blocks (up to GCC 13) takes a block that happens to lie at a
  // certain offset for one with an old C library's header, and its leak check, at an exit called
  // on a thread other than main, then crashes reading what it took for the block's bounds.
  start.environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                              ":verify_asan_link_order=0:intercept_tls_get_addr=0");
  start.opens = {{1, "/dev/null", O_WRONLY}, {2, "/dev/null", O_WRONLY}};
  SProbeEnd end;
  const pid_t pid = ZentuTest::StartTied(start);
  if (pid < 0)
    return end;
  ZentuTest::NoteChild(pid);
  if (!ZentuTest::AwaitEnd(pid, 0, ZentuTest::kPatience, end.status))
    end.status = ZentuTest::EndProcess(pid, ZentuTest::EEnding::kAskFirst, "the exit probe");
  std::ifstream timed(timeFile);
  long long microseconds = -1;
  if (timed >> microseconds)
    end.exit = std::chrono::microseconds(microseconds);
  std::string key;
  long long value = 0;
  while (timed >> key >> value)
    if (key == "windows")
      end.windowsAfterExit = static_cast<int>(value);
    else if (key == "opened")
      end.opened = std::chrono::microseconds(value);
  return end;
}

// Each probe ended with status 0, its exit timed and within the longest; the rounds' count, their
// longest exit and their exits' total are kept as the test's properties.
void ExpectCleanEnds(const std::string& label, const std::vector<SProbeEnd>& ends,
                     std::chrono::microseconds longestExit = kLongestExit)
{
  std::chrono::microseconds longest{0};
  std::chrono::microseconds total{0};
  for (std::size_t round = 0; round < ends.size(); ++round)
  {
    const SProbeEnd& end = ends[round];
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0)
        << label << " round " << round << ": " << end.Said();
    EXPECT_GE(end.exit.count(), 0) << label << " round " << round << ": its exit was not timed";
    EXPECT_LE(end.exit, longestExit) << label << " round " << round << ": its exit waited";
    EXPECT_EQ(end.windowsAfterExit, 0) << label << " round " << round << ": windows showed after its exit";
    longest = std::max(longest, end.exit);
    total += std::max(end.exit, std::chrono::microseconds(0));
  }
  ::testing::Test::RecordProperty(label, std::to_string(ends.size()) + " rounds, longest exit " +
                                             std::to_string(longest.count() / 1000) + " ms, all exits " +
                                             std::to_string(total.count() / 1000) + " ms");
}

// Runs the probe rounds times, several at once as a loaded machine has it; the arguments of each
// round are made from its number.
std::vector<SProbeEnd> RunRounds(int rounds, const std::function<std::vector<std::string>(int round)>& arguments,
                                 int atOnce = 4)
{
  std::vector<SProbeEnd> ends(static_cast<std::size_t>(rounds));
  std::atomic<int> next{0};
  std::vector<std::thread> runners;
  for (int r = 0; r < atOnce; ++r)
    runners.emplace_back([&] {
      for (int round = next++; round < rounds; round = next++)
        ends[static_cast<std::size_t>(round)] = RunProbe(arguments(round));
    });
  for (std::thread& runner : runners)
    runner.join();
  return ends;
}

// A process that ends with exit(0) and every instance, and an editor, still alive: a host ending
// on a signal handler that calls exit, or a script that skips cleanup. It ends with status 0, its
// exit waiting for nothing.
TEST(CarelessHostTest, AProcessEndsCleanlyWithInstancesAndEditorsAlive)
{
  const ZentuTest::CVirtualDisplay display;
  ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
  const ZentuTest::CEnvironmentGuard displayGuard("DISPLAY", display.GetName().c_str());
  for (const char* uri : {kStereo, kMono})
    for (const char* editor : {"", "editor"})
      ExpectCleanEnds(std::string(uri) + " " + editor, {RunProbe({uri, editor})});
}

// exit(0) while the host's audio thread is inside run(), block after block, its controls moving:
// what run() uses outlives the process's exit handlers, and the process ends with status 0, round
// after round, the editor open or not.
TEST(CarelessHostTest, AProcessEndsCleanlyWhileItsAudioThreadIsInRun)
{
  const ZentuTest::CVirtualDisplay display;
  ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
  const ZentuTest::CEnvironmentGuard displayGuard("DISPLAY", display.GetName().c_str());
  for (const char* uri : {kStereo, kMono})
    for (const char* mode : {"running", "running-with-editor"})
      ExpectCleanEnds(std::string(uri) + " " + mode, RunRounds(3, [uri, mode](int) {
                        return std::vector<std::string>{uri, mode};
                      }));
}

// exit(0) while two host threads make instances, run them and clean them up, or while one opens
// editors, idles them and cleans them up, or while one cleans up instances whose editor is still
// open, round after round: what instantiate, cleanup and the editor's thread use outlives the
// process's exit handlers, and the process ends with status 0 wherever in their rounds the exit
// comes, its exit waiting no longer than the calls inside take.
TEST(CarelessHostTest, AProcessEndsCleanlyWhileHostThreadsMakeAndCleanUpInstancesAndEditors)
{
  const ZentuTest::CVirtualDisplay display;
  ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
  const ZentuTest::CEnvironmentGuard displayGuard("DISPLAY", display.GetName().c_str());
  for (const char* mode : {"instances-at-exit", "editors-at-exit", "instance-with-editor-at-exit"})
    ExpectCleanEnds(mode, RunRounds(20, [mode](int) { return std::vector<std::string>{kStereo, mode}; }));
}

// exit(0) while a host thread loads the plug-in's library and makes the process's first instance:
// the exit, wherever it comes in that instance's making (the module's loading, what it registers,
// the instance's own), waits for it as for any other, and the process ends with status 0. Two at
// once: the exit waits for the whole of a first instance's making, the longest a host's call takes.
TEST(CarelessHostTest, AProcessEndsCleanlyWhileItsFirstInstanceIsMade)
{
  const auto arguments = [](int round) {
    return std::vector<std::string>{kStereo, "first-instance-at-exit", std::to_string(round)};
  };
  // A sanitized module takes longer to load than the plug-in's patience, and the C library's own
  // end of the process waits for a library being loaded: there only the ends are checked.
  const bool sanitized = ZENTU_TEST_SLOWDOWN > 1;
  ExpectCleanEnds("first-instance-at-exit", RunRounds(24, arguments, 2),
                  sanitized ? std::chrono::microseconds::max() : kLongestExit);
}

// exit(0) while the process's first editor opens on a host thread, its skin read for the first
// time: from main or from another thread, while two instances' first editors open at once, with
// the instance made on a thread that then waits, or at the moment the XML library sets its
// platform up (which it does as the UI's shared object loads, on the host's thread, so that no
// exit finds it half done). Wherever in the opening the exit comes, the process ends with status
// 0, within a second, and nothing shows after the exit was called: a skin whose reading the exit
// cut short is no damaged skin, and no box or dialog says it is.
TEST(CarelessHostTest, AProcessEndsCleanlyAndQuietlyWhileItsFirstEditorOpens)
{
  const ZentuTest::CVirtualDisplay display;
  ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
  const ZentuTest::CEnvironmentGuard displayGuard("DISPLAY", display.GetName().c_str());
  const SProbeEnd measured = RunProbe({kStereo, "first-editor-at-exit", "measure"});
  ASSERT_TRUE(WIFEXITED(measured.status) && WEXITSTATUS(measured.status) == 0) << measured.Said();
  ASSERT_GT(measured.opened.count(), 0);
  // The exits spread over the opening and a little past it, each round of each row elsewhere.
  const long long span = measured.opened.count() + 50000;
  const std::chrono::microseconds longestExit(std::min(1000000LL * ZENTU_TEST_SLOWDOWN, 2000000LL));
  constexpr int kRounds = 10;
  const char* const hows[] = {"main", "thread", "two", "parked", "setup"};
  constexpr int kRows = sizeof hows / sizeof hows[0];
  for (int row = 0; row < kRows; ++row)
    ExpectCleanEnds(std::string("first-editor-at-exit ") + hows[row],
                    RunRounds(kRounds,
                              [how = hows[row], row, span](int round) {
                                const long long delay = (round * kRows + row) * span / (kRounds * kRows);
                                return std::vector<std::string>{kStereo, "first-editor-at-exit", how,
                                                                std::to_string(delay)};
                              }),
                    longestExit);
}

// The host's map, or its log, calls exit(0) from inside instantiate (the process's first, or one
// after an instance was made), on the main thread or on another: the exit ends the process at
// once, never waiting for the call its own thread is in.
TEST(CarelessHostTest, AProcessEndsAtOnceWhenTheHostExitsFromInsideInstantiate)
{
  for (const char* inside : {"exit-in-map", "exit-in-log"})
    for (const char* thread : {"main", "thread"})
      for (const char* which : {"first", "later"})
        ExpectCleanEnds(std::string(inside) + " " + thread + " " + which, {RunProbe({kStereo, inside, thread, which})});
}

// exit(0) with the editor's menu on the screen, or the box its About opens: the editors' thread
// ends its menu loop and its box on the way out, and frees what they hold (a leak checker finds
// nothing), and the process ends with status 0.
TEST(CarelessHostTest, AProcessEndsCleanlyWithTheEditorsMenuOrBoxOpen)
{
  const ZentuTest::CVirtualDisplay display;
  ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
  const ZentuTest::CEnvironmentGuard displayGuard("DISPLAY", display.GetName().c_str());
  for (const char* open : {"menu", "about"})
    ExpectCleanEnds(open, {RunProbe({kStereo, open})});
}

// A queue_draw feature whose data names no function, or has no data: the host cannot be asked for
// pictures, and is never called; its render still gives one.
TEST(CarelessHostTest, AQueueDrawFeatureWithoutAFunctionIsNeverCalled)
{
  const CLv2World world;
  int handle = 0;
  WavelornLV2::SInlineDisplayFeature noFunction{&handle, nullptr};
  for (void* data : {static_cast<void*>(&noFunction), static_cast<void*>(nullptr)})
  {
    SCOPED_TRACE(data != nullptr ? "no function" : "no data");
    const LV2_Feature queueDraw{WavelornLV2::kQueueDrawUri, data};
    CCarelessHost host(world, kStereo, 0, {&queueDraw});
    ASSERT_TRUE(host.IsMade()) << host.Features().Log();
    // A second and more: display periods end, with curves to publish.
    for (int block = 0; block < 200; ++block)
      host.Run();
    const auto* display = static_cast<const WavelornLV2::SInlineDisplayInterface*>(
        lilv_instance_get_extension_data(host.Get(), WavelornLV2::kInlineDisplayInterfaceUri));
    ASSERT_NE(display, nullptr);
    const WavelornLV2::SInlineDisplaySurface* surface = display->render(lilv_instance_get_handle(host.Get()), 200, 60);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width, 200);
    for (int block = 0; block < 200; ++block)
      host.Run();
  }
}

// The block lengths a host's options name: the largest when given, else the nominal one, else the
// instance's own; the instance readies itself for that many frames and no more.
TEST(CarelessHostTest, TheInstanceReadiesForTheLargestBlockOrElseTheNominalOne)
{
  const CLv2World world;
  const LilvPlugin* plugin = world.Plugin(kStereo);
  ASSERT_NE(plugin, nullptr);
  const struct
  {
    const char* label;
    std::int32_t largest; // 0: not given
    std::int32_t nominal; // 0: not given
    int prepared;
  } cases[] = {
      {"only the nominal", 0, 512, 512},
      {"both", 300, 512, 300},
      {"only the largest", 1024, 0, 1024},
      // The instance's own, the most it readies for.
      {"neither", 0, 0, WavelornHost::CHostInstance::kMostPreparedFrames},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    CLv2Features features;
    std::vector<LV2_Options_Option> options;
    const LV2_URID intType = features.Map(LV2_ATOM__Int);
    if (c.largest > 0)
      options.push_back({LV2_OPTIONS_INSTANCE, 0, features.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
                         intType, &c.largest});
    if (c.nominal > 0)
      options.push_back({LV2_OPTIONS_INSTANCE, 0, features.Map(LV2_BUF_SIZE__nominalBlockLength),
                         sizeof(std::int32_t), intType, &c.nominal});
    options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, options.data()};
    std::vector<const LV2_Feature*> all;
    for (const LV2_Feature* const* feature = features.Get(); *feature != nullptr; ++feature)
      if (std::strcmp((*feature)->URI, LV2_OPTIONS__options) != 0)
        all.push_back(*feature);
    all.push_back(&optionsFeature);
    all.push_back(nullptr);
    const Lv2InstancePtr instance(lilv_plugin_instantiate(plugin, 48000, all.data()));
    ASSERT_NE(instance, nullptr) << features.Log();
    auto& made = *static_cast<WavelornLV2::CLv2Instance*>(lilv_instance_get_handle(instance.get()));
    EXPECT_EQ(made.GetHost().GetPreparedFrames(), c.prepared);
  }
}

// The host cleans the instance up while its editor is open: after idling it, from the resize call
// the editor makes while it opens, from the write call it makes while idled, on another thread
// while the UI thread idles it or while the UI thread makes no call at all (then idles it, cleans
// it up, or idles two editors of the instance), on another thread that holds the lock the host's
// write call takes, or on another thread that saved and restored the state meanwhile. The cleanup
// returns, the editor stays, empty, its idle calls answer 1 from then on, and its own cleanup
// later crashes nothing: the probe ends with 0.
TEST(CarelessHostTest, AnEditorOutlivesItsInstance)
{
  const ZentuTest::CVirtualDisplay display;
  ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
  const ZentuTest::CEnvironmentGuard displayGuard("DISPLAY", display.GetName().c_str());
  const char* const said[] = {"", "", "", "", "", "no display", "the editor did not open",
                              "an idle call answered 0 with the instance gone", "the editor's X window went",
                              "the editor said it was closed with its instance there",
                              "the restored state came to the host as no write"};
  for (const char* uri : {kStereo, kMono})
    for (const char* cleanup :
         {"editor-after-instance", "instance-in-resize", "instance-in-write", "instance-on-another-thread",
          "away-then-idle", "away-then-editor-cleanup", "away-with-two-editors", "under-the-hosts-lock",
          "state-on-another-thread"})
    {
      SCOPED_TRACE(std::string(uri) + " " + cleanup);
      const int status = ZentuTest::RunToEnd({WAVELORN_EXIT_PROBE, WAVELORN_LV2_BUNDLE, uri, cleanup});
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      EXPECT_EQ(code, 0) << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                 : code >= 0 && code < 11 ? said[code] : "status " + std::to_string(code));
    }
}

// The host's threads overlap the editor's life: one cleans the instance up while another is still
// inside the editor's instantiate; the host cleans the editor up and unloads the UI's shared object
// while another thread saves and restores the instance's state or cleans it up; the editor is
// opened and closed again and again. Round after round, nothing crashes, an editor of an instance
// that went says it is closed, the UI's code stays loaded while an instance may call it, and the
// process keeps no more for its exit with each editor opened.
TEST(CarelessHostTest, HostThreadsOverlappingTheEditorsLifeBreakNothing)
{
  const ZentuTest::CVirtualDisplay display;
  ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
  const ZentuTest::CEnvironmentGuard displayGuard("DISPLAY", display.GetName().c_str());
  const struct
  {
    int code;
    const char* said;
  } failures[] = {{5, "no display or no UI"},
                  {6, "the editor did not open"},
                  {7, "an editor of an instance that went did not say it was closed"},
                  {11, "each editor opened added handlers for the process's exit"},
                  {13, "the UI's code was unloaded under its instance"}};
  for (const char* mode : {"cleanup-while-opening", "ui-unloaded-under-the-instance", "open-close-cycles"})
  {
    SCOPED_TRACE(mode);
    const int status = ZentuTest::RunToEnd({WAVELORN_EXIT_PROBE, WAVELORN_LV2_BUNDLE, kStereo, mode});
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string said = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "status " + std::to_string(code);
    for (const auto& failure : failures)
      if (failure.code == code)
        said = failure.said;
    EXPECT_EQ(code, 0) << said;
  }
}

} // namespace
