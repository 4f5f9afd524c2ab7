#pragma once

// The product's instance with its editor over a data folder holding two skins; the editor can
// be opened in a host window of its own.

#include "../InstanceTestSupport.h"

#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"
#include "Zentu/Serialization/HistoryManager.h"
#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinUIData.h"

#include "Support/Eventually.h"

#include "Platform/Win32/CommonDialogs.h"
#include "Platform/Win32/Shell32.h"
#include "Platform/Win32/User32.h"
#include "Platform/Win32/User32Menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace PluginTest {

using namespace Zentu;
using namespace Zentu::Audio::Plugin;

constexpr const char* kSkin = "<SKIN><MODEL><PARAM id=\"p\" min=\"0\" max=\"1\"/></MODEL></SKIN>";
constexpr const char* kNamedSkin =
    "<SKIN name=\"Night\" author=\"A. Painter\"><MODEL><PARAM id=\"p\" min=\"0\" max=\"1\"/></MODEL></SKIN>";

inline const char* HostClass()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "EditorInstanceHost";
    RegisterClassA(&windowClass);
    return true;
  }();
  (void)registered;
  return "EditorInstanceHost";
}

// Host order of the instance's parameters: the bypass first.
enum EParam
{
  kBypass,
  kStereoMode,
  kViewMode,
  kSync,
  kDelay,
  kTriggerValue,
  kTriggerDirection
};

// Runs the messages queued for this thread, the editor's window thread in these tests.
inline void PumpMessages()
{
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
  {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Pumps this thread's messages until the condition holds; false after a generous deadline. The
// editor polls the instance on real-time timers, so tests wait for what they need to see.
template <class Condition>
bool PumpUntil(Condition condition)
{
  return ZentuTest::Eventually([&] {
    PumpMessages();
    return condition();
  });
}

// Whether the skin's published curves "dsp.output_curve0" .. count - 1 all hold some signal
// (a value away from zero somewhere along x).
inline bool PublishedCurvesCarrySignal(SkinEngine::ISkinDynamicObjectsDictionary& objects, int count)
{
  for (int i = 0; i < count; ++i)
  {
    auto* curve = SkinEngine::GetConstCurve(("dsp.output_curve" + std::to_string(i)).c_str(), objects);
    if (curve == nullptr)
      return false;
    const auto& x = curve->GetInfo().GetXInfo();
    bool signal = false;
    for (int k = 0; k <= 32 && !signal; ++k)
    {
      const float at = x.GetMin() + (x.GetMax() - x.GetMin()) * static_cast<float>(k) / 32.0f;
      signal = std::fabs(curve->GetValue().Evaluate(at)) > 1e-3f;
    }
    if (!signal)
      return false;
  }
  return true;
}

// The product's instance with its editor (no window) over a data folder holding two skins.
class EditorInstance : public testing::Test
{
protected:
  EditorInstance()
  {
    Write(Data() / "Skins" / "default.xml", kSkin);
    Write(Data() / "Skins" / "own.xml", kNamedSkin);
    Win32StandIn::ResetFileDialogs();
    Win32StandIn::SetShellLaunching(false);
    Win32StandIn::TakeShellExecutes();
  }
  ~EditorInstance() override
  {
    m_instance.reset();
    if (m_host != nullptr)
      DestroyWindow(m_host);
  }

  // A derived fixture may put data files in place before Start.
  void SetUp() override { Start(); }
  void Start()
  {
    m_editor = new CAudioPluginSkinGUI(Data().string().c_str(), "");
    m_instance = std::make_unique<CTestInstance>(m_folder.Config(), m_editor);
    Win32StandIn::TakeMessageBoxes();
  }
  void Open()
  {
    m_host =
        CreateWindowExA(0, HostClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    m_editor->Open(m_host);
    Win32StandIn::TakeMessageBoxes();
  }

  static void Write(const std::filesystem::path& path, const std::string& text)
  {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  std::filesystem::path Data() const { return m_folder.DataFolder(); }
  // The loaded skin's widgets of one kind, in the skin's order.
  template <class T>
  std::vector<T*> SkinWidgets()
  {
    std::vector<T*> found;
    auto& data = dynamic_cast<SkinEngine::CGUISkinData&>(m_editor->GetSkinWindow().GetSkinUI());
    for (GUI::ILightWidget* widget : data.GetLightWidgets())
      if (auto* typed = dynamic_cast<T*>(widget))
        found.push_back(typed);
    return found;
  }
  CAudioPluginInternalsBase& Internals() { return m_instance->Internals(); }
  // Opens the editor's menu, choosing the entry at that path (empty: dismissed), and answers
  // its items.
  std::vector<Win32StandIn::CMenuItemRecord> Choose(const std::vector<int>& path)
  {
    Win32StandIn::QueueMenuChoice(path);
    m_editor->OpenMenu();
    const auto menus = Win32StandIn::TakeMenuRecords();
    return menus.empty() ? std::vector<Win32StandIn::CMenuItemRecord>() : menus.front().items;
  }
  IMIDICCSetting& InputCC(int index) { return *Internals().GetMIDIController().GetInputCCSettings().Get(index); }
  int UndoPoints()
  {
    auto* history = dynamic_cast<Serialization::CIncrementalHistoryManager*>(Internals().GetConnections().GetHistory());
    return history != nullptr ? history->GetCount() : -1;
  }

  // The preset's own skin, as a restored state gives it.
  void UseOwnSkin()
  {
    Serialization::CMemDataObject gui;
    gui.WriteBool("useDefault", false);
    gui.WriteString("skinFile", (Data() / "Skins" / "own.xml").string().c_str());
    m_editor->DeSerializeSkinSettings(gui);
  }

  // Caption and first line of each box shown since the last call (a reason may follow below).
  static std::vector<std::string> Messages()
  {
    std::vector<std::string> texts;
    for (const auto& box : Win32StandIn::TakeMessageBoxes())
      texts.push_back(box.caption + ": " + box.text.substr(0, box.text.find('\n')));
    return texts;
  }

  CInstanceFolder m_folder;
  CAudioPluginSkinGUI* m_editor = nullptr; // owned by the instance
  std::unique_ptr<CTestInstance> m_instance;
  HWND m_host = nullptr;
};

} // namespace PluginTest
