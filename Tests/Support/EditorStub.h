/*
 * Stands in for a plug-in editor with fixed answers, keeping no state between calls except three
 * event providers, which it hands out by reference and never fires itself.
 */
#pragma once

#include "Zentu/Audio/Plugin/PluginGUI.h"
#include "Zentu/Core/EventProvider.h"

namespace ZentuTest {

// An editor without a window: every operation does nothing; tests override what they watch.
class CEditorStub : public Zentu::Audio::Plugin::IPluginGUI
{
public:
  void SetConnections(const Zentu::Audio::Plugin::IPluginGUIConnections*) override {}
  // Succeeds for any non-null parent, even when called twice without Close, since nothing records
  // that it is open.
  bool Open(void* parentWindow) override { return parentWindow != nullptr; }
  void Close() override {}
  void Show(bool) override {}
  void SetBounds(int, int, int, int) override {}
  void Repaint() override {}
  void GetSize(int& width, int& height) override { width = height = 0; }
  const char* GetInfoText() override { return ""; }
  void* GetWindowHandle() override { return nullptr; }
  Zentu::Core::IEventProvider& GetSizeChangedEvent() override { return sizeChangedEvent; }
  Zentu::Core::IEventProvider& GetStateChangedEvent() override { return stateChangedEvent; }
  float GetOpacity() override { return 1.0f; }
  Zentu::Core::IEventProvider& GetOpacityChangedEvent() override { return opacityChangedEvent; }
  void OnIdle() override {}
  // Reports success with nothing written; DeSerialize likewise consumes nothing, so the stream
  // stays where it was.
  bool Serialize(Zentu::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(const Zentu::Serialization::IReadDataStream&) override { return true; }
  // False leaves the float untouched, so a caller must not read it unless it set it beforehand.
  bool ReadPersistentValue(const char*, float&) const override { return false; }

  // Public so that a test can reach the providers directly; references from the getters last only
  // as long as the stub.
  Zentu::Core::CEventProvider sizeChangedEvent;
  Zentu::Core::CEventProvider stateChangedEvent;
  Zentu::Core::CEventProvider opacityChangedEvent;
};

} // namespace ZentuTest
