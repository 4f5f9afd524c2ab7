/*
 * Loads a plug-in module into the process and asks it what it offers. Load opens the shared
 * library, finds the plug-in's routines through one lookup function, opens the plug-in and takes
 * its effect group; the queries read that group, so they have answers only after Load got that
 * far. The first step that fails leaves its message in m_error and ends Load.
 */
#include "PluginModule.h"

#include "Platform/RTAS/PlugInEntry.h"

#include <dlfcn.h>

#include <cctype>
#include <sstream>

namespace WavelornHost {

namespace {

// Names in decreasing lengths, joined by "\n", shown on one line.
std::string OneLine(const std::string& names)
{
  std::string line = names;
  for (std::string::size_type at = line.find('\n'); at != std::string::npos; at = line.find('\n', at))
    line.replace(at, 1, " | ");
  return line;
}

} // namespace

std::string FourCharCode(OSType code)
{
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    // The highest byte comes first, and the mask keeps c within what std::isprint accepts.
    // 0x41620043 gives "Ab?C", as the zero byte cannot be printed.
    const int c = static_cast<int>((code >> shift) & 0xFF);
    text += std::isprint(c) ? static_cast<char>(c) : '?';
  }
  return text;
}

CPluginModule::~CPluginModule()
{
  // m_close points into the module, so it must run before dlclose.
  if (m_close != nullptr)
    m_close();
  if (m_handle != nullptr)
    dlclose(m_handle);
}

bool CPluginModule::Fail(const std::string& message)
{
  m_error = message;
  return false;
}

bool CPluginModule::Load(const std::string& path)
{
  // The module stays mapped after dlclose, as in a host that keeps its plug-ins loaded: the
  // plug-in's process-wide state (model thread, caches) lives until the process ends.
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (m_handle == nullptr)
  {
    const char* reason = dlerror();
    return Fail("cannot load module '" + path + "': " + (reason != nullptr ? reason : "unknown reason"));
  }
  auto lookup = reinterpret_cast<PIRoutine (*)(int)>(dlsym(m_handle, "_PI_GetRoutineDescriptor"));
  if (lookup == nullptr || dlsym(m_handle, "NewPlugIn") == nullptr)
    return Fail("'" + path + "' is not a plug-in module (no entry points)");

  // lookup finds routines by number and returns them without their real type, so each cast here
  // must match the signature the module was built with.
  auto open = reinterpret_cast<int (*)(const char*)>(lookup(kPIRoutine_OpenPlugIn));
  auto group = reinterpret_cast<CProcessGroupInterface* (*)()>(lookup(kPIRoutine_GetProcessGroup));
  m_close = reinterpret_cast<void (*)()>(lookup(kPIRoutine_ClosePlugIn));
  if (open == nullptr || group == nullptr || m_close == nullptr)
    return Fail("'" + path + "' lacks the plug-in's open, close or group routine");

  const int result = open(path.c_str());
  if (result != kPI_NoError)
    return Fail("the plug-in refused to open (result " + std::to_string(result) + ")");
  // Asked for only once open succeeded. The group stays the plug-in's: nothing here deletes it.
  CProcessGroupInterface* loaded = group();
  m_group = loaded != nullptr ? loaded->GetEffectGroup() : nullptr;
  if (m_group == nullptr)
    return Fail("the plug-in made no effect group");
  // A result code, not a count; GetTypeCount gives the count.
  const int types = m_group->PrepareEffectTypes();
  if (types != kPI_NoError)
    return Fail("the plug-in offers no effect type (result " + std::to_string(types) + ")");
  return true;
}

int CPluginModule::GetTypeCount() const
{
  return m_group != nullptr ? m_group->GetEffectTypeCount() : 0;
}

const CEffectType* CPluginModule::GetType(int index) const
{
  return m_group != nullptr ? m_group->GetEffectType(index) : nullptr;
}

int CPluginModule::FindType(int inputs, int outputs) const
{
  for (int i = 0; i < GetTypeCount(); ++i)
  {
    const CEffectType* type = GetType(i);
    // The first match wins when several types have the same channel counts.
    if (type->GetInputChannelCount() == inputs && type->GetOutputChannelCount() == outputs)
      return i;
  }
  return -1;
}

std::string CPluginModule::Describe() const
{
  // Call only after Load returned true, as m_group is dereferenced at once.
  std::ostringstream out;
  out << "Plug-in:       " << OneLine(m_group->GetPlugInNames()) << "\n"
      << "Manufacturer:  " << OneLine(m_group->GetManufacturerNames()) << " ("
      << FourCharCode(m_group->GetManufacturerID()) << ")\n"
      << "Plug-in id:    " << FourCharCode(m_group->GetPlugInID()) << "\n"
      << "Effect types:\n";
  for (int i = 0; i < GetTypeCount(); ++i)
  {
    const CEffectType* type = GetType(i);
    out << "  " << i << ": " << type->GetInputChannelCount() << " in, " << type->GetOutputChannelCount() << " out\n";
  }
  return out.str();
}

} // namespace WavelornHost
