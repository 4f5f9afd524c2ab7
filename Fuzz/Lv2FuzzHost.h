#pragma once

// The LV2 host of the plug-in's fuzz targets: the build's bundle loaded as a host loads it (its
// shared object from the bundle's folder, which holds the module), a URID map, a log that keeps
// the plug-in's lines to itself, the largest block among the options, and instances of each
// kind kept for the whole run.
//
// WAVELORN_FUZZ_WELL_FORMED=1 in the environment keeps the host to what the LV2 contract asks of it
// beyond any doubt: events wholly inside their sequence, port numbers the plug-in has.

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Lv2Fuzz {

inline bool IsWellFormedOnly()
{
  static const bool wellFormed = [] {
    const char* value = std::getenv("WAVELORN_FUZZ_WELL_FORMED");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return wellFormed;
}

// The stereo plug-in (index 0) and the mono one (1) of the bundle's shared object.
inline const LV2_Descriptor* Descriptor(int index)
{
  static const LV2_Descriptor* descriptors[2] = {};
  static const bool loaded = [] {
    void* library = ::dlopen(WAVELORN_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
      std::fprintf(stderr, "cannot load %s: %s\n", WAVELORN_LV2_BINARY, ::dlerror());
      std::abort();
    }
    const auto entry = reinterpret_cast<LV2_Descriptor_Function>(::dlsym(library, "lv2_descriptor"));
    if (entry == nullptr || entry(0) == nullptr || entry(1) == nullptr)
      std::abort();
    descriptors[0] = entry(0);
    descriptors[1] = entry(1);
    return true;
  }();
  (void)loaded;
  return descriptors[index];
}

// The map, the log and the options of the host; one for the whole run (its numbers stay).
class CFeatures
{
public:
  CFeatures()
  {
    m_map = {this, &CFeatures::MapUri};
    m_log = {this, &CFeatures::Printf, &CFeatures::VPrintf};
    m_options[0] = {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
                    Map(LV2_ATOM__Int), &m_maxBlock};
    m_options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    m_mapFeature = {LV2_URID__map, &m_map};
    m_logFeature = {LV2_LOG__log, &m_log};
    m_optionsFeature = {LV2_OPTIONS__options, m_options};
  }
  CFeatures(const CFeatures&) = delete;
  CFeatures& operator=(const CFeatures&) = delete;

  LV2_URID Map(const char* uri)
  {
    const auto found = m_ids.find(uri);
    if (found != m_ids.end())
      return found->second;
    const auto id = static_cast<LV2_URID>(m_ids.size() + 1);
    m_ids.emplace(uri, id);
    return id;
  }
  LV2_URID_Map* GetMap() { return &m_map; }
  // The features a host gives: the map unless withoutMap, the log, the options with this largest
  // block unless it is 0.
  const LV2_Feature* const* Get(bool withoutMap, std::int32_t maxBlock)
  {
    m_maxBlock = maxBlock;
    m_all.clear();
    if (!withoutMap)
      m_all.push_back(&m_mapFeature);
    m_all.push_back(&m_logFeature);
    if (maxBlock > 0)
      m_all.push_back(&m_optionsFeature);
    m_all.push_back(nullptr);
    return m_all.data();
  }

private:
  static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri) { return static_cast<CFeatures*>(handle)->Map(uri); }
  static int VPrintf(LV2_Log_Handle, LV2_URID, const char* format, va_list arguments)
  {
    char line[512];
    return std::vsnprintf(line, sizeof line, format, arguments);
  }
  static int Printf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...)
  {
    va_list arguments;
    va_start(arguments, format);
    const int length = VPrintf(handle, type, format, arguments);
    va_end(arguments);
    return length;
  }

  std::unordered_map<std::string, LV2_URID> m_ids;
  std::int32_t m_maxBlock = 0;
  LV2_URID_Map m_map{};
  LV2_Log_Log m_log{};
  LV2_Options_Option m_options[2]{};
  LV2_Feature m_mapFeature{};
  LV2_Feature m_logFeature{};
  LV2_Feature m_optionsFeature{};
  std::vector<const LV2_Feature*> m_all;
};

inline CFeatures& Features()
{
  static CFeatures* features = new CFeatures();
  return *features;
}

