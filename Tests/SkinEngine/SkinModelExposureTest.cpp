/*
 * Checks how recorded identifiers and patterns decide which objects, and which parts of them,
 * count as used. Each test starts from an empty exposure, feeds it through AddUsedId and then asks
 * about single identifiers or for a set of use flags. The flag queries combine an object's
 * identifier with known suffixes and return one bit for each part that was recorded, either
 * literally or through a pattern.
 */
#include "Zentu/SkinEngine/SkinModelExposure.h"

#include <gtest/gtest.h>

using Zentu::SkinEngine::CSkinModelExposure;

namespace {

TEST(SkinModelExposure, NothingRecordedUsesNothing)
{
  CSkinModelExposure exposure;
  EXPECT_FALSE(exposure.IsUsed("gain"));
  EXPECT_EQ(0, exposure.GetParamUseFlags("gain"));
  EXPECT_EQ(0, exposure.GetCurveUseFlags("gain"));
  EXPECT_EQ(0, exposure.GetSurfaceUseFlags("gain"));
}

TEST(SkinModelExposure, StarUsesEverything)
{
  CSkinModelExposure exposure;
  exposure.AddUsedId("*");
  EXPECT_TRUE(exposure.IsUsed("anything.at.all"));
  EXPECT_TRUE(exposure.IsUsed(""));
  // All five parameter bits together: 1 + 2 + 4 + 8 + 16. Curves and surfaces have two bits, 1 +
  // 2.
  EXPECT_EQ(31, exposure.GetParamUseFlags("gain"));
  EXPECT_EQ(3, exposure.GetCurveUseFlags("curve"));
  EXPECT_EQ(3, exposure.GetSurfaceUseFlags("surface"));
}

TEST(SkinModelExposure, ExactIdentifiersAreCaseSensitive)
{
  CSkinModelExposure exposure;
  exposure.AddUsedId("Gain");
  EXPECT_TRUE(exposure.IsUsedId("Gain"));
  EXPECT_FALSE(exposure.IsUsedId("gain"));
  EXPECT_FALSE(exposure.IsUsedId("Gain "));
  EXPECT_FALSE(exposure.IsUsedId("Gai"));
}

TEST(SkinModelExposure, PatternMatchesEveryItemButNotTheItemItself)
{
  CSkinModelExposure exposure;
  // A pattern has to cover the whole identifier, so neither "bank[2]" nor "bank[2].gain.max"
  // matches. For the same reason the parameter gets bit 1 alone, without those of its suffixes.
  exposure.AddUsedId("bank[*].gain");
  EXPECT_TRUE(exposure.IsUsed("bank[0].gain"));
  EXPECT_TRUE(exposure.IsUsed("bank[17].gain"));
  EXPECT_FALSE(exposure.IsUsed("bank[2]"));
  EXPECT_FALSE(exposure.IsUsed("bank[2].gain.max"));
  EXPECT_EQ(1, exposure.GetParamUseFlags("bank[3].gain"));
}

TEST(SkinModelExposure, NullAndRepeatedTexts)
{
  CSkinModelExposure exposure;
  EXPECT_FALSE(exposure.IsUsed(""));
  // Null is recorded as the empty text, which is then used, whether it is asked for as "" or as
  // null.
  exposure.AddUsedId(nullptr);
  EXPECT_TRUE(exposure.IsUsed(""));
  EXPECT_TRUE(exposure.IsUsed(nullptr));
  // Recording an identifier or a pattern twice changes nothing in the answers.
  exposure.AddUsedId("x");
  exposure.AddUsedId("x");
  exposure.AddUsedId("y*");
  exposure.AddUsedId("y*");
  EXPECT_TRUE(exposure.IsUsed("x"));
  EXPECT_TRUE(exposure.IsUsed("yes"));
}

// One recorded text and the flags it must give when "p" is asked for as a parameter, a curve and a
// surface.
struct FlagCase
{
  const char* recorded;
  int paramFlags;
  int curveFlags;
  int surfaceFlags;
};

TEST(SkinModelExposure, UseFlagsBySuffix)
{
  // "p.*" needs the dot and so misses "p" itself: 2 + 4 + 8 + 16 = 30, while "p*" adds the 1. For
  // curves and surfaces a single axis info is enough to set bit 2, and "z_info" counts for
  // surfaces but not for curves.
  const FlagCase cases[] = {
      {"p", 1, 1, 1},      {"p.info", 2, 0, 0},   {"p.default", 4, 0, 0}, {"p.min", 8, 0, 0},
      {"p.max", 16, 0, 0}, {"p.x_info", 0, 2, 2}, {"p.y_info", 0, 2, 2},  {"p.z_info", 0, 0, 2},
      {"p.*", 30, 2, 2},   {"p*", 31, 3, 3},      {"q", 0, 0, 0},
  };
  for (const FlagCase& c : cases)
  {
    // A new exposure for each row keeps the flags of earlier rows out of the result.
    CSkinModelExposure exposure;
    exposure.AddUsedId(c.recorded);
    EXPECT_EQ(c.paramFlags, exposure.GetParamUseFlags("p")) << c.recorded;
    EXPECT_EQ(c.curveFlags, exposure.GetCurveUseFlags("p")) << c.recorded;
    EXPECT_EQ(c.surfaceFlags, exposure.GetSurfaceUseFlags("p")) << c.recorded;
  }
}

TEST(SkinModelExposure, FlagsCombine)
{
  CSkinModelExposure exposure;
  exposure.AddUsedId("gain");
  exposure.AddUsedId("gain.min");
  exposure.AddUsedId("gain.max");
  EXPECT_EQ(1 + 8 + 16, exposure.GetParamUseFlags("gain"));
}

} // namespace
