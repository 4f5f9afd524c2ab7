/*
 * Turns one SBundleDescription into the Turtle text of an LV2 bundle, as three separate documents:
 * the manifest, the plug-ins' full descriptions and the presets. Each public function streams into
 * its own string and returns it; nothing is written to disk here and no state is kept between
 * calls. The documents are tied together by URIs alone: the manifest names each plug-in, preset
 * and the UI and points with rdfs:seeAlso to the file that says more, so the same subject must be
 * spelled alike in both. Free text goes through Literal and floats through Number, while URIs and
 * prefixed names are written as they stand.
 */
#include "PluginDescription.h"

#include "InlineDisplay.h"
#include "PluginUris.h"

#include <charconv>
#include <sstream>

namespace WavelornLV2 {

namespace {

// Put at the head of every document, since Turtle prefixes hold only within the text that declares
// them. A writer below that uses a new prefix needs it declared here, or the document no longer
// parses.
constexpr const char* kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                  "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
                                  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                                  "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                  "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                  "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n";

// A Turtle string literal.
std::string Literal(const std::string& text)
{
  std::string quoted = "\"";
  for (const char c : text)
  {
    // The backslash goes in front and the character itself follows below, so a"b becomes "a\"b".
    if (c == '"' || c == '\\')
      quoted += '\\';
    // A raw line break would end a literal in single quote marks with a syntax error, so it
    // becomes a backslash and an n.
    if (c == '\n')
      quoted += "\\n";
    else
      quoted += c;
  }
  return quoted + "\"";
}

// A float as a Turtle decimal: the shortest digits that read back as the same float.
std::string Number(float value)
{
  char text[32] = {};
  // The fixed format keeps exponents out, which Turtle would read as a double, and to_chars
  // ignores the locale, so the decimal point stays a dot.
  const std::to_chars_result written = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed);
  std::string number(text, written.ptr);
  // Whole values come back without a point and would be read as integers: 440 becomes 440.0, while
  // 0.5 stays as it is.
  if (number.find('.') == std::string::npos)
    number += ".0";
  return number;
}

// The unit's name in the units vocabulary; "" for a unit it has no name for.
std::string UnitOf(const std::string& unit)
{
  // Matched exactly, case included. The results are prefixed names, written without quotes, so
  // they rely on the units prefix.
  static const std::pair<const char*, const char*> kUnits[] = {
      {"ms", "units:ms"}, {"s", "units:s"},   {"Hz", "units:hz"},      {"kHz", "units:khz"},
      {"dB", "units:db"}, {"%", "units:pc"}, {"bpm", "units:bpm"}, {"cents", "units:cent"}};
  for (const auto& known : kUnits)
    if (unit == known.first)
      return known.second;
  return "";
}

// Looked up by the control's displayed name, not its symbol. The first entry of that name decides,
// even when its unit has no name in the vocabulary and the result is empty.
std::string UnitOfControl(const SBundleDescription& bundle, const std::string& name)
{
  for (const auto& unit : bundle.units)
    if (unit.first == name)
      return UnitOf(unit.second);
  return "";
}

// Writes one blank node without a separator after it: the caller places the commas between ports.
void WriteControlPort(std::ostream& out, const SBundleDescription& bundle, const SControlPort& port, int index)
{
  out << "    [\n"
      << "      a lv2:InputPort, lv2:ControlPort ;\n"
      << "      lv2:index " << index << " ;\n"
      << "      lv2:symbol " << Literal(port.symbol) << " ;\n"
      << "      lv2:name " << Literal(port.name) << " ;\n"
      << "      lv2:default " << Number(port.defaultValue) << " ;\n"
      << "      lv2:minimum " << Number(port.minimum) << " ;\n"
      << "      lv2:maximum " << Number(port.maximum);
  // The maximum above ends without a semicolon, so each optional property from here on brings its
  // own in front. Whichever of them are left out, the list closes properly.
  if (port.kind == EPortKind::kToggle)
    out << " ;\n      lv2:portProperty lv2:toggled";
  else if (port.kind == EPortKind::kEnumeration)
    out << " ;\n      lv2:portProperty lv2:integer, lv2:enumeration";
  // Toggles and enumerations get no unit, even if the bundle lists one under their name.
  const std::string unit = port.kind == EPortKind::kContinuous ? UnitOfControl(bundle, port.name) : "";
  if (!unit.empty())
    out << " ;\n      units:unit " << unit;
  for (const SScalePoint& point : port.scalePoints)
    out << " ;\n      lv2:scalePoint [ rdfs:label " << Literal(point.label) << " ; rdf:value "
        << Number(point.value) << " ]";
  out << "\n    ]";
}

void WriteAudioPort(std::ostream& out, bool input, int channel, int channels, int index)
{
  // A single channel is plain "in" or "out"; of two, channel 0 becomes in_l, "In Left", and
  // channel 1 in_r, "In Right".
  const char* side = channels == 1 ? "" : (channel == 0 ? " Left" : " Right");
  const char* suffix = channels == 1 ? "" : (channel == 0 ? "_l" : "_r");
  out << "    [\n"
      << "      a lv2:" << (input ? "InputPort" : "OutputPort") << ", lv2:AudioPort ;\n"
      << "      lv2:index " << index << " ;\n"
      << "      lv2:symbol \"" << (input ? "in" : "out") << suffix << "\" ;\n"
      << "      lv2:name \"" << (input ? "In" : "Out") << side << "\"\n"
      << "    ]";
}

// One Turtle statement about the plug-in: semicolons part its properties, and the full stop comes
// only after the last port.
void WritePlugin(std::ostream& out, const SBundleDescription& bundle, const SPluginDescription& plugin)
{
  out << "\n<" << plugin.uri << ">\n"
      << "  a lv2:Plugin, lv2:AnalyserPlugin ;\n"
      << "  doap:name " << Literal(plugin.name) << " ;\n"
      << "  lv2:project <" << kProjectUri << "> ;\n";
  for (const char* option : kSupportedOptions)
    out << "  opts:supportedOption <" << option << "> ;\n";
  out << "  lv2:minorVersion " << bundle.minorVersion << " ;\n"
      << "  lv2:microVersion " << bundle.microVersion << " ;\n"
      << "  lv2:optionalFeature urid:map, log:log, opts:options ;\n"
      << "  lv2:optionalFeature lv2:hardRTCapable ;\n"
      << "  lv2:extensionData state:interface ;\n"
      << "  lv2:optionalFeature <" << kQueueDrawUri << "> ;\n"
      << "  lv2:extensionData <" << kInlineDisplayInterfaceUri << "> ;\n";
  if (bundle.hasUi)
    out << "  ui:ui <" << kUiUri << "> ;\n";
  out << "  lv2:port\n";
  const SPortLayout& layout = plugin.layout;
  for (int index = 0; index < layout.controls; ++index)
  {
    WriteControlPort(out, bundle, plugin.ports.GetPort(index), index);
    // The MIDI port always follows the controls, so a comma after each control is right. The audio
    // ports put theirs in front instead, so no comma is left over when there are no inputs or
    // outputs: 2 controls, 1 input and 2 outputs give 6 ports and 5 commas.
    out << " ,\n";
  }
  out << "    [\n"
      << "      a lv2:InputPort, atom:AtomPort ;\n"
      << "      lv2:index " << layout.Midi() << " ;\n"
      << "      lv2:symbol \"midi_in\" ;\n"
      << "      lv2:name \"MIDI In\" ;\n"
      << "      atom:bufferType atom:Sequence ;\n"
      << "      atom:supports midi:MidiEvent ;\n"
      << "      lv2:designation lv2:control ;\n"
      << "      lv2:portProperty lv2:connectionOptional\n"
      << "    ]";
  for (int channel = 0; channel < layout.inputs; ++channel)
  {
    out << " ,\n";
    WriteAudioPort(out, true, channel, layout.inputs, layout.AudioIn(channel));
  }
  for (int channel = 0; channel < layout.outputs; ++channel)
  {
    out << " ,\n";
    WriteAudioPort(out, false, channel, layout.outputs, layout.AudioOut(channel));
  }
  out << " .\n";
}

// The preset's name: the plug-in's, its number from 1.
std::string PresetUri(const SPluginDescription& plugin, std::size_t index)
{
  // The number is the preset's position, so index 0 gives "-preset-1". Inserting or reordering
  // presets changes the URIs of those that move.
  return plugin.uri + "-preset-" + std::to_string(index + 1);
}

} // namespace

