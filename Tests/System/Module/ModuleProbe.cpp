// A shared object built like the plug-in module: code inside it asks where it lives and opens
// documents from the data folder beside it.

#include "Zentu/System/ModuleFile.h"
#include "Zentu/System/Shell.h"

#include <string>

extern "C" {

const void* ZentuProbeModuleHandle()
{
  return Zentu::System::CModuleFile::FromThisModule().GetHandle();
}

const char* ZentuProbeModulePath()
{
  static std::string path;
  path = Zentu::System::CModuleFile::FromThisModule().GetPath();
  return path.c_str();
}

const char* ZentuProbeModuleFileName()
{
  static std::string name;
  name = Zentu::System::CModuleFile::FromThisModule().GetFileName();
  return name.c_str();
}

bool ZentuProbeOpenDocument(const char* file)
{
  return Zentu::System::OpenDocument(file);
}

void ZentuProbeSetDocumentLauncher(const char* program)
{
  Zentu::System::SetDocumentLauncher(program);
}

} // extern "C"
