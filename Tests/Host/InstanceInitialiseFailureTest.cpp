// An instance made whose Initialize fails: the host gives the plug-in's result, and for its general
// error what that may stand for (the library has no result of its own for running out of memory).

#include "HostInstance.h"

#include "Platform/RTAS/EffectProcess.h"
#include "Platform/RTAS/EffectType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::int32_t g_result = kPI_NoError;

// Its controls fail with the result the test chose.
class CFailingProcess : public CEffectProcessRTAS
{
  std::int32_t CreateControls() override { return g_result; }
};

CProcess* CreateFailingProcess()
{
  return new CFailingProcess;
}

TEST(InstanceInitialiseFailure, TheHostSaysWhatTheResultMayStandFor)
{
  const struct
  {
    std::int32_t result;
    std::string error;
  } cases[] = {
      {kPI_UnknownError, "the plug-in failed to initialise (result -7401, a failure it does not name, such as running "
                         "out of memory)"},
      {kPI_IncompleteGroup, "the plug-in failed to initialise (result -7002)"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.result);
    g_result = c.result;
    CEffectType type;
    type.SetInstanceCallback(&CreateFailingProcess);
    WavelornHost::CHostInstance instance;
    std::string error;
    EXPECT_FALSE(instance.Create(type, 44100, error));
    EXPECT_EQ(error, c.error);
  }
}

} // namespace