std::string PluginsTurtle(const SBundleDescription& bundle)
{
  std::ostringstream out;
  out << kPrefixes;
  // Hosts name a plug-in's author from its project's maintainer, whom the vocabulary has be a
  // person: the maker's name stands for one beside the maker itself.
  out << "\n<" << kMakerUri << ">\n"
      << "  a foaf:Organization ;\n"
      << "  foaf:name " << Literal(bundle.maker) << " .\n"
      << "\n<" << kMaintainerUri << ">\n"
      << "  a foaf:Person ;\n"
      << "  foaf:name " << Literal(bundle.maker) << " .\n"
      << "\n<" << kProjectUri << ">\n"
      << "  a doap:Project ;\n"
      << "  doap:name " << Literal(bundle.product) << " ;\n"
      << "  foaf:maker <" << kMakerUri << "> ;\n"
      << "  doap:maintainer <" << kMaintainerUri << "> .\n";
  // The inline display's names, with their kinds: no vocabulary a validator reads holds them.
  out << "\n<" << kInlineDisplayInterfaceUri << "> a lv2:ExtensionData .\n"
      << "<" << kQueueDrawUri << "> a lv2:Feature .\n";
  for (const SPluginDescription& plugin : bundle.plugins)
    WritePlugin(out, bundle, plugin);
  return out.str();
}

