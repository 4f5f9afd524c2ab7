// The UI's shared object: the descriptor an LV2 host finds (wavelorn_ui.so, described by
// wavelorn_ui.ttl) and the features it reads.

#include "HostLog.h"
#include "Lv2Ui.h"
#include "Lv2UiXmlReader.h"
#include "PluginUris.h"

#include "Platform/Win32/Notices.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace WavelornLV2 {

namespace {

// The XML reader is set up first, as this shared object loads: the exit handlers of all it brings
// in run after the editors' thread's end, arranged next, which stops the thread's readings first.
[[maybe_unused]] const bool g_readerFromLoad = (CUiXmlReader::SetUpFromLoad(), true);
// The editors' thread is ended at exit from the moment this shared object loads.
[[maybe_unused]] const bool g_endFromLoad = (CUiThread::EndFromLoad(), true);
// The window platform's notes on the machine reach the host's log through the editors' idle calls.
[[maybe_unused]] const bool g_notesKept = (Win32StandIn::KeepNotices(), true);

SUiHost ReadFeatures(const LV2_Feature* const* features)
{
  SUiHost host;
  for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
  {
    const char* const uri = (*feature)->URI;
    if (std::strcmp(uri, LV2_INSTANCE_ACCESS_URI) == 0)
      host.instance = static_cast<CLv2Instance*>((*feature)->data);
    else if (std::strcmp(uri, LV2_UI__parent) == 0)
      host.parent = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>((*feature)->data));
    else if (std::strcmp(uri, LV2_UI__resize) == 0)
      host.resize = static_cast<const LV2UI_Resize*>((*feature)->data);
    else if (std::strcmp(uri, LV2_UI__touch) == 0)
      host.touch = static_cast<const LV2UI_Touch*>((*feature)->data);
  }
  return host;
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
  const CHostLog log(features);
  try
  {
    SUiHost host = ReadFeatures(features);
    if (host.instance == nullptr)
    {
      log.Error("the editor needs the host's instance-access feature (" LV2_INSTANCE_ACCESS_URI
                "), which this host does not give: the editor stays closed, the plug-in runs on and "
                "its controls are the host's own");
      return nullptr;
    }
    host.write = write;
    host.controller = controller;
    host.log = log;
    std::string error;
    std::unique_ptr<CLv2Ui> ui = CLv2Ui::Open(host, error);
    if (!ui)
    {
      log.Error("the editor cannot open: " + error);
      return nullptr;
    }
    if (widget != nullptr)
      *widget = reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(ui->GetWidget()));
    return ui.release();
  }
  catch (const std::bad_alloc&)
  {
    log.Error("the editor cannot open: out of memory");
  }
  catch (const std::exception& failure)
  {
    log.Error(std::string("the editor cannot open: ") + failure.what());
  }
  return nullptr;
}

void Cleanup(LV2UI_Handle handle)
{
  delete static_cast<CLv2Ui*>(handle);
}

// The editor follows the process, which run() hands the host's port values to; a value that
// answers the editor's write tells whether the host took it.
void PortEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
  if (handle == nullptr || format != 0 || size != sizeof(float) || buffer == nullptr)
    return;
  float value = 0.0f;
  std::memcpy(&value, buffer, sizeof value);
  static_cast<CLv2Ui*>(handle)->HostShows(port, value);
}

int Idle(LV2UI_Handle handle)
{
  try
  {
    return static_cast<CLv2Ui*>(handle)->Idle() ? 0 : 1;
  }
  catch (const std::exception&)
  {
    return 1;
  }
}

const LV2UI_Idle_Interface kIdleInterface{Idle};

const void* ExtensionData(const char* uri)
{
  if (uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0)
    return &kIdleInterface;
  return nullptr;
}

const LV2UI_Descriptor kDescriptor{kUiUri, Instantiate, Cleanup, PortEvent, ExtensionData};

} // namespace

} // namespace WavelornLV2

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index)
{
  return index == 0 ? &WavelornLV2::kDescriptor : nullptr;
}
