// Parsing a skin through the preprocessor: plain elements, a template used in a REPEAT, and
// variable substitution, per element dispatched to a handler.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Parses a generated skin file repeatedly with one parser and reports the rate per element. The
// caller supplies the skin body and the number of elements one parse should dispatch; the file is
// written once before the loop and its folder removed after it. The KNOB and GROUP handlers only
// count, so little beyond the parser's own work is measured.
struct CCounter
{
  long elements = 0;
  bool Begin(const Zentu::Containers::IConstNamedAttributes&)
  {
    ++elements;
    return true;
  }
};

std::string WriteSkin(const std::string& body)
{
  std::string folder = (std::filesystem::temp_directory_path() / "skinbenchXXXXXX").string();
  // A folder that cannot be created is reported as an empty string.
  if (mkdtemp(&folder[0]) == nullptr)
    return std::string();
  std::ofstream(folder + "/skin.xml") << "<SKIN>" << body << "</SKIN>";
  return folder;
}

void Parse(benchmark::State& state, const std::string& body, long elementsPerParse)
{
  const std::string folder = WriteSkin(body);
  Zentu::CoreUtilities::CMemMessageLog log;
  Zentu::SkinEngine::CSkinParser parser(&log);
  parser.SetRootElementName("SKIN");
  CCounter counter;
  // The handlers are bound to this counter object, so it has to live through the parses.
  parser.AddBeginHandler("KNOB", &counter, &CCounter::Begin);
  parser.AddBeginHandler("GROUP", &counter, &CCounter::Begin);
  const std::string path = folder + "/skin.xml";
  // The path is passed anew each time, so file access is part of the timed work.
  for (auto _ : state)
    benchmark::DoNotOptimize(parser.ParseFile(path.c_str()));
  // The rate rests on the caller's figure, not on the counter, so a changed body needs a changed
  // figure.
  state.SetItemsProcessed(state.iterations() * elementsPerParse);
  std::filesystem::remove_all(folder);
}

// The fixed cost of a parse: XML platform set-up and tear-down, one reader.
void BM_EmptySkin(benchmark::State& state)
{
  // There is no KNOB or GROUP here; the 1 makes the item rate equal to parses per second.
  Parse(state, "", 1);
}
BENCHMARK(BM_EmptySkin);

void BM_PlainElements(benchmark::State& state)
{
  std::string body;
  for (int i = 0; i < 1000; ++i)
    body += "<KNOB x=\"" + std::to_string(i) + "\" y=\"10\" image=\"knob.png\"/>";
  Parse(state, body, 1000);
}
BENCHMARK(BM_PlainElements);

void BM_TemplateInRepeat(benchmark::State& state)
{
  // STRIP passes the repeat index as x, replacing the template's default of 0, and its own KNOB
  // lands where the inner content is placed.
  const std::string body = "<VARIABLE id=\"img\" value=\"knob.png\"/>"
                           "<TEMPLATE id=\"STRIP\" x=\"0\"><GROUP x=\"$x$\"><KNOB image=\"$img$\" y=\"10\"/>"
                           "<KNOB image=\"$img$\" y=\"40\"/><TEMPLATE_INNER_CONTENT/></GROUP></TEMPLATE>"
                           "<REPEAT count=\"333\"><STRIP x=\"$index$\"><KNOB y=\"70\"/></STRIP></REPEAT>";
  // Each STRIP yields one GROUP, two KNOBs from the template and one from the inner content, so
  // 333 repeats give 1332 elements.
  Parse(state, body, 333 * 4);
}
BENCHMARK(BM_TemplateInRepeat);

} // namespace
