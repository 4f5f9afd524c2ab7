/*
 * Reads a model file in two passes, with the publishing of objects between them. The exposure, as
 * the first pass leaves it, decides which plug-in objects and which objects of a shared model join
 * the model, and the second pass runs once they are there to bind to. One factory carries the
 * variables and the exposure through all the steps, so their order is fixed.
 */
#include "Zentu/Audio/Plugin/PluginModelFile.h"

#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Audio/Plugin/PluginObjectModel.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <memory>
#include <string>
#include <vector>

namespace Zentu::Audio::Plugin {

namespace {

void DefineVariables(SkinEngine::CSkinModelFactory& factory, const IPluginGUIConnections& connections)
{
  const DataModel::Objects::IConstProductInfo* product = connections.GetProductInfo();
  // A missing product and a product without a name both give an empty text, so the variable is set
  // either way.
  const char* name = product != nullptr && product->GetName() != nullptr ? product->GetName() : "";
  const DSP::IProcessInfo* process = connections.GetProcessInfo();
  // Without process info both counts become the text "0".
  const int inputs = process != nullptr ? process->GetInputs().GetCount() : 0;
  const int outputs = process != nullptr ? process->GetOutputs().GetCount() : 0;
  factory.GetVariables().SetValue("PLUGIN_NAME", name);
  factory.GetVariables().SetValue("PLUGIN_AUDIO_INPUTS_COUNT", std::to_string(inputs).c_str());
  factory.GetVariables().SetValue("PLUGIN_AUDIO_OUTPUTS_COUNT", std::to_string(outputs).c_str());
}

// The shared model's objects that the file uses join the model's lookup, not owned: the shared
// model outlives every instance model that holds it.
void ShareUsedObjects(SkinEngine::CSkinModelFactory& factory, SkinEngine::ISkinModel& model,
                      SkinEngine::ISkinModel& sharedModel)
{
  SkinEngine::ISkinDynamicObjectsDictionary& shared = sharedModel.GetObjects();
  // The ids are copied out first, so the adding loop runs on its own strings and not on the
  // iterator.
  std::vector<std::string> ids;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(shared.CreateIdIterator());
  for (it->First(); !it->IsDone(); it->Next())
    ids.emplace_back(it->Get());
  for (const std::string& id : ids)
  {
    if (factory.GetExposure().IsUsed(id.c_str()) && model.GetObjects().Get(id.c_str()) == nullptr)
      model.GetObjects().Add(id.c_str(), shared.Get(id.c_str()), 0);
  }
}

} // namespace

bool LoadPluginModelFile(Core::IMessageLog* log, SkinEngine::ISkinModel& model, const char* path,
                         const IPluginGUIConnections& connections, Core::ICommand* persistentRelay,
                         Core::ICommand* notifyingRelay, SkinEngine::ISkinModel* sharedModel)
{
  SkinEngine::CSkinParser parser(log);
  SkinEngine::CSkinModelFactory factory(nullptr, log, parser, model);
  DefineVariables(factory, connections);
  if (!factory.PreParseModelFile(path))
    return false;
  CObjectModelTargets targets;
  targets.changed = persistentRelay;
  targets.gestureChanged = notifyingRelay;
  // Needs the exposure of the finished pre-parse, and comes before the sharing so that the
  // instance's own object wins when a shared one has the same id.
  BuildPluginObjectModel(connections, model, &factory.GetExposure(), targets);
  if (sharedModel != nullptr)
    ShareUsedObjects(factory, model, *sharedModel);
  return factory.ParseModelFile(path);
}

} // namespace Zentu::Audio::Plugin
