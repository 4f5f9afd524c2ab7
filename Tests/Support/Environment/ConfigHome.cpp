// The plug-in reads and creates its per-user settings folder: every test of this program runs
// with a folder of its own, never the user's.

#include "Support/EnvironmentGuard.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CConfigHome : public ::testing::Environment
{
public:
  void SetUp() override
  {
    // A death test's child, this program run afresh, keeps its parent's folder: it ends without
    // removing one of its own.
    if (::testing::internal::InDeathTestChild())
      return;
    m_folder = std::make_unique<ZentuTest::CTempFolder>("wavelorn-config-");
    m_guard = std::make_unique<ZentuTest::CEnvironmentGuard>("XDG_CONFIG_HOME", m_folder->Path().c_str());
  }
  void TearDown() override
  {
    m_guard.reset();
    m_folder.reset();
  }

private:
  std::unique_ptr<ZentuTest::CTempFolder> m_folder;
  std::unique_ptr<ZentuTest::CEnvironmentGuard> m_guard;
};

const ::testing::Environment* const g_configHome = ::testing::AddGlobalTestEnvironment(new CConfigHome);

} // namespace
