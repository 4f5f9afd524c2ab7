#pragma once

// The bundle's Turtle, made from the module itself: its product and maker names, its effect types
// as plug-ins, their controls as ports (ControlPorts), written in a fixed order so that the same
// module gives the same bytes.

#include "ControlPorts.h"

#include <string>
#include <vector>

namespace WavelornLV2 {

// A preset of the module as LV2 presets give one: its name and a value per port symbol.
struct SPreset
{
  std::string label;
  std::vector<std::pair<std::string, float>> values;
};

struct SPluginDescription
{
  std::string uri;
  std::string name;
  SPortLayout layout;
  CControlPorts ports;
  std::vector<SPreset> presets;
};

struct SBundleDescription
{
  std::string product;
  std::string maker;
  int minorVersion = 0;
  int microVersion = 0;
  std::vector<SPluginDescription> plugins;
  // The unit of a control by its name ("ms"), "" for none.
  std::vector<std::pair<std::string, std::string>> units;
  bool hasUi = false;
};

// The plug-ins' description (the file the manifest names as each one's rdfs:seeAlso).
std::string PluginsTurtle(const SBundleDescription& bundle);
// The manifest: the plug-ins, their binary and description, their presets, and the UI when the
// bundle holds it.
std::string ManifestTurtle(const SBundleDescription& bundle);
// The presets' values (the file the manifest names for each preset).
std::string PresetsTurtle(const SBundleDescription& bundle);

constexpr const char* kPluginBinary = "wavelorn_lv2.so";
constexpr const char* kPluginsFile = "wavelorn.ttl";
constexpr const char* kPresetsFile = "presets.ttl";
constexpr const char* kUiBinary = "wavelorn_ui.so";
constexpr const char* kUiFile = "wavelorn_ui.ttl";

} // namespace WavelornLV2
