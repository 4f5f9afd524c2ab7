#pragma once

// The preset bank of an instance: the factory presets file's entries ("PresetCount", then
// "Preset" + index from 0, each a complete instance state) when that file loaded, else the
// filter's built-in presets. Built once per instance; the editor's preset menu lists it.

#include "Zentu/Audio/Plugin/Preset.h"
#include "Zentu/Containers/Vector.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Serialization/Serializable.h"

#include <vector>

namespace Zentu::Audio::Plugin {

class CAudioPluginInternalsBase;

// Reads "progName" into Name(); true when it was there.
class CProgramNameDeSerializer : public virtual Serialization::IDeSerialize
{
public:
  bool DeSerialize(const Serialization::IReadDataStream& in) override;
  Core::CCharString& Name() { return m_name; }

private:
  Core::CCharString m_name;
};

class CAudioPluginXMLPreset : public virtual IPreset
{
public:
  CAudioPluginXMLPreset() = default;
  CAudioPluginXMLPreset(CAudioPluginInternalsBase* owner, int index) : m_owner(owner), m_index(index) {}

  // Read from the file each time; a failed read keeps the last name read.
  const char* GetName() override;
  // Reads the entry through the instance state reader; a missing or foreign entry changes nothing.
  void Apply() override;

private:
  CAudioPluginInternalsBase* m_owner = nullptr;
  int m_index = 0;
  Core::CCharString m_name;
};

class CAudioPluginLegacyPreset : public virtual IPreset
{
public:
  CAudioPluginLegacyPreset() = default;
  CAudioPluginLegacyPreset(CAudioPluginInternalsBase* owner, int index) : m_owner(owner), m_index(index) {}

  const char* GetName() override;
  // Sets "Bypass" to 0 and the parameters through the host adapter's parameter objects (as an
  // edit would), then the program name.
  void Apply() override;

private:
  CAudioPluginInternalsBase* m_owner = nullptr;
  int m_index = 0;
};

template <class P>
class TAudioPluginPresets : public virtual Containers::IVector<IPreset>
{
public:
  int GetCount() const override { return static_cast<int>(m_presets.size()); }
  const IPreset* Get(int index) const override { return &m_presets[static_cast<std::size_t>(index)]; }
  IPreset* Get(int index) override { return &m_presets[static_cast<std::size_t>(index)]; }

protected:
  void Fill(CAudioPluginInternalsBase* owner, int count)
  {
    m_presets.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      m_presets.emplace_back(owner, i);
  }

private:
  std::vector<P> m_presets;
};

class CAudioPluginXMLPresets : public TAudioPluginPresets<CAudioPluginXMLPreset>
{
public:
  // Banks larger than this are cut to it: a count read from a file never sizes memory freely.
  static constexpr int kMaxPresets = 4096;

  // Sized by the "PresetCount" of the owner's loaded presets file (0 when missing or negative).
  explicit CAudioPluginXMLPresets(CAudioPluginInternalsBase& owner);
};

class CAudioPluginLegacyPresets : public TAudioPluginPresets<CAudioPluginLegacyPreset>
{
public:
  // Sized by the filter's built-in presets.
  explicit CAudioPluginLegacyPresets(CAudioPluginInternalsBase& owner);
};

} // namespace Zentu::Audio::Plugin