// The ports of the plug-ins: the controls, the MIDI input, then the audio inputs and outputs.
constexpr std::uint32_t kControls = 7;
constexpr std::uint32_t kMidiPort = kControls;
inline std::uint32_t AudioIn(int channel)
{
  return kControls + 1 + static_cast<std::uint32_t>(channel);
}
inline std::uint32_t AudioOut(int channels, int channel)
{
  return kControls + 1 + static_cast<std::uint32_t>(channels + channel);
}
inline std::uint32_t PortCount(int channels)
{
  return kControls + 1 + 2 * static_cast<std::uint32_t>(channels);
}

// An instance, activated, deactivated and cleaned up with its scope; null when the plug-in made
// none.
class CInstance
{
public:
  CInstance(int channels, double rate, const LV2_Feature* const* features)
    : m_descriptor(Descriptor(channels == 2 ? 0 : 1)),
      m_handle(m_descriptor->instantiate(m_descriptor, rate, "", features))
  {
    if (m_handle != nullptr)
      m_descriptor->activate(m_handle);
  }
  ~CInstance()
  {
    if (m_handle == nullptr)
      return;
    m_descriptor->deactivate(m_handle);
    m_descriptor->cleanup(m_handle);
  }
  CInstance(const CInstance&) = delete;
  CInstance& operator=(const CInstance&) = delete;

  bool IsMade() const { return m_handle != nullptr; }
  void Connect(std::uint32_t port, void* data) { m_descriptor->connect_port(m_handle, port, data); }
  void Run(std::uint32_t frames) { m_descriptor->run(m_handle, frames); }
  LV2_Handle Handle() const { return m_handle; }
  const void* Extension(const char* uri) const { return m_descriptor->extension_data(uri); }

private:
  const LV2_Descriptor* m_descriptor;
  LV2_Handle m_handle;
};

// An instance of each kind the inputs ask for, made at the first that does and kept for those
// after it: making one takes a good part of a second, which would leave a run a few inputs. made
// runs once on a new instance.
template <class Made>
CInstance* KeptInstance(int channels, bool withoutMap, std::int32_t maxBlock, double rate, int variant, Made made)
{
  using Key = std::tuple<int, bool, std::int32_t, double, int>;
  static std::map<Key, std::unique_ptr<CInstance>>* kept = new std::map<Key, std::unique_ptr<CInstance>>();
  std::unique_ptr<CInstance>& instance = (*kept)[Key{channels, withoutMap, maxBlock, rate, variant}];
  if (instance == nullptr)
  {
    instance = std::make_unique<CInstance>(channels, rate, Features().Get(withoutMap, maxBlock));
    if (instance->IsMade())
      made(*instance);
  }
  return instance->IsMade() ? instance.get() : nullptr;
}

// A float of the input: any bits, or one of the values a host gets wrong most.
inline float ConsumeFloat(FuzzedDataProvider& input)
{
  static const float kSpecial[] = {std::numeric_limits<float>::quiet_NaN(),
                                   -std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::max(),
                                   -std::numeric_limits<float>::max(),
                                   std::numeric_limits<float>::denorm_min(),
                                   -0.0f,
                                   0.0f,
                                   1.0f,
                                   -1.0f,
                                   0.5f,
                                   2.0f,
                                   1e9f,
                                   -1e9f,
                                   300.0f};
  if (input.ConsumeBool())
    return input.PickValueInArray(kSpecial);
  const std::uint32_t bits = input.ConsumeIntegral<std::uint32_t>();
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Memory whose end is the start of a page that cannot be read: bytes put at its end are followed
// by nothing, so that a read past them ends the process where it happens.
class CGuardedBytes
{
public:
  explicit CGuardedBytes(std::size_t most)
  {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    m_size = (most + page - 1) / page * page;
    void* region = ::mmap(nullptr, m_size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
      std::abort();
    m_start = static_cast<unsigned char*>(region);
    if (::mprotect(m_start + m_size, page, PROT_NONE) != 0)
      std::abort();
  }
  CGuardedBytes(const CGuardedBytes&) = delete;
  CGuardedBytes& operator=(const CGuardedBytes&) = delete;

  // A place for count bytes (at most the size given) that end at the unreadable page.
  unsigned char* End(std::size_t count) { return m_start + m_size - count; }

private:
  unsigned char* m_start = nullptr;
  std::size_t m_size = 0;
};

} // namespace Lv2Fuzz
