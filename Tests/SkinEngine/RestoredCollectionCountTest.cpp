// A state read from a saved chunk cannot ask a collection for more items than it may have.

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/CollectionInterfaces.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinLimits.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelState.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include "SkinEngine/SkinTestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;

// The factory works on the parser and the model and is declared after both, so it is destroyed
// before them. Clearing the model in the destructor body happens while all of them still exist.
class RestoredCollectionCount : public ::testing::Test
{
protected:
  RestoredCollectionCount() : parser(&log), model(nullptr, nullptr, &log) {}
  ~RestoredCollectionCount() override { model.Clear(); }

  bool Load(const std::string& body)
  {
    folder.Write("items.model", "<MODEL>" + body + "</MODEL>");
    factory = std::make_unique<CSkinModelFactory>(nullptr, &log, parser, model);
    return factory->ParseModelFile(folder.Join("items.model").c_str());
  }
  // Builds a state with a single entry named "<id>.count", applies it to the model and returns the
  // count that the collection ended up with. The collection must exist, since the lookup result is
  // used without a check.
  int RestoreCount(const char* id, int count)
  {
    CSkinModel::CState state;
    state.AddCollectionCount((std::string(id) + ".count").c_str(), count);
    model.SetState(state);
    return GetConstCollection(id, model.GetObjects())->GetCount();
  }

  CoreUtilities::CMemMessageLog log;
  CSkinParser parser;
  CSkinModel model;
  std::unique_ptr<CSkinModelFactory> factory;
  ZentuTest::CSkinFolder folder;
};

TEST_F(RestoredCollectionCount, KeptWithinTheCountPropertysRangeOrTheItemLimit)
{
  // "bands" has an exposed count property with the range 1 to 5. "rows" declares no range and its
  // count is not exposed, so the general item limit is what holds it.
  ASSERT_TRUE(Load(R"(<COLLECTION id="bands" count="2" min_count="1" max_count="5" persistent="true">
                        <PARAM id="$item_id$.gain" max="1"/>
                      </COLLECTION>
                      <EXPOSED_OBJECTS object_ids="bands.count"/>
                      <COLLECTION id="rows" count="1" persistent="true"/>)"));
  // The restores run one after another on the same model: 1000000 is cut to 5, 3 is inside the
  // range and kept, and -7 is raised to 1.
  EXPECT_EQ(5, RestoreCount("bands", 1000000));
  EXPECT_EQ(3, RestoreCount("bands", 3));
  EXPECT_EQ(1, RestoreCount("bands", -7));
  EXPECT_EQ(Limits::kMaxCollectionItems, RestoreCount("rows", INT_MAX));
}

} // namespace
