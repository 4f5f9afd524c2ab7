// The adapters answer their output side from parts of their own: a clone must answer from the
// clone's parts, never from its source's, and must keep answering once the source is gone.

#include "Audio/DSP/ChainTestSupport.h"
#include "TestFilter.h"
#include "Zentu/Audio/DSP/MidSideFromStereoFilter.h"
#include "Zentu/Audio/DSP/StereoFromMonoFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace ZentuTest;
namespace DSP = Zentu::Audio::DSP;

class CUnitGainFilter : public CDelayGainFilter
{
public:
  CUnitGainFilter() : CDelayGainFilter(0) {}
  // IFilter is no direct base, so it can be named here only because it is a virtual base, which
  // the most derived class constructs itself. The copied state comes in through CDelayGainFilter.
  CUnitGainFilter(const CUnitGainFilter& other) : DSP::IFilter(), CDelayGainFilter(other) {}
  DSP::IFilter* Clone() const override { return new CUnitGainFilter(*this); }
};

using CStereo = DSP::TStereoFromMonoFilter<CUnitGainFilter>;
using CMidSide = DSP::TMSLRFromStereoFilter<CStereo>;

// The addresses of every output part a filter answers with.
std::vector<const void*> OutputParts(DSP::IFilter& filter)
{
  // The const reference picks the const overloads, so a getter with both forms is asked through
  // each.
  const DSP::IFilter& constant = filter;
  // The order is fixed, so index i means the same getter for source and clone, and the part number
  // in a failure is the position in this list.
  return {&constant.GetOutputParamInfos(), &filter.GetOutputParamInfos(),   &constant.GetOutputParamsValues(),
          &constant.GetStringInfos(),      &filter.GetStringInfos(),        &constant.GetOutputStrings(),
          &constant.GetCurveInfos(),       &filter.GetCurveInfos(),         &constant.GetOutputCurves(),
          &filter.GetOutputCurvesDirty(),  &constant.GetSurfaceInfos(),     &filter.GetSurfaceInfos(),
          &constant.GetOutputSurfaces(),   &filter.GetOutputSurfacesDirty()};
}

template <class T>
class FilterOutputsFace : public ::testing::Test
{
};
using CAdapters = ::testing::Types<CStereo, CMidSide, CTestChain>;
TYPED_TEST_SUITE(FilterOutputsFace, CAdapters);

TYPED_TEST(FilterOutputsFace, ACloneAnswersFromItsOwnParts)
{
  auto source = std::make_unique<TypeParam>();
  const int outputs = source->GetOutputParamInfos().GetCount();
  const std::vector<const void*> sourceParts = OutputParts(*source);
  std::unique_ptr<DSP::IFilter> clone(source->Clone());
  ASSERT_NE(clone, nullptr);
  const std::vector<const void*> cloneParts = OutputParts(*clone);
  // Compared while both objects live: once the source is freed, a new allocation could reuse one
  // of its addresses.
  for (std::size_t i = 0; i < cloneParts.size(); ++i)
    EXPECT_NE(cloneParts[i], sourceParts[i]) << "part " << i;

  // The output count was read into a local before this, and from here on a pointer left into the
  // source would dangle.
  source.reset();
  clone->UpdateOutputs();
  EXPECT_EQ(clone->GetOutputParamInfos().GetCount(), outputs);
  EXPECT_EQ(clone->GetOutputParamsValues().GetCount(), outputs);
  EXPECT_EQ(clone->GetOutputCurves().GetCount(), clone->GetCurveInfos().GetCount());
  EXPECT_EQ(clone->GetOutputSurfaces().GetCount(), clone->GetSurfaceInfos().GetCount());
}

} // namespace
