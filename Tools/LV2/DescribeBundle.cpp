// Writes the bundle's Turtle from the module itself, as a build step:
//   wavelorn-lv2-describe MODULE FOLDER [--ui]
// loads MODULE as the host loads it, makes an instance of each effect type and writes
// FOLDER/manifest.ttl and FOLDER/wavelorn.ttl (--ui: with the editor's UI). Exit 0, else 1 with a
// line on stderr.

#include "ControlPorts.h"
#include "PluginDescription.h"
#include "PluginUris.h"

#include "HostInstance.h"
#include "PluginModule.h"

#include "PluginsFilters/OscilloscopeTables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace WavelornLV2;

// The first of the "\n"-joined names, the longest.
std::string FirstName(const std::string& names)
{
  return names.substr(0, names.find('\n'));
}

bool Fail(const std::string& message)
{
  std::fprintf(stderr, "wavelorn-lv2-describe: %s\n", message.c_str());
  return false;
}

bool DescribeType(WavelornHost::CPluginModule& module, int channels, const char* uri, const std::string& name,
                  SBundleDescription& bundle)
{
  const int type = module.FindType(channels, channels);
  if (type < 0)
    return Fail("the module has no effect type of " + std::to_string(channels) + " channels");
  WavelornHost::CHostInstance instance;
  std::string error;
  if (!instance.Create(*module.GetType(type), 48000, error))
    return Fail(error);
  SPluginDescription plugin;
  plugin.uri = uri;
  plugin.name = name;
  if (!plugin.ports.Describe(instance, error))
    return Fail(error);
  plugin.layout = {plugin.ports.GetCount(), instance.GetInputs(), instance.GetOutputs()};
  bundle.plugins.push_back(std::move(plugin));
  return true;
}

// Written beside the target and renamed over it: a build stopped half way leaves no half file.
bool WriteFile(const std::string& path, const std::string& text)
{
  const std::string written = path + ".new";
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
      return Fail("cannot write " + written);
  }
  if (std::rename(written.c_str(), path.c_str()) != 0)
    return Fail("cannot put " + path + " in place: " + std::strerror(errno));
  return true;
}

bool Describe(const std::string& modulePath, const std::string& folder, bool hasUi)
{
  WavelornHost::CPluginModule module;
  if (!module.Load(modulePath))
    return Fail(module.GetError());
  SBundleDescription bundle;
  bundle.product = FirstName(module.GetGroup().GetPlugInNames());
  bundle.maker = FirstName(module.GetGroup().GetManufacturerNames());
  bundle.minorVersion = WAVELORN_MINOR_VERSION;
  bundle.microVersion = WAVELORN_MICRO_VERSION;
  bundle.hasUi = hasUi;
  // Units are no part of what a control tells its host: they come from the plug-in's own table.
  const PluginsFilters::IConstParamInfos& infos = PluginsFilters::GetOscilloscopeParamInfos();
  for (int i = 0; i < infos.GetCount(); ++i)
  {
    const Zentu::DataModel::Objects::IConstParamInfo& info = *infos.Get(i);
    bundle.units.emplace_back(info.GetName() != nullptr ? info.GetName() : "",
                              info.GetUnit() != nullptr ? info.GetUnit() : "");
  }
  if (!DescribeType(module, 2, kStereoUri, bundle.product + " Stereo", bundle) ||
      !DescribeType(module, 1, kMonoUri, bundle.product + " Mono", bundle))
    return false;
  return WriteFile(folder + "/" + kPluginsFile, PluginsTurtle(bundle)) &&
         WriteFile(folder + "/manifest.ttl", ManifestTurtle(bundle));
}

} // namespace

int main(int argc, char** argv)
{
  const bool hasUi = argc == 4 && std::strcmp(argv[3], "--ui") == 0;
  if (argc != 3 && !hasUi)
  {
    std::fprintf(stderr, "usage: wavelorn-lv2-describe MODULE FOLDER [--ui]\n");
    return 1;
  }
  return Describe(argv[1], argv[2], hasUi) ? 0 : 1;
}
