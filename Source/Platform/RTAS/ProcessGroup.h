#pragma once

// The process group: the one object per loaded plug-in that tells the host who made it, what it
// is called and which effect types it offers.

#include "Platform/RTAS/EffectType.h"
#include "Platform/RTAS/RTASTypes.h"

#include <memory>
#include <string>
#include <vector>

// What the library and the host see of a group.
class CEffectGroup;

class CProcessGroupInterface
{
public:
  virtual ~CProcessGroupInterface() = default;
  // The group's effect-type face, or null.
  virtual CEffectGroup* GetEffectGroup() { return nullptr; }
  // Run once after the group factory; kPI_NoError or a library result code.
  virtual int Initialize() = 0;
};

class CProcessGroup : public CProcessGroupInterface
{
public:
  CProcessGroup() = default;
  CProcessGroup(const CProcessGroup&) = delete;
  CProcessGroup& operator=(const CProcessGroup&) = delete;

  // Names in decreasing lengths, joined by "\n".
  void DefineManufacturerNames(const char* names);
  void DefineManufacturerID(OSType code) { m_manufacturerId = code; }
  void DefinePlugInNames(const char* names);
  void DefinePlugInID(OSType id) { m_plugInId = id; }
  void SetOptionFlags(std::int32_t flags) { m_optionFlags = flags; }

  const std::string& GetManufacturerNames() const { return m_manufacturerNames; }
  OSType GetManufacturerID() const { return m_manufacturerId; }
  const std::string& GetPlugInNames() const { return m_plugInNames; }
  OSType GetPlugInID() const { return m_plugInId; }
  std::int32_t GetOptionFlags() const { return m_optionFlags; }

  // kPI_IncompleteGroup unless the identity (manufacturer, plug-in id, names) is set.
  int Initialize() override;

private:
  std::string m_manufacturerNames;
  OSType m_manufacturerId = 0;
  std::string m_plugInNames;
  OSType m_plugInId = 0;
  std::int32_t m_optionFlags = 0;
};

class CDSPProcessGroup : public CProcessGroup
{
};

// A group of effect types. The host asks for the types through PrepareEffectTypes, which runs
// the CreateEffectTypes hook once.
class CEffectGroup : public CDSPProcessGroup
{
public:
  CEffectGroup* GetEffectGroup() override { return this; }

  // Takes ownership; null is ignored.
  void AddEffectType(CEffectType* type);

  // kPI_NoError once the group has at least one type; a failed hook leaves no types behind and
  // is asked again on the next call.
  int PrepareEffectTypes();
  int GetEffectTypeCount() const { return static_cast<int>(m_types.size()); }
  // Null outside 0 <= index < count.
  const CEffectType* GetEffectType(int index) const;

protected:
  virtual void CreateEffectTypes() {}

private:
  std::vector<std::unique_ptr<CEffectType>> m_types;
  bool m_typesCreated = false;
};

// An effect group whose instances may take MIDI.
class CEffectGroupMIDI : public CEffectGroup
{
};
