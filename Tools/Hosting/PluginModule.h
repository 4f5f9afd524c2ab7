#pragma once

// A plug-in module loaded the way the host loads it: dlopen, the exported entry points, the
// open routine (resource file, NewPlugIn), the process group and its effect types.

#include "Platform/RTAS/EffectType.h"
#include "Platform/RTAS/ProcessGroup.h"

#include <string>

namespace WavelornHost {

class CPluginModule
{
public:
  CPluginModule() = default;
  CPluginModule(const CPluginModule&) = delete;
  CPluginModule& operator=(const CPluginModule&) = delete;
  // Closes the plug-in, then unloads the module. Every process must be deleted before.
  ~CPluginModule();

  // False with a message in GetError() when the file cannot be loaded, lacks the entry points,
  // or the plug-in refuses to open or offers no effect type.
  bool Load(const std::string& path);
  const std::string& GetError() const { return m_error; }

  CEffectGroup& GetGroup() const { return *m_group; }
  int GetTypeCount() const;
  const CEffectType* GetType(int index) const;
  // The first type with these channel counts, or -1.
  int FindType(int inputs, int outputs) const;

  // The identity and the types as the host lists them.
  std::string Describe() const;

private:
  bool Fail(const std::string& message);

  void* m_handle = nullptr;
  void (*m_close)() = nullptr;
  CEffectGroup* m_group = nullptr;
  std::string m_error;
};

// A path named from the program's own folder (the module a build or an installation puts beside
// it, which goes with the program wherever it is copied), as an absolute path; one that is
// absolute already as it is.
std::string FromProgramFolder(const std::string& path);

// "1237" for the code 0x31323337; unprintable bytes as '?'.
std::string FourCharCode(OSType code);

// "result <code>", and for the plug-in's general error what it may stand for: the library has no
// result of its own for running out of memory.
std::string ResultText(int result);

} // namespace WavelornHost
