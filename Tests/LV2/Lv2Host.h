#pragma once

// A small LV2 host for the tests: lilv with the build's bundle loaded by its path, the features a
// host gives (a URID map, a log whose lines the test reads, the largest block), and instances that
// end with their scope.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZentuTest {

inline std::string BundleFolder()
{
  return WAVELORN_LV2_BUNDLE;
}

// The map and log of one host, safe on every thread.
class CLv2Features
{
public:
  explicit CLv2Features(int maxBlock = 4096) : m_maxBlock(maxBlock)
  {
    m_map = {this, &CLv2Features::Map};
    m_unmap = {this, &CLv2Features::Unmap};
    m_log = {this, &CLv2Features::Printf, &CLv2Features::VPrintf};
    m_options[0] = {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
                    Map(LV2_ATOM__Int), &m_maxBlock};
    m_options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    m_mapFeature = {LV2_URID__map, &m_map};
    m_logFeature = {LV2_LOG__log, &m_log};
    m_optionsFeature = {LV2_OPTIONS__options, m_options};
    m_all = {&m_mapFeature, &m_logFeature, &m_optionsFeature, nullptr};
  }
  CLv2Features(const CLv2Features&) = delete;
  CLv2Features& operator=(const CLv2Features&) = delete;

  const LV2_Feature* const* Get() const { return m_all.data(); }
  LV2_URID_Map* GetMap() { return &m_map; }
  LV2_URID_Unmap* GetUnmap() { return &m_unmap; }
  LV2_URID Map(const char* uri)
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_ids.find(uri);
    if (found != m_ids.end())
      return found->second;
    const auto id = static_cast<LV2_URID>(m_uris.size() + 1);
    m_ids.emplace(uri, id);
    m_uris.emplace_back(uri);
    return id;
  }
  // The lines the plug-in wrote to the log so far.
  std::string Log()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
  }

private:
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri)
  {
    return static_cast<CLv2Features*>(handle)->Map(uri);
  }
  static const char* Unmap(LV2_URID_Unmap_Handle handle, LV2_URID id)
  {
    auto* features = static_cast<CLv2Features*>(handle);
    const std::lock_guard<std::mutex> guard(features->m_lock);
    // A deque keeps each text where it was made.
    return id >= 1 && id <= features->m_uris.size() ? features->m_uris[id - 1].c_str() : nullptr;
  }
  static int VPrintf(LV2_Log_Handle handle, LV2_URID, const char* format, va_list arguments)
  {
    auto* features = static_cast<CLv2Features*>(handle);
    char line[1024];
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    const std::lock_guard<std::mutex> guard(features->m_lock);
    features->m_lines += line;
    return length;
  }
  static int Printf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...)
  {
    va_list arguments;
    va_start(arguments, format);
    const int length = VPrintf(handle, type, format, arguments);
    va_end(arguments);
    return length;
  }

  std::mutex m_lock;
  std::unordered_map<std::string, LV2_URID> m_ids;
  std::deque<std::string> m_uris;
  std::string m_lines;
  std::int32_t m_maxBlock;
  LV2_URID_Map m_map{};
  LV2_URID_Unmap m_unmap{};
  LV2_Log_Log m_log{};
  LV2_Options_Option m_options[2]{};
  LV2_Feature m_mapFeature{};
  LV2_Feature m_logFeature{};
  LV2_Feature m_optionsFeature{};
  std::vector<const LV2_Feature*> m_all;
};

// A lilv world that knows the bundle of the build (or the one at folder).
class CLv2World
{
public:
  explicit CLv2World(const std::string& folder = BundleFolder()) : m_world(lilv_world_new())
  {
    const std::string uri = "file://" + std::filesystem::absolute(folder).string() + "/";
    LilvNode* bundle = lilv_new_uri(m_world, uri.c_str());
    lilv_world_load_bundle(m_world, bundle);
    lilv_node_free(bundle);
  }
  ~CLv2World() { lilv_world_free(m_world); }
  CLv2World(const CLv2World&) = delete;
  CLv2World& operator=(const CLv2World&) = delete;

  LilvWorld* Get() const { return m_world; }
  // Null when the world has no such plug-in.
  const LilvPlugin* Plugin(const char* uri) const
  {
    LilvNode* node = lilv_new_uri(m_world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(m_world), node);
    lilv_node_free(node);
    return plugin;
  }

private:
  LilvWorld* m_world;
};

struct SInstanceEnd
{
  void operator()(LilvInstance* instance) const { lilv_instance_free(instance); }
};
using Lv2InstancePtr = std::unique_ptr<LilvInstance, SInstanceEnd>;

} // namespace ZentuTest
