// An instance the plug-in fails to create: the host names the plug-in's reason.

#include "HostInstance.h"

#include "Platform/RTAS/EffectType.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Its exception's text must come back in the host's error after a colon, so this string and the
// first case's change together.
CProcess* ThrowingCallback()
{
  throw std::runtime_error("the factory presets could not be read");
}

// Fails without a reason: the error expected is the bare sentence, with no colon after it.
CProcess* NullCallback()
{
  return nullptr;
}

TEST(InstanceCreationFailure, TheHostNamesWhyThePlugInMadeNoInstance)
{
  struct
  {
    ProcessCreator callback;
    std::string error;
  } const cases[] = {
      {&ThrowingCallback, "the plug-in could not create an instance: the factory presets could not be read"},
      {&NullCallback, "the plug-in could not create an instance"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.error);
    // Type, instance and error are new for each case, so no text from the first failure reaches
    // the second.
    CEffectType type;
    type.SetInstanceCallback(c.callback);
    WavelornHost::CHostInstance instance;
    std::string error;
    EXPECT_FALSE(instance.Create(type, 44100, error));
    EXPECT_EQ(error, c.error);
  }
}

} // namespace
