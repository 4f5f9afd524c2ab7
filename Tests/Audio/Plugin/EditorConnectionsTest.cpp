/*
 * Checks what an editor is handed when an instance is built around it, and how its state is saved
 * and restored with the instance's. The fake editor reports to a log owned by the test, because
 * the instance owns the editor and destroys it. The instance connects it on construction and
 * disconnects it before its end.
 */
#include "InstanceTestSupport.h"

#include "Zentu/Serialization/DataStream.h"

#include "Support/EditorStub.h"

#include <gtest/gtest.h>

namespace {

using namespace PluginTest;
using Zentu::Audio::Plugin::IPluginGUIConnections;

// An editor that keeps one value of its own state and records its connections.
class CFakeEditor : public ZentuTest::CEditorStub
{
public:
  struct CLog
  {
    const IPluginGUIConnections* connections = nullptr;
    int connects = 0;
    int disconnects = 0;
    bool destroyed = false;
  };

  explicit CFakeEditor(CLog& log) : m_log(log) {}
  ~CFakeEditor() override { m_log.destroyed = true; }

  void SetConnections(const IPluginGUIConnections* connections) override
  {
    m_log.connections = connections;
    // The conditional picks the counter itself, so a null pointer counts as a disconnect and
    // anything else as a connect.
    ++(connections != nullptr ? m_log.connects : m_log.disconnects);
  }

  bool Serialize(Zentu::Serialization::IWriteDataStream& out) const override { return out.WriteInt("zoom", zoom); }
  bool DeSerialize(const Zentu::Serialization::IReadDataStream& in) override
  {
    // Set first, so that a stream without the entry leaves the default and not the previous value.
    zoom = 1;
    return in.ReadInt("zoom", zoom);
  }

  int zoom = 1;

private:
  CLog& m_log;
};

TEST(EditorConnections, TheEditorSeesTheInstanceAndItsStateTravelsUnderGUI)
{
  CInstanceFolder folder;
  CFakeEditor::CLog log;
  // Not deleted here: the instance destroys it, which the last check confirms.
  auto* editor = new CFakeEditor(log);
  {
    CTestInstance instance(folder.Config(), editor);
    ASSERT_EQ(log.connects, 1);
    const IPluginGUIConnections& seen = *log.connections;
    EXPECT_EQ(seen.GetInputParams(), &instance.Inputs());
    EXPECT_EQ(seen.GetCurveOutputs()->GetCount(), 4);
    EXPECT_EQ(seen.GetInstanceState(), &instance.Internals());
    // Without a product info of its own the instance shows the filter's.
    EXPECT_EQ(seen.GetProductInfo(), &instance.Internals().GetFilter().GetProductInfo());
    EXPECT_EQ(seen.GetPresets()->GetCount(), 0);
    EXPECT_NE(seen.GetDataPaths(), nullptr);

    editor->zoom = 3;
    const std::string state = instance.WriteState();
    // The neighbouring entries are part of the match, so it also fixes the place of the GUI entry
    // in the state.
    EXPECT_NE(state.find("<MIDIOutputDefault>1</MIDIOutputDefault><GUI><zoom>3</zoom></GUI><model />"),
              std::string::npos)
        << state;
    // Moved away from the saved 3, so that the value checked next has to come from the state.
    editor->zoom = 5;
    ASSERT_TRUE(instance.ReadState(state));
    EXPECT_EQ(editor->zoom, 3);
    // No "GUI" entry: the editor reads an empty state and takes its defaults.
    ASSERT_TRUE(instance.ReadState("<Preset><version>2</version></Preset>"));
    EXPECT_EQ(editor->zoom, 1);
  }
  EXPECT_EQ(log.disconnects, 1);
  EXPECT_TRUE(log.destroyed);
}

} // namespace
