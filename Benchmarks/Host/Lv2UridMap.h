#pragma once

// A URID map for the plug-ins of one benchmark: each URI numbered as it is first asked for.

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>

namespace WavelornBench {

class CLv2UridMap
{
public:
  CLv2UridMap()
  {
    m_map = {this, [](LV2_URID_Map_Handle handle, const char* uri) {
               auto& ids = static_cast<CLv2UridMap*>(handle)->m_ids;
               return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
             }};
    m_feature = {LV2_URID__map, &m_map};
    m_features[0] = &m_feature;
  }
  CLv2UridMap(const CLv2UridMap&) = delete;
  CLv2UridMap& operator=(const CLv2UridMap&) = delete;

  // The map alone, null-ended.
  const LV2_Feature* const* Features() const { return m_features; }
  LV2_URID Map(const char* uri) { return m_map.map(m_map.handle, uri); }

private:
  std::map<std::string, LV2_URID> m_ids;
  LV2_URID_Map m_map{};
  LV2_Feature m_feature{};
  const LV2_Feature* m_features[2] = {nullptr, nullptr};
};

} // namespace WavelornBench
