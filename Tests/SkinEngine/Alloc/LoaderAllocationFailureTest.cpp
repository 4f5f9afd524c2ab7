// Every allocation of a loader, failed one at a time: the loader reports the failure (a false
// result or std::bad_alloc) or gives the complete result anyway, and never crashes. Run under
// the sanitizers (make sanitize), the loop also shows that no failure leaks memory.

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/Math/FunctionsComposition.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Serialization/TypeSerializer.h"
#include "Zentu/Serialization/XmlDataObject.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/ParseEnvironment.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include "SkinEngine/SkinTestFiles.h"
#include "Support/AllocationCounter/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>

namespace {

using namespace Zentu;

// One run of a loader on fresh objects: whether it reported success, and what it produced.
using CLoader = std::function<bool(std::string& result)>;

struct SRun
{
  bool succeeded = false;
  bool threw = false;
  bool failureHit = false;
  std::string result;
};

SRun RunFailing(const CLoader& loader, std::size_t nth)
{
  SRun run;
  {
    ZentuTest::CAllocationFailure failure(nth);
    try
    {
      run.succeeded = loader(run.result);
    }
    catch (const std::bad_alloc&)
    {
      run.threw = true;
    }
    run.failureHit = failure.HasFailed();
  }
  return run;
}

// Fails the 1st, 2nd, ... allocation of the loader until a run makes no more allocations than
// that; returns how many allocations were failed.
std::size_t FailEveryAllocation(const CLoader& loader)
{
  std::string reference;
  EXPECT_TRUE(loader(reference));
  std::size_t nth = 1;
  for (; nth < 100000; ++nth)
  {
    const SRun run = RunFailing(loader, nth);
    if (!run.failureHit)
    {
      EXPECT_TRUE(run.succeeded && run.result == reference) << "a run without a failure differs";
      break;
    }
    const bool reported = run.threw || !run.succeeded;
    EXPECT_TRUE(reported || run.result == reference)
        << "allocation " << nth << " failed, the loader reported success with: " << run.result;
  }
  return nth - 1;
}

std::string Number(float value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// A saved state: plain entries and a polymorphic function member, read back through the
// object registry.
std::string SavedState()
{
  namespace FL = Math::FunctionsLibrary;
  Serialization::CXmlDataObject xml("State");
  xml.WriteInt("version", 3);
  xml.WriteFloat("gain", 0.25f);
  xml.WriteString("name", "Lead");
  Math::CFunctionsComposition composition(2, false);
  composition.SetFunction(0, FL::GetSquareFunction());
  composition.SetFunction(1, FL::GetNormExpFunction());
  Serialization::CTypeSerializer member(&composition);
  xml.WriteObject("curve", member);
  char* text = nullptr;
  EXPECT_TRUE(xml.SaveToBuffer(text));
  std::string saved(text != nullptr ? text : "");
  delete[] text;
  return saved;
}

bool LoadState(const std::string& saved, std::string& result)
{
  Serialization::CXmlDataObject xml("State");
  if (!xml.LoadFromBuffer(saved.data(), static_cast<int>(saved.size())))
    return false;
  int version = 0;
  float gain = 0.0f;
  char* name = nullptr;
  Serialization::TRuntimeDeSerializer<Math::IFunction> curve;
  if (!xml.ReadInt("version", version) || !xml.ReadFloat("gain", gain) || !xml.ReadString("name", name))
    return false;
  const std::unique_ptr<char[]> ownedName(name);
  if (!xml.ReadObject("curve", curve) || curve.GetObject() == nullptr)
    return false;
  const std::unique_ptr<Math::IFunction> function(curve.GetObject());
  result = std::to_string(version) + " " + Number(gain) + " " + name + " " + Number(function->Evaluate(0.5f));
  return true;
}

const char* const kSkin = R"(<SKIN>
  <DEFINE SIZE="12" COLOR="#FF8000"/>
  <TEMPLATE id="Knob" param_id="gain">
    <KNOB param_id="$param_id$" size="$SIZE$"/>
  </TEMPLATE>
  <VARIABLE id="count" value="2"/>
  <REPEAT count="$count$">
    <Knob param_id="p$index$"/>
  </REPEAT>
  <PANEL color="$COLOR$"/>
</SKIN>)";

bool ParseSkin(const ZentuTest::CSkinFolder& folder, std::string& result)
{
  CoreUtilities::CMemMessageLog log;
  SkinEngine::CSkinParser parser(&log);
  ZentuTest::CElementTrace trace;
  trace.Install(parser, {"KNOB", "PANEL"});
  const bool parsed = parser.ParseFile(folder.Join("skin.xml").c_str());
  result = trace.GetTrace();
  return parsed;
}

const char* const kModel = R"(<MODEL>
  <PARAM id="gain" min="0" max="10" default="2" exposed="true"/>
  <PARAM id="mirror" min="0" max="10" exposed="true"/>
  <PARAM_LINK from="gain" to="mirror"/>
  <FORMULA_PARAM id="twice" formula="gain*2" exposed="true"/>
  <CURVE id="shape" x_min="0" x_max="1" y_default="0.5" exposed="true"/>
</MODEL>)";

