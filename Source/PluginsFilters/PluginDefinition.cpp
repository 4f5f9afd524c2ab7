#include "PluginsFilters/PluginDefinition.h"

#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"
#include "Zentu/Runtime/StaticFactory.h"

#include <new>

namespace Zentu {
namespace Audio {
namespace Plugin {

namespace {

constexpr std::uint32_t FourCharCode(char a, char b, char c, char d)
{
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d));
}

constexpr std::uint32_t kPluginId = FourCharCode('1', '2', '3', '7');
constexpr double kDefaultOutputRefreshRate = 50.0;
#ifndef WAVELORN_WEBSITE
#define WAVELORN_WEBSITE ""
#endif
constexpr const char* kMakerWebsite = WAVELORN_WEBSITE;

// Never destroyed, as the oscilloscope's tables: a host may still make an instance on another
// thread while exit() runs the process's exit handlers.
const DataModel::Objects::CProductInfo& ProductInfo()
{
  static const Core::TNeverDestroyed<DataModel::Objects::CProductInfo> info(
      "Ostrel's Wavelorn", "1.7", "Copyright (c) Ostrel Audio", kMakerWebsite);
  return info.Get();
}

// Built when the module loads, before any host call, like the oscilloscope's tables. Short of
// memory then, the module refuses its instances (nothing at load time can take the exception).
bool BuildProductInfo()
{
  try
  {
    ProductInfo();
    return true;
  }
  catch (const std::bad_alloc&)
  {
    Runtime::NoteLoadTimeShortOfMemory();
    return false;
  }
}

const bool kProductInfoBuilt = BuildProductInfo();

} // namespace

DSP::IFilter* CreatePluginFilter()
{
  try
  {
    return new PluginsFilters::CStereoOscilloscope();
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

const DataModel::Objects::IConstProductInfo& GetProductInfo()
{
  return ProductInfo();
}

std::uint32_t GetPluginId()
{
  return kPluginId;
}

double GetDefaultOutputRefreshRate()
{
  return kDefaultOutputRefreshRate;
}

const char* GetMakerWebsite()
{
  return kMakerWebsite;
}

} // namespace Plugin
} // namespace Audio
} // namespace Zentu
