/*
 * Publishes an instance's inputs, outputs and MIDI mappings as objects a skin model can look up by
 * id. Each input or output that the exposure reports as used is wrapped in a timer proxy that the
 * model owns, with an optional switch beside it that pauses the proxy. Change targets are attached
 * to the input proxies and, once the MIDI objects are published, to the mapping fields. The
 * sources stay with the connections and must outlive the model's proxies.
 */
#include "Zentu/Audio/Plugin/PluginObjectModel.h"

#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Audio/Plugin/MIDIObjectModel.h"
#include "Zentu/Audio/Plugin/MIDIValueWrappers.h"
#include "Zentu/CoreUtilities/CallbackHelper.h"
#include "Zentu/DataModel/CaptureObjectTimerProxy.h"
#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/DataModel/Objects/CaptureParamTimerProxy.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"

#include <string>

namespace Zentu::Audio::Plugin {
namespace {

using DataModel::Objects::IConstParamInfo;

// The three lowest bits set: the mask when there is no exposure to ask, and the mask of any used
// string.
constexpr int kAllUses = 7;
// Parameter type of a switch without value texts: it makes no undo point of its own.
constexpr int kPlainSwitchType = 3;

std::string Id(const char* prefix, int index)
{
  // The index is appended as it is, counting from 0: "dsp.input" and 2 give "dsp.input2".
  return prefix + std::to_string(index);
}

// A mask of 0 means the skin doesn't use the id. Without an exposure everything counts as used, so
// everything is published.
int ParamMask(const SkinEngine::ISkinModelExposure* exposure, const std::string& id)
{
  return exposure != nullptr ? exposure->GetParamUseFlags(id.c_str()) : kAllUses;
}

int CurveMask(const SkinEngine::ISkinModelExposure* exposure, const std::string& id)
{
  return exposure != nullptr ? exposure->GetCurveUseFlags(id.c_str()) : kAllUses;
}

int SurfaceMask(const SkinEngine::ISkinModelExposure* exposure, const std::string& id)
{
  return exposure != nullptr ? exposure->GetSurfaceUseFlags(id.c_str()) : kAllUses;
}

// Strings are asked only whether they are used, so the mask is all or nothing.
int StringMask(const SkinEngine::ISkinModelExposure* exposure, const std::string& id)
{
  if (exposure == nullptr)
    return kAllUses;
  return exposure->IsUsed(id.c_str()) ? kAllUses : 0;
}

// The target listens to the object's changes until the model dies.
void Attach(SkinEngine::ISkinModel& model, Core::IEventProvider& events, Core::ICommand* target)
{
  // A null target gets no helper, so callers can pass on targets that were left unset.
  if (target != nullptr)
    SkinEngine::GiveToModel(model, new CoreUtilities::CCallbackHelper(&events, target));
}

// The targets listen to every published field of the input or the output mappings.
void AttachMIDITargets(SkinEngine::ISkinModel& model, int count, bool output, const CObjectModelTargets& targets)
{
  constexpr EMIDIMappingField kFields[] = {EMIDIMappingField::Channel, EMIDIMappingField::CC, EMIDIMappingField::Min,
                                           EMIDIMappingField::Max, EMIDIMappingField::Enabled};
  // The direction picks one of the two MIDI targets; the other two targets hear both directions.
  Core::ICommand* const ownTarget = output ? targets.midiOutputChanged : targets.midiInputChanged;
  for (int i = 0; i < count; ++i)
    for (EMIDIMappingField field : kFields)
    {
      // Ids are rebuilt from direction, index and field, and must match those used when
      // publishing. With count 2 this tries 2 x 5 = 10 ids and passes over those the model doesn't
      // hold.
      const Core::CCharString id = MakeMIDIMappingId(output, i, field);
      if (model.GetObjects().Get(id.GetString()) == nullptr)
        continue;
      auto* param = SkinEngine::GetParam(id.GetString(), model.GetObjects());
      if (param == nullptr)
        continue;
      for (Core::ICommand* target : {targets.changed, targets.gestureChanged, ownTarget})
        Attach(model, param->GetValueChangedEvents(), target);
    }
}

std::string PausedId(const std::string& id)
{
  return id + ".paused";
}

// A proxy that the skin uses only through its paused switch still has to live with the model.
template <class Proxy, class Add>
void Register(SkinEngine::ISkinModel& model, const std::string& id, Proxy* proxy, int mask, Add add)
{
  // Both branches hand the proxy to the model, so the caller may go on using its raw pointer for
  // listeners and the paused switch, but must not delete it.
  if (mask != 0)
    add(id.c_str(), proxy, mask);
  else
    SkinEngine::GiveToModel(model, proxy);
}

// The switch reads 1 while the proxy keeps its last value instead of polling.
template <class Proxy>
void AddPausedSwitch(SkinEngine::ISkinModel& model, const std::string& id, Proxy& proxy, int pausedMask)
{
  // The switch has a use mask of its own, separate from the proxy's, and isn't built when the skin
  // doesn't mention it.
  if (pausedMask == 0)
    return;
  const std::string pausedId = PausedId(id);
  // Built as continuous for its two-decimal text, then made a switch keeping that text.
  DataModel::Objects::CParamInfo info(pausedId.c_str(), DataModel::Objects::ParamTypeContinuous, 0.0f, 1.0f, 0.0f);
  info.SetType(DataModel::Objects::ParamTypeSwitch);
  model.AddParam(pausedId.c_str(), DataModel::CreatePausedSwitch(proxy, info), pausedMask, SkinEngine::Owned::kByModel);
}

// The parameter infos of a vector of parameters, index for index.
template <class Params>
class TInfosOfParams : public Containers::IConstVector<IConstParamInfo>
{
public:
  // Keeps only the pointer, so the parameters must outlive this view. With null the count is 0,
  // and Get must then not be called, as it doesn't check.
  explicit TInfosOfParams(const Params* params) : m_params(params) {}
  int GetCount() const override { return m_params != nullptr ? m_params->GetCount() : 0; }
  const IConstParamInfo* Get(int index) const override
  {
    const auto* param = m_params->Get(index);
    // A null parameter stays in its place as a null info, which keeps the indices equal to those
    // of the parameters.
    return param != nullptr ? &param->GetInfo() : nullptr;
  }

private:
  const Params* m_params;
};

void AddInputs(const IPluginGUIConnections& connections, SkinEngine::ISkinModel& model,
               const SkinEngine::ISkinModelExposure* exposure, const CObjectModelTargets& targets,
               System::ITimerProvider& timers)
{
  IInputParams* inputs = connections.GetInputParams();
  if (inputs == nullptr)
    return;
  for (int i = 0; i < inputs->GetCount(); ++i)
  {
    // The id follows the source index, not the number published: when input 1 is skipped, input 2
    // is still "dsp.input2".
    const std::string id = Id("dsp.input", i);
    const int mask = ParamMask(exposure, id);
    const int pausedMask = ParamMask(exposure, PausedId(id));
    SkinEngine::ICaptureParam* param = inputs->Get(i);
    // One of the two masks is enough to need the proxy, since the paused switch acts on it even
    // when the skin never uses the input itself.
    if ((mask == 0 && pausedMask == 0) || param == nullptr)
      continue;
    auto* proxy = new DataModel::Objects::CCaptureParamTimerProxy(*param, timers);
    Register(model, id, proxy, mask, [&model](const char* name, auto* object, int flags) {
      model.AddParam(name, static_cast<SkinEngine::IParamTimerProxy*>(object), flags, SkinEngine::Owned::kByModel);
    });
    // The targets listen to the proxy and not to the parameter behind it. This also holds for a
    // proxy made only for its paused switch.
    Attach(model, proxy->GetValueChangedEvents(), targets.changed);
    // A plain switch, type 3, reports to the changed target alone; other types also reach the
    // gesture target.
    if (param->GetInfo().GetType() != kPlainSwitchType)
      Attach(model, proxy->GetValueChangedEvents(), targets.gestureChanged);
    AddPausedSwitch(model, id, *proxy, pausedMask);
  }
}

// Works like the inputs, but the parameters are added as constant ones and no change targets are
// attached.
void AddOutputs(const IPluginGUIConnections& connections, SkinEngine::ISkinModel& model,
                const SkinEngine::ISkinModelExposure* exposure, System::ITimerProvider& timers)
{
  const IConstOutputParams* outputs = connections.GetOutputParams();
  if (outputs == nullptr)
    return;
  for (int i = 0; i < outputs->GetCount(); ++i)
  {
    const std::string id = Id("dsp.output", i);
    const int mask = ParamMask(exposure, id);
    const int pausedMask = ParamMask(exposure, PausedId(id));
    const SkinEngine::IConstCaptureParam* param = outputs->Get(i);
    if ((mask == 0 && pausedMask == 0) || param == nullptr)
      continue;
    // The proxy only reads its source.
    auto* proxy = new DataModel::Objects::CConstCaptureParamTimerProxy(
        const_cast<SkinEngine::IConstCaptureParam&>(*param), timers);
    Register(model, id, proxy, mask, [&model](const char* name, auto* object, int flags) {
      model.AddConstParam(name, static_cast<SkinEngine::IConstParamTimerProxy*>(object), flags,
                          SkinEngine::Owned::kByModel);
    });
    AddPausedSwitch(model, id, *proxy, pausedMask);
  }
}

// Shared by curves, strings and surfaces: maskOf asks the exposure in the way of the kind, and add
// publishes the proxy under the matching model call.
template <class Outputs, class Proxy, class Add>
void AddTimedOutputs(Outputs* outputs, const char* prefix,
                     int (*maskOf)(const SkinEngine::ISkinModelExposure*, const std::string&),
                     const SkinEngine::ISkinModelExposure* exposure, SkinEngine::ISkinModel& model,
                     System::ITimerProvider& timers, Add add)
{
  if (outputs == nullptr)
    return;
  for (int i = 0; i < outputs->GetCount(); ++i)
  {
    const std::string id = Id(prefix, i);
    const int mask = maskOf(exposure, id);
    // The paused switch is a parameter whatever the kind of output, so its mask comes from
    // ParamMask and not from maskOf.
    const int pausedMask = ParamMask(exposure, PausedId(id));
    auto* source = outputs->Get(i);
    if ((mask == 0 && pausedMask == 0) || source == nullptr)
      continue;
    auto* proxy = new Proxy(const_cast<typename Proxy::Source&>(*source), timers);
    Register(model, id, proxy, mask, add);
    AddPausedSwitch(model, id, *proxy, pausedMask);
  }
}

} // namespace

// Missing process or product info leaves the defines concerned untouched, so values set earlier
// survive. A product without a name still sets an empty text.
void SetPluginSkinDefines(Containers::CNamedAttributes& defines, const IPluginGUIConnections& connections)
{
  if (const DSP::IProcessInfo* process = connections.GetProcessInfo())
  {
    defines.SetValue("PLUGIN_AUDIO_INPUTS_COUNT", std::to_string(process->GetInputs().GetCount()).c_str());
    defines.SetValue("PLUGIN_AUDIO_OUTPUTS_COUNT", std::to_string(process->GetOutputs().GetCount()).c_str());
  }
  if (const DataModel::Objects::IConstProductInfo* product = connections.GetProductInfo())
    defines.SetValue("PLUGIN_NAME", product->GetName() != nullptr ? product->GetName() : "");
}

void BuildPluginObjectModel(const IPluginGUIConnections& connections, SkinEngine::ISkinModel& model,
                            const SkinEngine::ISkinModelExposure* exposure, const CObjectModelTargets& targets)
{
  System::ITimerProvider* timers = model.GetTimerProvider();
  // The proxies can't be made without timers. The return also skips the MIDI objects below, so
  // such a model gets nothing at all.
  if (timers == nullptr)
    return;
  AddInputs(connections, model, exposure, targets, *timers);
  AddOutputs(connections, model, exposure, *timers);

  using CurveProxy =
      DataModel::TConstCaptureObjectTimerProxy<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
  // The three calls below differ in proxy type, id prefix, mask function and add call. A null
  // output vector is skipped inside.
  AddTimedOutputs<IConstCurveOutputs, CurveProxy>(
      connections.GetCurveOutputs(), "dsp.output_curve", &CurveMask, exposure, model, *timers,
      [&model](const char* id, CurveProxy* proxy, int mask) {
        model.AddConstCurve(id, static_cast<SkinEngine::IConstCurveTimerProxy*>(proxy), mask,
                            SkinEngine::Owned::kByModel);
      });
  using StringProxy = DataModel::TConstCaptureObjectTimerProxy<const char*, DataModel::Objects::IConstStringInfo>;
  AddTimedOutputs<IConstStringOutputs, StringProxy>(
      connections.GetStringOutputs(), "dsp.output_string", &StringMask, exposure, model, *timers,
      [&model](const char* id, StringProxy* proxy, int mask) {
        model.AddConstString(id, static_cast<SkinEngine::IConstStringTimerProxy*>(proxy), mask,
                             SkinEngine::Owned::kByModel);
      });
  using SurfaceProxy =
      DataModel::TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;
  AddTimedOutputs<IConstSurfaceOutputs, SurfaceProxy>(
      connections.GetSurfaceOutputs(), "dsp.output_surface", &SurfaceMask, exposure, model, *timers,
      [&model](const char* id, SurfaceProxy* proxy, int mask) {
        model.AddConstSurface(id, static_cast<SkinEngine::IConstSurfaceTimerProxy*>(proxy), mask,
                              SkinEngine::Owned::kByModel);
      });

  if (IMIDIController* controller = connections.GetMIDIController())
  {
    // These views give the MIDI objects the parameter infos by index. They live on the stack and
    // end with this block.
    const TInfosOfParams<IInputParams> inputInfos(connections.GetInputParams());
    const TInfosOfParams<IConstOutputParams> outputInfos(connections.GetOutputParams());
    PublishMIDIObjectModel(model, *controller, inputInfos, outputInfos);
    // Must follow the publishing, because the targets are attached to objects found by id in the
    // model. Inputs and outputs each use the count of their own settings list.
    AttachMIDITargets(model, controller->GetInputCCSettings().GetCount(), false, targets);
    AttachMIDITargets(model, controller->GetOutputCCSettings().GetCount(), true, targets);
  }
}

} // namespace Zentu::Audio::Plugin
