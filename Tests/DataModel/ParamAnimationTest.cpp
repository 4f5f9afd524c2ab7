// Parameters standing for something else: a constant function object read as a parameter, and
// an animator that moves another parameter to the values written to it, tick by tick.

#include "CaptureTestSupport.h"

#include "Zentu/DataModel/Objects/ConstantToCaptureParamAdapter.h"
#include "Zentu/Math/Constants.h"

#include <gtest/gtest.h>

using namespace Zentu;
using namespace Zentu::DataModel::Objects;
using CaptureTest::CCaptureEventLog;
using Strings = std::vector<std::string>;

namespace {

// A formula-like owner: keeps the constant's input and announces its changes.
class CScaledInput : public CConstantToCaptureParamAdapter
{
public:
    CScaledInput() : CConstantToCaptureParamAdapter(&m_product) {}
    void SetInput(float value)
    {
        m_product.SetValue(value * 2.0f);
        NotifyValueChanged();
    }

private:
    Math::CConstant m_product{0.5f};
};

} // namespace

TEST(ConstantToCaptureParamAdapter, WithoutAConstantReadsZeroAndIsNeverCaptured)
{
    CConstantToCaptureParamAdapter adapter(nullptr);
    EXPECT_EQ(adapter.GetValue(), 0.0f);
    EXPECT_FALSE(adapter.IsCaptured());
    EXPECT_EQ(adapter.GetInfo().GetType(), ParamTypeContinuous);
    EXPECT_EQ(adapter.GetInfo().GetMax(), 0.0f);
}

TEST(ConstantToCaptureParamAdapter, ReadsTheConstantAnewOnEveryCallAndLeavesItToItsOwner)
{
    Math::CConstant constant(3.0f);
    {
        CConstantToCaptureParamAdapter adapter(&constant);
        CCaptureEventLog log(adapter);
        EXPECT_EQ(adapter.GetValue(), 3.0f);
        constant.SetValue(-1.5f);
        EXPECT_EQ(adapter.GetValue(), -1.5f);
        EXPECT_TRUE(log.events.empty());
    }
    EXPECT_EQ(constant.GetValue(), -1.5f);

    CScaledInput formula;
    CCaptureEventLog log(formula);
    EXPECT_EQ(formula.GetValue(), 0.5f);
    formula.SetInput(4.0f);
    EXPECT_EQ(formula.GetValue(), 8.0f);
    EXPECT_EQ(log.Take(), Strings{"value"});
}
