#pragma once

// The plug-in's view of its host controls: one float capture object per parameter that mirrors
// a control. The editor, the MIDI input and the render callback all read and write parameter
// values through these, so every change reaches the host (and its automation).
//
// Threads: SetValue runs on the editor's window thread, the model thread (links of the plug-in's
// model files), the audio thread (MIDI input) and the thread that restores a state; Capture and
// Release on the editor's window thread and the model thread, never on the audio thread;
// OnHostValue on the thread where the host reports a change. No lock for the value: a single
// float read at the start of each block. The gesture flag is swapped atomically, so that of two
// threads capturing at once only one touches the control, and only one release releases it.
// The events are notified from all of these threads, so their providers serialise.

#include "Platform/RTAS/EffectProcess.h"
#include "Zentu/Containers/Vector.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/System/MTEventProvider.h"

#include <atomic>
#include <cstdint>

namespace ZentuExt {
namespace RTASPlugin {

using IParamCaptureObject = Zentu::DataModel::TICaptureObject<float, Zentu::DataModel::Objects::IConstParamInfo>;
using IConstParamCaptureObject =
    Zentu::DataModel::TIConstCaptureObject<float, Zentu::DataModel::Objects::IConstParamInfo>;
using IParamInfoVector = Zentu::Containers::IConstVector<Zentu::DataModel::Objects::IConstParamInfo>;

class CRTASParamAdapter : public virtual IParamCaptureObject
{
public:
  CRTASParamAdapter() = default;
  CRTASParamAdapter(const CRTASParamAdapter&) = delete;
  CRTASParamAdapter& operator=(const CRTASParamAdapter&) = delete;
  ~CRTASParamAdapter() override = default;

  // process, infos and changes must outlive the adapter. changes (optional) counts every value
  // stored, so that a reader can tell that none changed without reading them all.
  void Connect(CEffectProcess* process, const IParamInfoVector* infos, std::int32_t controlIndex,
               std::int32_t paramIndex, std::atomic<std::uint32_t>* changes = nullptr);

  // Final: the render callback reads every value each block without a virtual call.
  float GetValue() const final { return m_value.load(std::memory_order_relaxed); }
  // A change by the user, the MIDI input, a state or the initial defaults: the host gets the
  // control value (and may record it). NaN is refused, other values are clamped to the range and
  // stepped ones moved to the nearest step, with a note to the host for a refused or clamped
  // value. Equal values do nothing.
  void SetValue(float value) override;
  // An output value while automation output is off: the control follows without the host
  // recording it.
  void SetOutputValue(float value);
  // The host changed the control; a stepped parameter takes the nearest step. The control value
  // of the stored float is not an echo worth notifying.
  void OnHostValue(std::int32_t controlValue);

  // Gesture: the first Capture touches the control, the first Release releases it; a second
  // Capture or Release is ignored, whichever thread makes it. One flag serves every holder: a
  // Release from one ends the gesture another holder began.
  void Capture() override;
  void Release() override;
  bool IsCaptured() const override { return m_captured.load(); }

  const Zentu::DataModel::Objects::IConstParamInfo& GetInfo() const override;
  Zentu::DataModel::Objects::IConstParamInfo& GetInfo() override;
  Zentu::Core::IEventProvider& GetValueChangedEvents() override { return m_valueChanged; }
  Zentu::Core::IEventProvider& GetCaptureEvents() override { return m_captureBegun; }
  Zentu::Core::IEventProvider& GetReleaseEvents() override { return m_captureEnded; }

  std::int32_t GetControlIndex() const { return m_controlIndex; }
  std::int32_t GetParamIndex() const { return m_paramIndex; }

private:
  std::int32_t ToControlValue(float value) const;
  // False for NaN; else value conformed to the parameter. Tells the host what it changed.
  bool Admit(float& value) const;
  // The value first, then the count: a reader that sees the new count sees the value.
  void StoreValue(float value)
  {
    m_value.store(value, std::memory_order_relaxed);
    if (m_changes != nullptr)
      m_changes->fetch_add(1, std::memory_order_release);
  }

  std::int32_t m_controlIndex = 0;
  std::int32_t m_paramIndex = 0;
  CEffectProcess* m_process = nullptr;
  const IParamInfoVector* m_infos = nullptr;
  Zentu::System::CMTEventProvider m_valueChanged;
  Zentu::System::CMTEventProvider m_captureBegun;
  Zentu::System::CMTEventProvider m_captureEnded;
  std::atomic<bool> m_captured{false};
  // Written by the editor, the MIDI input and the host; read at every block start.
  std::atomic<float> m_value{0.0f};
  std::atomic<std::uint32_t>* m_changes = nullptr;
};

using CRTASParamAdapterVector = Zentu::Core::TNCDynamicVector<CRTASParamAdapter, Zentu::Core::CStepGrowthStrategy>;

// The adapters of one side (inputs or outputs), element i for info i.
template <class I>
class TRTASParamsAdapter
  : public Zentu::CoreUtilities::TDynamicCollection<CRTASParamAdapter, I, Zentu::Containers::IVector<I>,
                                                    CRTASParamAdapterVector>
{
public:
  // Resizes to the number of infos; element i gets control firstControlIndex + i.
  void Connect(CEffectProcess* process, const IParamInfoVector* infos, std::int32_t firstControlIndex)
  {
    const int count = infos != nullptr ? infos->GetCount() : 0;
    this->SetCount(count, true);
    for (int i = 0; i < count; ++i)
      Adapter(i).Connect(process, infos, firstControlIndex + i, i, &m_changes);
  }
  CRTASParamAdapter& Adapter(int index) { return this->GetElements()[index]; }
  const CRTASParamAdapter& Adapter(int index) const { return this->GetElements()[index]; }
  int Count() const { return this->GetCount(); }
  // Grows with every value any adapter stores (wrapping); equal counts mean no value was stored
  // in between.
  std::uint32_t GetChangeCount() const { return m_changes.load(std::memory_order_acquire); }

private:
  std::atomic<std::uint32_t> m_changes{0};
};

// Inputs: writable capture objects. Outputs: read-only ones (the plug-in writes them).
using CRTASParamsAdapter = TRTASParamsAdapter<IParamCaptureObject>;
using CConstRTASParamsAdapter = TRTASParamsAdapter<IConstParamCaptureObject>;

} // namespace RTASPlugin
} // namespace ZentuExt