// Hosts read the manifest first to discover what the bundle holds, so it carries only types,
// binaries, labels and pointers to the other files.
std::string ManifestTurtle(const SBundleDescription& bundle)
{
  std::ostringstream out;
  out << kPrefixes;
  for (const SPluginDescription& plugin : bundle.plugins)
    out << "\n<" << plugin.uri << ">\n"
        << "  a lv2:Plugin ;\n"
        << "  lv2:binary <" << kPluginBinary << "> ;\n"
        << "  rdfs:seeAlso <" << kPluginsFile << "> .\n";
  for (const SPluginDescription& plugin : bundle.plugins)
    for (std::size_t p = 0; p < plugin.presets.size(); ++p)
      out << "\n<" << PresetUri(plugin, p) << ">\n"
          << "  a pset:Preset ;\n"
          << "  lv2:appliesTo <" << plugin.uri << "> ;\n"
          << "  rdfs:label " << Literal(plugin.presets[p].label) << " ;\n"
          << "  rdfs:seeAlso <" << kPresetsFile << "> .\n";
  // The same flag makes WritePlugin name this URI with ui:ui, so a plug-in never refers to a UI
  // the manifest leaves out.
  if (bundle.hasUi)
    out << "\n<" << kUiUri << ">\n"
        << "  a ui:X11UI ;\n"
        << "  ui:binary <" << kUiBinary << "> ;\n"
        << "  rdfs:seeAlso <" << kUiFile << "> .\n";
  return out.str();
}

std::string PresetsTurtle(const SBundleDescription& bundle)
{
  std::ostringstream out;
  out << kPrefixes;
  // The same walk as the manifest's, so each preset gets the same URI in both.
  for (const SPluginDescription& plugin : bundle.plugins)
    for (std::size_t p = 0; p < plugin.presets.size(); ++p)
    {
      const SPreset& preset = plugin.presets[p];
      out << "\n<" << PresetUri(plugin, p) << ">\n"
          << "  a pset:Preset ;\n"
          << "  lv2:appliesTo <" << plugin.uri << "> ;\n"
          << "  rdfs:label " << Literal(preset.label);
      // Each value brings its semicolon in front, so a preset without values still ends correctly
      // after its label. Ports are found by symbol, which must match the one WriteControlPort
      // wrote.
      for (const auto& [symbol, value] : preset.values)
        out << " ;\n  lv2:port [ lv2:symbol " << Literal(symbol) << " ; pset:value " << Number(value) << " ]";
      out << " .\n";
    }
  return out.str();
}

} // namespace WavelornLV2
