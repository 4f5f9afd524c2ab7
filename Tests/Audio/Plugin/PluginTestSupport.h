#pragma once

// The shared temporary folder, file and environment helpers, under the names the plug-in
// tests use.

#include "Support/EnvironmentGuard.h"
#include "Support/TempFolder.h"

namespace PluginTest {

using ZentuTest::CEnvironmentGuard;
using ZentuTest::CTempFolder;
using ZentuTest::ReadFile;
using ZentuTest::WriteFile;

} // namespace PluginTest
