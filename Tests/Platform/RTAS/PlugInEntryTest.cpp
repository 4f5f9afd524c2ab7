// The module's entry points: the group's life and every result code NewPlugIn reports.

#include "Platform/RTAS/PlugInEntry.h"
#include "Platform/RTAS/HostServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

// Raised and lowered by CFakeGroup's constructor and destructor, so a group that is never deleted
// leaves it above 0.
int g_liveGroups = 0;
int g_factoryCalls = 0;
std::function<CProcessGroupInterface*()> g_factory;

// Stands in for a real group: its Initialize returns the code chosen by the test in place of the
// library's identity check.
class CFakeGroup : public CEffectGroupMIDI
{
public:
  explicit CFakeGroup(int initResult) : m_initResult(initResult) { ++g_liveGroups; }
  ~CFakeGroup() override { --g_liveGroups; }
  int Initialize() override { return m_initResult; }

private:
  int m_initResult;
};

class PlugInEntryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Has to come before the counters are reset: closing a group left over from earlier runs its
    // destructor, which would take g_liveGroups down to -1.
    ClosePlugIn();
    g_factoryCalls = 0;
    g_liveGroups = 0;
  }
  void TearDown() override
  {
    // The group must be closed before the count below is checked. This also runs when a test has
    // already closed it, so a second close must do no harm.
    ClosePlugIn();
    g_factory = nullptr;
    EXPECT_EQ(g_liveGroups, 0);
  }
};

TEST_F(PlugInEntryTest, KeepsOneGroupUntilClosed)
{
  g_factory = [] { return new CFakeGroup(kPI_NoError); };
  EXPECT_EQ(NewPlugIn(), kPI_NoError);
  CProcessGroupInterface* group = GetProcessGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(NewPlugIn(), kPI_NoError);
  EXPECT_EQ(GetProcessGroup(), group);
  // The second NewPlugIn finds the group in place and returns success without calling the factory
  // again.
  EXPECT_EQ(g_factoryCalls, 1);
  EXPECT_EQ(g_liveGroups, 1);

  ClosePlugIn();
  EXPECT_EQ(GetProcessGroup(), nullptr);
  EXPECT_EQ(g_liveGroups, 0);
}

struct FailureCase
{
  const char* what;
  std::function<CProcessGroupInterface*()> factory;
  int expected;
};

TEST_F(PlugInEntryTest, ReportsFailuresAndKeepsNoGroup)
{
  // A group's own error code is passed on as it is, while any exception, even a thrown int,
  // becomes kPI_UnknownError, because none may cross into the host.
  const FailureCase cases[] = {
      {"no group", [] { return nullptr; }, kPI_NoProcessGroup},
      {"group refuses", [] { return new CFakeGroup(-1234); }, -1234},
      {"incomplete library group", [] { return new CEffectGroupMIDI(); }, kPI_IncompleteGroup},
      {"allocation failure", []() -> CProcessGroupInterface* { throw std::bad_alloc(); }, kPI_UnknownError},
      {"foreign exception", []() -> CProcessGroupInterface* { throw 42; }, kPI_UnknownError},
      {"runtime error", []() -> CProcessGroupInterface* { throw std::runtime_error("x"); }, kPI_UnknownError},
  };
  for (const FailureCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    g_factory = c.factory;
    EXPECT_EQ(NewPlugIn(), c.expected);
    EXPECT_EQ(GetProcessGroup(), nullptr);
    // The refused fake group must have been deleted. The library's own group in the third case is
    // not counted here.
    EXPECT_EQ(g_liveGroups, 0);
  }
  // A later attempt may still succeed.
  g_factory = [] { return new CFakeGroup(kPI_NoError); };
  EXPECT_EQ(NewPlugIn(), kPI_NoError);
  EXPECT_NE(GetProcessGroup(), nullptr);
}

TEST_F(PlugInEntryTest, OpenRoutineOpensTheResourceFileAndCloseClosesIt)
{
  g_factory = [] { return new CFakeGroup(kPI_NoError); };
  using OpenRoutine = int (*)(const char*);
  // The descriptor is a generic routine pointer and must be cast back to the routine's real
  // signature before it is called.
  auto open = reinterpret_cast<OpenRoutine>(_PI_GetRoutineDescriptor(kPIRoutine_OpenPlugIn));
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open("/no/such/folder/Plugin.dpm"), kPI_NoError);
  EXPECT_TRUE(DigiExtIsResourceFileOpen());
  // The resource file's path is the plug-in's path with ".rsr" added. It is kept as open even
  // though the folder does not exist.
  EXPECT_EQ(DigiExtGetResourceFilePath(), "/no/such/folder/Plugin.dpm.rsr");
  EXPECT_NE(GetProcessGroup(), nullptr);
  ClosePlugIn();
  EXPECT_FALSE(DigiExtIsResourceFileOpen());

  g_factory = [] { return nullptr; };
  // A failure of NewPlugIn comes out of OpenPlugIn unchanged, here together with a null path.
  EXPECT_EQ(OpenPlugIn(nullptr), kPI_NoProcessGroup);
}

TEST_F(PlugInEntryTest, RoutineDescriptorsLeadToTheEntryPoints)
{
  using NewPlugInRoutine = int (*)();
  using GetGroupRoutine = CProcessGroupInterface* (*)();
  g_factory = [] { return new CFakeGroup(kPI_NoError); };

  auto newPlugIn = reinterpret_cast<NewPlugInRoutine>(_PI_GetRoutineDescriptor(kPIRoutine_NewPlugIn));
  auto getGroup = reinterpret_cast<GetGroupRoutine>(_PI_GetRoutineDescriptor(kPIRoutine_GetProcessGroup));
  auto close = _PI_GetRoutineDescriptor(kPIRoutine_ClosePlugIn);
  ASSERT_NE(newPlugIn, nullptr);
  ASSERT_NE(getGroup, nullptr);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(newPlugIn(), kPI_NoError);
  EXPECT_NE(getGroup(), nullptr);
  // Called without a cast, since the generic type already takes no arguments.
  close();
  EXPECT_EQ(getGroup(), nullptr);

  // Numbers that stand for no routine give null, so a caller has to check before calling.
  EXPECT_EQ(_PI_GetRoutineDescriptor(0), nullptr);
  EXPECT_EQ(_PI_GetRoutineDescriptor(99), nullptr);
}

} // namespace

// The plug-in side of the entry point, scripted by each test.
CProcessGroupInterface* CreateProcessGroup()
{
  // Counted before the factory runs, so attempts that throw or give no group count as well.
  ++g_factoryCalls;
  // Without a factory the result is null, which NewPlugIn reports as kPI_NoProcessGroup.
  // Exceptions from the factory pass through here and are caught by NewPlugIn.
  return g_factory ? g_factory() : nullptr;
}
