// A skin widget's hand-over to the skin model short of memory (this program replaces operator
// new): each allocation of placing a widget failed in turn.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/ModelObjectTypes.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIWidgetContainer.h"

#include "Support/AllocationCounter/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;

// Counts its deletions.
class CCountedLight : public GUI::LightWidgets::CGraphicsLightWidget
{
public:
  explicit CCountedLight(int* deletions) : CGraphicsLightWidget(nullptr), m_deletions(deletions) {}
  ~CCountedLight() override { ++*m_deletions; }

private:
  int* m_deletions;
};

// Stands for a widget's binding, and counts the placeholder connections the skin's release makes.
struct CCountedTarget : Core::TIConnect<IConstCaptureParam>
{
  void Connect(IConstCaptureParam&) override { ++connections; }
  int connections = 0;
};

// A builder of its own, as the skin's loading has it; with a light parent, widgets become its
// light children, else each gets an adapter of its own.
struct SBuilder
{
  explicit SBuilder(bool lightParent)
  {
    if (lightParent)
      builder.PushWidgetParents(nullptr, &parent);
  }
  ~SBuilder() { window.Destroy(); }

  // Outlives the window: the skin takes its light children from it as it goes.
  GUI::LightWidgets::CGraphicsLightWidget parent{nullptr};
  CoreUtilities::CMemMessageLog log;
  CGUISkinWindow window;
  CSkinParser parser{&log};
  CSkinUIElementsHandler builder{window, log, parser};
};

// What a widget's element holds for the skin (here the command that puts its placeholder back)
// joins the skin only once the model owns the widget: where the hand-over fails, the widget is
// deleted, and the skin's release must not reach for it.
TEST(HandOverAllocationTest, AWidgetTheModelDidNotTakeLeavesNothingToTheSkin)
{
  for (const bool lightParent : {true, false})
  {
    const char* const road = lightParent ? "as a light child" : "in an adapter";
    int lost = 0;
    for (std::size_t nth = 1;; ++nth)
    {
      int deletions = 0;
      CCountedTarget target;
      bool failed = false;
      bool threw = false;
      CCountedLight* widget = nullptr;
      {
        SBuilder made(lightParent);
        Containers::CNamedAttributes attributes;
        attributes.SetValue("param_id", "p");
        made.builder.GetBindings().ReadOnlyParam(target, attributes);
        widget = new CCountedLight(&deletions);
        {
          ZentuTest::CAllocationFailure failure(nth);
          try
          {
            CreateWidgetContainer(made.builder, attributes, widget, true, ReadWidgetSize(attributes));
          }
          catch (const std::bad_alloc&)
          {
            threw = true;
          }
          failed = failure.HasFailed();
        }
        // As the element's handler does when its element throws.
        if (threw)
          made.builder.DropWidgetHoldings();
        const bool gone = deletions != 0;
        lost += gone ? 1 : 0;
        made.window.GetSkinUI().Disconnect();
        if (gone)
        {
          EXPECT_EQ(target.connections, 0) << road << ": allocation " << nth
                                           << " failed, the widget was deleted, and the skin's release reached it";
        }
        else if (!threw)
        {
          EXPECT_EQ(target.connections, 1) << road << ", allocation " << nth;
        }
      }
      // Where even its adapter could not be made, nothing took the widget: it goes here, so that
      // a leak checker running this program judges the hand-over alone.
      if (deletions == 0)
        delete widget;
      if (!failed)
        break;
    }
    EXPECT_GT(lost, 0) << road << ": no failed allocation lost the widget";
  }
}

} // namespace
