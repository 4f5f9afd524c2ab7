// The host program: loads the plug-in module and renders audio through one instance.

#include "HostOptions.h"
#include "HostSession.h"

#include <iostream>

#ifndef WAVELORN_DEFAULT_MODULE
#define WAVELORN_DEFAULT_MODULE "Wavelorn.dpm"
#endif

int main(int argc, char** argv)
{
  using namespace WavelornHost;
  SHostOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error))
  {
    std::cerr << "wavelorn-host: " << error << "\n";
    return kExitUsage;
  }
  if (options.help)
  {
    std::cout << UsageText("wavelorn-host", WAVELORN_DEFAULT_MODULE);
    return kExitOK;
  }
  return RunHost(options, WAVELORN_DEFAULT_MODULE, std::cout, std::cerr);
}