bool LoadModel(const ZentuTest::CSkinFolder& folder, std::string& result)
{
  CoreUtilities::CMemMessageLog log;
  SkinEngine::CSkinParser parser(&log);
  SkinEngine::CSkinModel model(nullptr, nullptr, &log);
  bool loaded = false;
  {
    SkinEngine::CSkinModelFactory factory(nullptr, &log, parser, model);
    loaded = factory.ParseModelFile(folder.Join("model.model").c_str());
  }
  SkinEngine::ISkinDynamicObjectsDictionary& objects = model.GetObjects();
  for (const char* id : {"gain", "mirror"})
  {
    SkinEngine::ICaptureParam* param = SkinEngine::GetParam(id, objects);
    result += std::string(id) + "=" + (param != nullptr ? Number(param->GetValue()) : "?") + " ";
  }
  SkinEngine::IConstCaptureParam* twice = SkinEngine::GetConstParam("twice", objects);
  result += "twice=" + (twice != nullptr ? Number(twice->GetValue()) : std::string("?"));
  result += SkinEngine::GetCurve("shape", objects) != nullptr ? " shape" : " ?";
  model.Clear();
  return loaded && log.GetCount(Core::IMessageLog::kError) == 0;
}

TEST(LoaderAllocationFailure, XmlStateLoaderReportsEveryFailure)
{
  const std::string saved = SavedState();
  EXPECT_GT(FailEveryAllocation([&](std::string& result) { return LoadState(saved, result); }), 10u);
}

// The XML platform stays initialised around the loops: a failure inside its first
// initialisation is the subject of its own test below.
TEST(LoaderAllocationFailure, SkinParserReportsEveryFailure)
{
  const SkinEngine::CParseEnvironment platform;
  ASSERT_TRUE(platform.IsPlatformReady());
  ZentuTest::CSkinFolder folder;
  folder.Write("skin.xml", kSkin);
  EXPECT_GT(FailEveryAllocation([&](std::string& result) { return ParseSkin(folder, result); }), 10u);
}

TEST(LoaderAllocationFailure, ModelFactoryReportsEveryFailure)
{
  const SkinEngine::CParseEnvironment platform;
  ASSERT_TRUE(platform.IsPlatformReady());
  ZentuTest::CSkinFolder folder;
  folder.Write("model.model", kModel);
  EXPECT_GT(FailEveryAllocation([&](std::string& result) { return LoadModel(folder, result); }), 10u);
}

// The XML platform's initialisation failed on its first allocation, then parses with it: they
// fail with a message instead of crashing.
bool FailedPlatformStartFailsLaterParsesCleanly()
{
  ZentuTest::CSkinFolder folder;
  folder.Write("skin.xml", kSkin);
  bool firstReady = true;
  {
    ZentuTest::CAllocationFailure failure(1);
    const SkinEngine::CParseEnvironment environment;
    firstReady = environment.IsPlatformReady();
  }
  const bool laterReady = SkinEngine::CParseEnvironment().IsPlatformReady();
  CoreUtilities::CMemMessageLog log;
  SkinEngine::CSkinParser parser(&log);
  const bool parsed = parser.ParseFile(folder.Join("skin.xml").c_str());
  const bool reported = log.GetCount(Core::IMessageLog::kError) > 0;
  return !firstReady && !laterReady && !parsed && reported;
}

// In a child process, where the XML platform starts uninitialised; its exit shows, under the
// sanitizers, that the failed start leaks nothing.
TEST(LoaderAllocationFailure, AFailedPlatformStartFailsLaterParsesCleanly)
{
  EXPECT_EXIT(std::exit(FailedPlatformStartFailsLaterParsesCleanly() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
