/*
 * Stores a filter's built-in presets and applies one to a set of parameter values. A preset owns
 * copies of its texts and values, and the list owns the presets added to it. Applying either
 * copies the values or, for a mask, draws from the C library's generator, whose state is shared by
 * the whole process.
 */
#include "Zentu/Audio/DSP/LegacyPresets.h"

#include "Zentu/DataModel/Objects/InfoInterfaces.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Zentu {
namespace Audio {
namespace DSP {

namespace {

// The copy includes the terminator and belongs to the caller, who frees it with delete[].
char* CopyText(const char* text)
{
  if (text == nullptr)
    return nullptr;
  const std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

} // namespace

CLegacyPreset::CLegacyPreset(int type, const char* name, const char* text, const IConstParamsValues& values)
  : m_type(type), m_name(CopyText(name)), m_text(CopyText(text)), m_values(values)
{
}

// Texts are duplicated because each preset's destructor deletes its own.
CLegacyPreset::CLegacyPreset(const CLegacyPreset& other)
  : m_type(other.m_type), m_name(CopyText(other.m_name)), m_text(CopyText(other.m_text)), m_values(other.m_values)
{
}

CLegacyPreset::~CLegacyPreset()
{
  delete[] m_name;
  delete[] m_text;
}

CLegacyPresets::~CLegacyPresets()
{
  for (int i = 0; i < m_count; ++i)
    delete m_presets[i];
  delete[] m_presets;
}

void CLegacyPresets::Add(ILegacyPreset* preset)
{
  // Capacity grows by one, so each Add moves the pointer array; the presets themselves keep their
  // addresses.
  if (m_count == m_capacity)
  {
    const int capacity = m_capacity + 1;
    ILegacyPreset** presets = new ILegacyPreset*[static_cast<std::size_t>(capacity)];
    std::copy(m_presets, m_presets + m_count, presets);
    delete[] m_presets;
    m_presets = presets;
    m_capacity = capacity;
  }
  m_presets[m_count++] = preset;
}

void SeedRandomGenerator()
{
  std::srand(static_cast<unsigned>(std::clock()));
  const int first = std::rand();
  std::srand(static_cast<unsigned>(first));
  // Discards 0 to 9 numbers.
  const int draws = std::rand() % 10;
  for (int i = 0; i < draws; ++i)
    std::rand();
}

void ApplyLegacyPreset(const ILegacyPreset& preset,
                       const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos,
                       IParamsValues& values)
{
  const IConstParamsValues& presetValues = preset.GetValues();
  const int count = std::min(presetValues.GetCount(), values.GetCount());
  if (preset.GetType() == ILegacyPreset::eValues)
  {
    for (int k = 0; k < count; ++k)
      values.SetValue(k, presetValues.GetValue(k));
    return;
  }
  if (preset.GetType() != ILegacyPreset::eRandomMask)
    return;

  // A mask also needs each parameter's range, so the infos limit the count too.
  const int masked = std::min(count, infos.GetCount());
  for (int k = 0; k < masked; ++k)
  {
    const DataModel::Objects::IConstParamInfo* info = infos.Get(k);
    if (presetValues.GetValue(k) == 0.0f || info == nullptr)
      continue;
    // The draw is scaled by the generator's own maximum, so the value stays inside the range
    // whatever the C library's RAND_MAX.
    const double r = static_cast<double>(std::rand()) / RAND_MAX;
    const double min = info->GetMin();
    const double max = info->GetMax();
    // With a range of 4 to 10, r = 0.25 gives 5.5; stepped parameters are not rounded here.
    values.SetValue(k, static_cast<float>(min + r * (max - min)));
  }
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
