// A host that ends without letting go: it makes one of the bundle's plug-ins, connects its ports,
// runs a block, opens the plug-in's editor when asked (on $DISPLAY, in a window of its own) and
// calls exit(0) with all of it alive, as a host's signal handler or a script that skips cleanup
// does. Its exit status tells how the process ended.
//   lv2_exit_probe <bundle folder> <plug-in URI> [editor]

#include "LV2/Ui/UiHost.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ZentuTest::CLv2Features;
using ZentuTest::CLv2UiLibrary;
using ZentuTest::CLv2World;

constexpr std::uint32_t kBlock = 256;

// Every port of the instance on memory of its own: controls at their defaults, an empty sequence
// on the atom port, silence in.
void ConnectAll(const CLv2World& world, const LilvPlugin* plugin, LilvInstance* instance, CLv2Features& features)
{
  const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
  // Kept for the process's life: what the instance points at stays there until the end.
  static auto* memory = new std::vector<std::vector<std::uint64_t>>(ports, std::vector<std::uint64_t>(kBlock));
  std::vector<float> defaults(ports, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
  LilvNode* control = lilv_new_uri(world.Get(), LV2_CORE__ControlPort);
  LilvNode* atom = lilv_new_uri(world.Get(), LV2_ATOM__AtomPort);
  for (std::uint32_t p = 0; p < ports; ++p)
  {
    void* data = (*memory)[p].data();
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    if (lilv_port_is_a(plugin, port, control))
    {
      const float value = std::isnan(defaults[p]) ? 0.0f : defaults[p];
      std::memcpy(data, &value, sizeof value);
    }
    else if (lilv_port_is_a(plugin, port, atom))
    {
      auto* sequence = static_cast<LV2_Atom_Sequence*>(data);
      sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
      sequence->atom.type = features.Map(LV2_ATOM__Sequence);
    }
    lilv_instance_connect_port(instance, p, data);
  }
  lilv_node_free(atom);
  lilv_node_free(control);
}

// The editor in an X window of the probe's, idled a few times as a host's UI thread does.
bool OpenEditor(const CLv2World& world, const LilvPlugin* plugin, LilvInstance* instance, CLv2Features& features)
{
  static Display* x = XOpenDisplay(nullptr);
  if (x == nullptr)
  {
    std::fprintf(stderr, "no display\n");
    return false;
  }
  const Window parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 900, 700, 0, 0, 0x303030);
  XMapWindow(x, parent);
  XSync(x, False);
  static auto* library = new CLv2UiLibrary(world, plugin);
  if (library->Descriptor() == nullptr || library->Idle() == nullptr)
  {
    std::fprintf(stderr, "no UI: %s\n", library->Error().c_str());
    return false;
  }
  static LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
  static LV2_Feature accessFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance)};
  static auto* all = new std::vector<const LV2_Feature*>{&parentFeature, &accessFeature};
  for (const LV2_Feature* const* feature = features.Get(); *feature != nullptr; ++feature)
    all->push_back(*feature);
  all->push_back(nullptr);
  const LV2UI_Write_Function write = [](LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {
  };
  LV2UI_Widget widget = nullptr;
  const LV2UI_Descriptor* descriptor = library->Descriptor();
  static LV2UI_Handle ui = descriptor->instantiate(descriptor, lilv_node_as_uri(lilv_plugin_get_uri(plugin)),
                                                   library->BundlePath().c_str(), write, nullptr, &widget, all->data());
  if (ui == nullptr)
  {
    std::fprintf(stderr, "no editor: %s\n", features.Log().c_str());
    return false;
  }
  for (int i = 0; i < 10; ++i)
    library->Idle()->idle(ui);
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s <bundle folder> <plug-in URI> [editor]\n", argv[0]);
    return 2;
  }
  // Never let go, so that a leak checker finds all of it still held at the end.
  static auto* world = new CLv2World(argv[1]);
  static auto* features = new CLv2Features(static_cast<int>(kBlock));
  const LilvPlugin* plugin = world->Plugin(argv[2]);
  if (plugin == nullptr)
  {
    std::fprintf(stderr, "no plug-in %s in %s\n", argv[2], argv[1]);
    return 3;
  }
  static LilvInstance* instance = lilv_plugin_instantiate(plugin, 48000, features->Get());
  if (instance == nullptr)
  {
    std::fprintf(stderr, "no instance: %s\n", features->Log().c_str());
    return 4;
  }
  ConnectAll(*world, plugin, instance, *features);
  lilv_instance_activate(instance);
  lilv_instance_run(instance, kBlock);
  if (argc > 3 && std::string(argv[3]) == "editor" && !OpenEditor(*world, plugin, instance, *features))
    return 5;
  std::exit(0);
}
