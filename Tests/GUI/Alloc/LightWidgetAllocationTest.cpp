// Light widget trees short of memory (this program replaces operator new): each allocation of
// adding a child failed in turn.

#include "Support/AllocationCounter/AllocationCounter.h"
#include "Zentu/GUI/SimpleLightWidgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

using Zentu::GUI::ILightWidget;
using Zentu::GUI::LightWidgets::CGraphicsLightWidget;

// Counts its deletions.
class CCountedLight : public CGraphicsLightWidget
{
public:
  explicit CCountedLight(int* deletions = nullptr) : CGraphicsLightWidget(nullptr), m_deletions(deletions) {}
  ~CCountedLight() override
  {
    if (m_deletions != nullptr)
      ++*m_deletions;
  }

private:
  int* m_deletions;
};

int CountChildren(const CCountedLight& parent, const ILightWidget* only = nullptr)
{
  int count = 0;
  parent.ForEachChild([&](ILightWidget& child) { count += only == nullptr || &child == only ? 1 : 0; });
  return count;
}

// An AddChild that throws leaves the parent's lists as they were: the child, still the caller's,
// is neither drawn nor found by the parent, nor deleted with it.
TEST(LightWidgetAllocationTest, AChildThatCouldNotBeAddedIsNotTheParents)
{
  for (const bool owned : {true, false})
  {
    int failures = 0;
    for (std::size_t nth = 1;; ++nth)
    {
      int deletions = 0;
      auto parent = std::make_unique<CCountedLight>();
      // A sibling first, so that the lists are past their first growth.
      parent->AddChild(new CCountedLight, true);
      auto child = std::make_unique<CCountedLight>(&deletions);
      bool threw = false;
      bool failed = false;
      {
        ZentuTest::CAllocationFailure failure(nth);
        try
        {
          parent->AddChild(child.get(), owned);
        }
        catch (const std::bad_alloc&)
        {
          threw = true;
        }
        failed = failure.HasFailed();
      }
      const int listed = CountChildren(*parent, child.get());
      if (!failed)
      {
        EXPECT_FALSE(threw);
      }
      else if (threw)
      {
        ++failures;
        EXPECT_EQ(listed, 0) << "owned " << owned << ": allocation " << nth
                             << " failed, AddChild threw, and the parent still lists the child";
        EXPECT_EQ(CountChildren(*parent), 1) << "owned " << owned << ", allocation " << nth;
      }
      else
      {
        EXPECT_EQ(listed, 1) << "owned " << owned << ": allocation " << nth << " failed, and AddChild coped";
      }
      // A listed child the parent owns is the parent's to delete; any other must be out of its
      // lists while it is still there to be told.
      if (listed != 0 && owned)
        child.release();
      else
        parent->RemoveAllChildren();
      parent.reset();
      if (child != nullptr)
      {
        EXPECT_EQ(deletions, 0) << "owned " << owned << ", allocation " << nth << ": the parent deleted the caller's child";
      }
      if (!failed)
        break;
    }
    EXPECT_GT(failures, 0) << "owned " << owned << ": no allocation of AddChild failed";
  }
}

} // namespace
