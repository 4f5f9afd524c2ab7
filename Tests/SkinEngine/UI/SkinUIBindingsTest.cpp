// Widgets bound to model objects by identifier: connected by the linking pass whatever the
// order of definition, reported when the identifier is missing or names another kind, and
// given back their placeholder when the skin is released.

#include "Zentu/SkinEngine/SkinUIBindings.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/SkinEngine/ObjectLookup.h"

#include "SkinEngine/SkinTestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

// Takes the place of a widget: it remembers the object it was last connected to, without owning
// it. Null means that Connect was never called with an object.
template <class T>
struct TTarget : Core::TIConnect<T>
{
  void Connect(T& object) override { connected = &object; }
  T* connected = nullptr;
};

// The members are built in the order of their declaration, and each takes references to earlier
// ones: the factory needs the parser and the skin's model, and the bindings need the factory, the
// skin and the held commands. Reordering them would hand out objects that do not exist yet.
class Bindings : public ::testing::Test
{
protected:
  Bindings()
  {
    m_folder.Write("model.xml", R"(<MODEL>
  <PARAM id="gain" min="0" max="1" default="0.5" exposed="true"/>
  <FORMULA_CURVE id="ramp" formula="x" exposed="true"/>
  <STRING id="title" exposed="true"/>
</MODEL>)");
    // The id is registered as used before the model is parsed, since a test later binds to
    // gain.info. The log is emptied afterwards, so Errors shows only what a test itself caused.
    m_factory.GetExposure().AddUsedId("gain.info");
    m_factory.ParseModelFile(m_folder.Join("model.xml").c_str());
    m_log.Clear();
  }
  ~Bindings() override { m_skin.Clear(); }

  Containers::CNamedAttributes Attributes(const char* name, const char* value)
  {
    Containers::CNamedAttributes attributes;
    attributes.SetValue(name, value);
    return attributes;
  }

  // The skin takes the placeholder commands as the builder gives them once a widget is the model's.
  void GiveHeldToSkin()
  {
    // The skin takes ownership of each released command. What remains in the list are empty
    // pointers, which the clear removes.
    for (auto& command : m_held)
      m_skin.AddDisconnectCommand(command.release());
    m_held.clear();
  }

  // Joins the errors in the order they were logged, one to a line. Messages of other types are
  // left out.
  std::string Errors() const
  {
    std::string text;
    for (int i = 0; i < m_log.GetCount(); ++i)
      if (m_log.GetMessage(i).type == Core::IMessageLog::kError)
        text += std::string(text.empty() ? "" : "\n") + "E: " + m_log.GetMessage(i).text.GetString();
    return text;
  }

  ZentuTest::CSkinFolder m_folder;
  CoreUtilities::CMemMessageLog m_log;
  CSkinParser m_parser{&m_log};
  CGUISkinData m_skin{nullptr, nullptr, &m_log};
  CSkinModelFactory m_factory{nullptr, &m_log, m_parser, m_skin.GetModel()};
  CHeldCommands m_held;
  CSkinBindings m_bindings{m_factory, m_skin, m_held};
};

// Follows four kinds of binding through their whole life: unconnected, connected to the model's
// object by linking, and set to the placeholder when the skin disconnects.
TEST_F(Bindings, TargetsFollowTheirObjectAfterLinkingAndThePlaceholderAfterRelease)
{
  TTarget<ICaptureParam> knob;
  TTarget<IConstCaptureCurve> graph;
  TTarget<DataModel::Objects::IConstParamInfo> axis;
  TTarget<IConstCaptureString> text;
  // The prefix "x_" is put before the attribute's name, so x_param_id is read; this lets one
  // element bind several parameters.
  m_bindings.WritableParam(knob, Attributes("x_param_id", "gain"), "x_");
  m_bindings.Curve(graph, Attributes("curve_id", "ramp"));
  m_bindings.ParamInfo(axis, Attributes("param_info_id", "gain.info"));
  m_bindings.String(text, Attributes("string_id", "title"));
  EXPECT_EQ(nullptr, knob.connected); // nothing is looked up before the linking pass

  EXPECT_TRUE(m_factory.LinkObjects());
  ISkinDynamicObjectsDictionary& objects = m_skin.GetModel().GetObjects();
  // Addresses are compared, so the target must hold the very object that the model finds under the
  // id.
  EXPECT_EQ(GetParam("gain", objects), knob.connected);
  EXPECT_EQ(GetConstCurve("ramp", objects), graph.connected);
  EXPECT_EQ(GetParamInfo("gain.info", objects), axis.connected);
  EXPECT_EQ(GetConstString("title", objects), text.connected);
  EXPECT_EQ("", Errors());

  // The commands that restore the placeholders have to be with the skin before Disconnect, which
  // runs them.
  GiveHeldToSkin();
  m_skin.Disconnect();
  EXPECT_EQ(&m_skin.GetModel().GetMissingParam(), knob.connected);
  EXPECT_EQ(&m_skin.GetModel().GetMissingCurve(), graph.connected);
  // The axis is given the info of the missing parameter, as that placeholder serves both kinds of
  // binding.
  EXPECT_EQ(&m_skin.GetModel().GetMissingParam().GetInfo(), axis.connected);
  EXPECT_EQ(&m_skin.GetModel().GetMissingString(), text.connected);
}

TEST_F(Bindings, MissingAndMistypedIdentifiersAreReportedAtLinkTime)
{
  TTarget<ICaptureParam> knob;
  TTarget<IConstCaptureCurve> graph;
  TTarget<IConstCaptureParam> meter;
  TTarget<DataModel::Objects::IConstAction> button;
  // There is no param_id at all here. It is bound as an empty identifier and reported like one
  // that does not exist.
  m_bindings.WritableParam(knob, Containers::CNamedAttributes());
  // The id exists but names a parameter, so the report speaks of a wrong type and the graph stays
  // unconnected.
  m_bindings.Curve(graph, Attributes("curve_id", "gain"));
  m_bindings.ReadOnlyParam(meter, Attributes("param_id", "nothing"));
  // The last error shows which attribute was used: it has an empty identifier, whereas taking
  // action_id would have put "gain" into the report.
  Containers::CNamedAttributes both = Attributes("action", "");
  both.SetValue("action_id", "gain");
  m_bindings.Action(button, both); // an empty action wins over action_id

  // Linking does not stop at the first failure: all four bindings are reported, in the order they
  // were made.
  EXPECT_FALSE(m_factory.LinkObjects());
  EXPECT_EQ(nullptr, knob.connected);
  EXPECT_EQ(nullptr, graph.connected);
  EXPECT_EQ(Errors(), "E: : Unknown identifier (object does not exist).\n"
                      "E: gain: Unknown read only curve identifier (wrong object type).\n"
                      "E: nothing: Unknown identifier (object does not exist).\n"
                      "E: : Unknown identifier (object does not exist).");
  m_skin.Clear(); // while the targets live
}

} // namespace
