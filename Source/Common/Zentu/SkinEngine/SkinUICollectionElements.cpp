/*
 * Loads private fonts for a skin and builds the widget side of collections. The begin handlers of
 * COLLECTION and FOREACH delegate to the model, which remembers the current collection in the
 * model factory and starts recording. EndRecordedCollection then takes the recorded content and
 * wraps it in an item factory that replays it once for each item. The begin step must therefore
 * come first, and the end step clears the shared current pointers.
 */
#include "Zentu/Core/MessageLog.h"
#include "Zentu/Graphics/PrivateFontStore.h"
#include "Zentu/SkinEngine/ModelCollectionElements.h"
#include "Zentu/SkinEngine/ModelElementHandlers.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ParsedTemplate.h"
#include "Zentu/SkinEngine/SkinCollection.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUICollectionItemFactory.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

#include <cstring>
#include <memory>
#include <string>

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;

// A file confined like every other skin path, made available to the skin's text for as long as
// some loaded skin holds it.
bool OnBeginLoadFont(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  if (attributes.GetValue("file") == nullptr)
  {
    builder.GetLog().Log(Core::IMessageLog::kError, "Cannot load font. \"file\" attribute missing.", 0);
    return false;
  }
  // A path outside the skin's folders is refused (and logged) by the parser.
  std::unique_ptr<char[]> path(builder.GetParser().GetFilePathAttribute(attributes, "file"));
  if (path == nullptr)
    return false;
  ISkinUI& skin = builder.GetSkinUI();
  const ISkinUI* holder = &skin;
  // The result is kept until the path has been noted in the skin and a failure logged; the skin's
  // address identifies the holder to the store.
  const bool added = Graphics::CPrivateFontStore::Instance().Add(path.get(), holder);
  skin.AddFontFile(path.get());
  if (!added)
    builder.GetLog().Log(Core::IMessageLog::kError, (std::string("Could not load font ") + path.get()).c_str(), 0);
  return added;
}

// Finds the model's own entry by exact name, so that the widget side passes on the same element
// description. An unknown name gives an empty entry, never a dangling reference.
const CModelElement& ModelElement(const char* name)
{
  for (const CModelElement& element : GetModelElements())
    if (std::strcmp(element.name, name) == 0)
      return element;
  // Created once and never deleted, so the reference stays valid even during static destruction.
  static const CModelElement& none = *new const CModelElement{"", {}};
  return none;
}

// The model side makes the collection and starts recording its content.
bool OnBeginCollection(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  return ModelCollections::OnCollection(builder.GetModelFactory(), ModelElement("COLLECTION"), attributes);
}

bool OnBeginForEach(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  return ModelCollections::OnForEach(builder.GetModelFactory(), ModelElement("FOREACH"), attributes);
}

} // namespace

// Serves both COLLECTION and FOREACH: whichever current pointer is set receives the item factory,
// with the collection tried first.
bool EndRecordedCollection(CSkinUIElementsHandler& builder)
{
  CSkinModelFactory& factory = builder.GetModelFactory();
  CSkinCollectionBase* collection = factory.GetCurrentCollection();
  if (collection == nullptr)
    collection = factory.GetCurrentForEach();
  // Cleared before the early return below, so a later element cannot attach its content to this
  // collection.
  factory.SetCurrentCollection(nullptr);
  factory.SetCurrentForEach(nullptr);
  CSkinParser& parser = builder.GetParser();
  Containers::CNamedAttributes* unused = nullptr;
  // Called even without a collection, so that recording also stops after a failed begin. The
  // attributes handed back are not needed and are deleted.
  std::unique_ptr<IParsedTemplate> content(parser.EndRecording(unused));
  delete unused;
  // Nothing recorded, or no collection to give the items to (its begin failed).
  if (content == nullptr || collection == nullptr)
    return true;
  // The owner supplies the items' timers and thread invoker and registers their captures; a parent
  // skin takes that role when there is one.
  ISkinUI* parent = builder.GetParentSkinUI();
  // Handler and parser states are captured now because items can be created later, outside any
  // parse. The factory takes over the released content.
  auto* items =
      new CSkinUICollectionItemFactory(builder.GetWindow(), parent != nullptr ? *parent : builder.GetSkinUI(),
                                       content.release(), builder.CaptureHandlerState(), parser.GetPublicState());
  // CreateItem uses the open list and the allowed folders, so both are set before the collection
  // receives the factory.
  items->SetOpenList(&builder);
  items->SetAllowedFolders(parser.GetAllowedFolders());
  builder.AddCollectionItems(items);
  collection->SetItemFactory(items);
  return true;
}

// Both collection elements end by replay, while LOAD_FONT finishes its work in the begin handler
// and needs no end step.
void AddCollectionElements(CSkinUIElementsHandler& builder)
{
  builder.AddElement({"LOAD_FONT", OnBeginLoadFont, EElementEnd::kNone, nullptr});
  builder.AddElement({"COLLECTION", OnBeginCollection, EElementEnd::kReplay, nullptr});
  builder.AddElement({"FOREACH", OnBeginForEach, EElementEnd::kReplay, nullptr});
}

} // namespace SkinEngine
} // namespace Zentu
