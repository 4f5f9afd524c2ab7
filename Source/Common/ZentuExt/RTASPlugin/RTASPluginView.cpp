#include "ZentuExt/RTASPlugin/RTASPluginView.h"

#include "Platform/RTAS/HostServices.h"
#include "Platform/Win32/Kernel32.h"
#include "Zentu/Core/NeverDestroyed.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace ZentuExt {
namespace RTASPlugin {

namespace {

// Any object of this module: its address tells the module's handle.
const char kModuleAnchor = 0;

HINSTANCE ThisModule()
{
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(&kModuleAnchor, &info, sizeof(info)) == 0)
    return nullptr;
  return static_cast<HINSTANCE>(info.AllocationBase);
}

// The class name, built once. Its class stays registered for the process's life, as the module
// stays loaded (hosts load it not to be unloaded): a host may still make an instance on another
// thread while exit() runs the process's exit handlers.
struct CDummyClassName
{
  std::string name;

  CDummyClassName()
  {
    char prefix[2 * sizeof(void*) + 8];
    std::snprintf(prefix, sizeof(prefix), "%p", static_cast<void*>(ThisModule()));
    name = std::string(prefix) + "::_DummyRTASPluginViewHelperWindowClass64_";
  }
};

void PutLittleEndian32(unsigned char* at, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::int16_t Clamp16(int value)
{
  return static_cast<std::int16_t>(std::clamp<int>(value, 0, std::numeric_limits<std::int16_t>::max()));
}

} // namespace

TResizeToken MakeResizeToken(std::int32_t processId)
{
  TResizeToken token{}; // every byte set, also those the host does not read
  PutLittleEndian32(&token[0], static_cast<std::uint32_t>(processId));
  PutLittleEndian32(&token[4], 0x53455456);
  PutLittleEndian32(&token[8], 0x574E5253);
  PutLittleEndian32(&token[12], 0x4447444E);
  PutLittleEndian32(&token[16], 0x50726F63);
  PutLittleEndian32(&token[20], static_cast<std::uint32_t>(processId));
  token[36] = static_cast<unsigned char>(kResizeTokenSize);
  token[37] = 0;
  return token;
}

const char* CRTASPluginViewHelper::GetDummyWindowClassName()
{
  static const Zentu::Core::TNeverDestroyed<CDummyClassName> name;
  return name.Get().name.c_str();
}

CRTASPluginViewHelper::CRTASPluginViewHelper(Zentu::Audio::Plugin::IPluginGUI& editor, CEffectProcess& process)
  : m_resizeCommand(this, &CRTASPluginViewHelper::OnEditorResized), m_editor(editor), m_process(process)
{
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = ThisModule();
  windowClass.lpszClassName = GetDummyWindowClassName();
  RegisterClassA(&windowClass); // refused once registered: the class stays for the module's life
  m_dummyWindow =
      CreateWindowExA(0, GetDummyWindowClassName(), "Dummy", 0, 0, 0, 10, 10, nullptr, nullptr, ThisModule(), nullptr);
  m_editor.GetSizeChangedEvent().AddListener(m_resizeCommand);
}

CRTASPluginViewHelper::~CRTASPluginViewHelper()
{
  if (m_dummyWindow != nullptr)
    DestroyWindow(m_dummyWindow);
  m_editor.GetSizeChangedEvent().RemoveListener(&m_resizeCommand);
}

void CRTASPluginViewHelper::GetViewRect(SRect16& rect)
{
  if (!m_attached && m_dummyWindow != nullptr)
    m_editor.Open(m_dummyWindow);
  int width = 0;
  int height = 0;
  m_editor.GetSize(width, height);
  rect = SRect16();
  rect.bottom = Clamp16(height);
  rect.right = Clamp16(width);
}

void CRTASPluginViewHelper::SetViewPort(GrafPtr port)
{
  void* const window = DigiExtGetPortWindow(port);
  if (window == nullptr)
  {
    m_editor.Close();
    m_attached = false;
    return;
  }
  m_editor.Open(window);
  m_attached = true;
  std::int16_t v = 0;
  std::int16_t h = 0;
  DigiExtGetPortOrigin(port, &v, &h);
  const bool insideWindow = h <= 0 && v <= 0;
  const int x = insideWindow ? -h : 0;
  const int y = insideWindow ? -v : 0;
  int width = 0;
  int height = 0;
  m_editor.GetSize(width, height);
  m_editor.SetBounds(x, y, x + width, y + height);
  m_editor.Show(true);
}

void CRTASPluginViewHelper::OnEditorResized()
{
  CCustomView* const view = m_process.GetCurrentView();
  if (!m_attached || view == nullptr)
    return;
  int width = 0;
  int height = 0;
  m_editor.GetSize(width, height);
  view->SetViewRect(0, 0, Clamp16(height), Clamp16(width));
  const TResizeToken token = MakeResizeToken(m_process.GetProcessID());
  FicSDSDispatchToken(token.data());
}

} // namespace RTASPlugin
} // namespace ZentuExt
