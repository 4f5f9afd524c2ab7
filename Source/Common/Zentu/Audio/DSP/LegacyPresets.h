#pragma once

// Built-in presets of a filter, the preset bank used when the factory preset file cannot be
// loaded. Values are one per input parameter of the filter in info order (the plug-in's bypass
// parameter not counted).

#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Containers/Vector.h"

namespace Zentu {
namespace DataModel {
namespace Objects {
class IConstParamInfo;
}
} // namespace DataModel

namespace Audio {
namespace DSP {

class ILegacyPreset
{
public:
  enum EType
  {
    // The values are the parameter values to set.
    eValues = 0,
    // A mask: each parameter whose value is not 0 takes a random value within its range.
    eRandomMask = 1
  };

  virtual int GetType() const = 0;
  virtual const char* GetName() const = 0; // may be null
  virtual const char* GetText() const = 0; // a second text; may be null
  virtual const IConstParamsValues& GetValues() const = 0;
  virtual ~ILegacyPreset() = default;
};

class CLegacyPreset : public ILegacyPreset
{
public:
  // Texts are copied (null stays null); values copied.
  CLegacyPreset(int type, const char* name, const char* text, const IConstParamsValues& values);
  CLegacyPreset(const CLegacyPreset& other);
  CLegacyPreset& operator=(const CLegacyPreset&) = delete;
  ~CLegacyPreset() override;

  int GetType() const override { return m_type; }
  const char* GetName() const override { return m_name; }
  const char* GetText() const override { return m_text; }
  const IConstParamsValues& GetValues() const override { return m_values; }

private:
  int m_type;
  char* m_name;
  char* m_text;
  CParamsValues m_values;
};

class ILegacyPresets
{
public:
  virtual int GetCount() const = 0;
  virtual int GetCapacity() const = 0;
  // index below GetCount(); not validated. May be null for an unfilled entry.
  virtual const ILegacyPreset* Get(int index) const = 0;
  virtual ~ILegacyPresets() = default;
};

// An owned array of presets; constructed empty. The owning filter fills it with Add.
class CLegacyPresets : public ILegacyPresets
{
public:
  CLegacyPresets() = default;
  CLegacyPresets(const CLegacyPresets&) = delete;
  CLegacyPresets& operator=(const CLegacyPresets&) = delete;
  ~CLegacyPresets() override; // deletes every non-null preset

  int GetCount() const override { return m_count; }
  int GetCapacity() const override { return m_capacity; }
  const ILegacyPreset* Get(int index) const override { return m_presets[index]; }

  // Appends a preset and takes ownership of it (null is kept as an empty entry).
  void Add(ILegacyPreset* preset);

private:
  ILegacyPreset** m_presets = nullptr;
  int m_count = 0;
  int m_capacity = 0;
};

// Seeds the C library's generator from the clock, reseeds it with its own first number, then
// draws and discards (that next number modulo 10) numbers.
void SeedRandomGenerator();

// The filter's parameter values after loading a preset: a values preset sets values[k] to its
// value k; a mask preset gives every parameter whose mask value is not 0 a random value within
// its info's range and leaves the others. Indices beyond either vector are left alone.
// Loading a mask preset seeds the generator first (SeedRandomGenerator); this does not.
void ApplyLegacyPreset(const ILegacyPreset& preset,
                       const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos,
                       IParamsValues& values);

} // namespace DSP
} // namespace Audio
} // namespace Zentu
