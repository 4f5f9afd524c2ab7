// Writes the bundle's Turtle from the module itself, as a build step:
//   wavelorn-lv2-describe MODULE FOLDER [--ui]
// loads MODULE as the host loads it, makes an instance of each effect type and writes
// FOLDER/manifest.ttl, FOLDER/wavelorn.ttl and FOLDER/presets.ttl (the factory presets of the
// module's data folder; --ui: with the editor's UI). Exit 0, else 1 with a line on stderr.

#include "ControlPorts.h"
#include "PluginDescription.h"
#include "PluginUris.h"

#include "HostInstance.h"
#include "PluginModule.h"

#include "PluginsFilters/OscilloscopeTables.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// The text of the child element of that name; "" without one.
std::string ChildText(const TiXmlElement& element, const char* name)
{
  const TiXmlElement* child = element.FirstChildElement(name);
  return child != nullptr && child->GetText() != nullptr ? child->GetText() : "";
}

// The factory presets of the module's data folder as port values: the bypass, then the other
// controls in order, each value read as -p reads it.
bool ReadPresets(const std::string& path, const WavelornHost::CHostInstance& instance, SPluginDescription& plugin)
{
  TiXmlDocument document;
  if (!document.LoadFile(path.c_str()) || document.RootElement() == nullptr)
    return Fail("cannot read the factory presets " + path);
  const std::int32_t bypass = instance.GetProcess().GetMasterBypassControlIndex();
  std::vector<std::int32_t> parameters;
  for (std::int32_t control = 1; control <= instance.GetProcess().GetNumControls(); ++control)
    if (control != bypass)
      parameters.push_back(control);
  const auto portValue = [&](std::int32_t control, const std::string& text, float& port) {
    std::int32_t value = 0;
    if (!instance.ParseValue(control, text, value))
      return false;
    port = plugin.ports.PortValue(static_cast<int>(control - 1), value);
    return true;
  };
  for (const TiXmlElement* preset = document.RootElement()->FirstChildElement(); preset != nullptr;
       preset = preset->NextSiblingElement())
  {
    if (std::string(preset->Value()).rfind("Preset", 0) != 0 || std::string(preset->Value()) == "PresetCount")
      continue;
    SPreset read;
    read.label = ChildText(*preset, "progName");
    const TiXmlElement* values = preset->FirstChildElement("inputParams");
    if (values == nullptr || ChildText(*values, "paramCount") != std::to_string(parameters.size()))
      return Fail(path + ": the preset " + read.label + " does not hold a value for each of the module's controls");
    float port = 0.0f;
    if (bypass > 0)
    {
      if (!portValue(bypass, ChildText(*preset, "bypass"), port))
        return Fail(path + ": the preset " + read.label + " has no bypass the module reads");
      read.values.emplace_back(plugin.ports.GetPort(static_cast<int>(bypass - 1)).symbol, port);
    }
    for (std::size_t k = 0; k < parameters.size(); ++k)
    {
      const std::int32_t control = parameters[k];
      if (!portValue(control, ChildText(*values, ("param" + std::to_string(k)).c_str()), port))
        return Fail(path + ": the preset " + read.label + " has a value the module does not read for " +
                    instance.GetControlName(control));
      read.values.emplace_back(plugin.ports.GetPort(static_cast<int>(control - 1)).symbol, port);
    }
    plugin.presets.push_back(std::move(read));
  }
  return true;
}

bool DescribeType(WavelornHost::CPluginModule& module, int channels, const char* uri, const std::string& name,
                  const std::string& presets, SBundleDescription& bundle)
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
  if (!ReadPresets(presets, instance, plugin))
    return false;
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
  // The data folder beside the module, named after it ("<module> data").
  const std::filesystem::path file(modulePath);
  const std::string presets =
      (file.parent_path() / (file.stem().string() + " data") / "Presets" / "factory.presets").string();
  if (!DescribeType(module, 2, kStereoUri, bundle.product + " Stereo", presets, bundle) ||
      !DescribeType(module, 1, kMonoUri, bundle.product + " Mono", presets, bundle))
    return false;
  return WriteFile(folder + "/" + kPluginsFile, PluginsTurtle(bundle)) &&
         WriteFile(folder + "/" + kPresetsFile, PresetsTurtle(bundle)) &&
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
