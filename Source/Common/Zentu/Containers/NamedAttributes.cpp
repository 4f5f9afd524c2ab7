/*
 * Stores name and value pairs in a hash map whose keys are raw character arrays owned by the set.
 * SetValue allocates a key, and Remove and Clear free it, so entries must not leave the map by
 * another route. Copies go through the source's iterators and SetValue, which gives each set its
 * own keys.
 */
#include "Zentu/Containers/NamedAttributes.h"

#include "Zentu/Containers/StdIterator.h"

#include <cstring>
#include <memory>
#include <utility>

namespace Zentu {
namespace Containers {

CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& source)
{
  CopyFromOrClear(source);
}

CNamedAttributes::CNamedAttributes(const CNamedAttributes& other) : IConstNamedAttributes(), INamedAttributes()
{
  CopyFromOrClear(other);
}

// A constructor that fails does not run the destructor: the keys copied so far are freed here.
void CNamedAttributes::CopyFromOrClear(const IConstNamedAttributes& source)
{
  try
  {
    CopyFrom(source);
  }
  catch (...)
  {
    Clear();
    throw;
  }
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& other)
{
  if (this != &other)
  {
    // The copy is finished before anything is cleared, so a failed allocation leaves this set
    // unchanged. After the swap the temporary holds the emptied map and frees no keys.
    CNamedAttributes copy(other);
    Clear();
    m_map.swap(copy.m_map);
  }
  return *this;
}

CNamedAttributes::~CNamedAttributes()
{
  Clear();
}

void CNamedAttributes::CopyFrom(const IConstNamedAttributes& source)
{
  const std::unique_ptr<IConstValueIterator<const char*>> names(source.CreateNameIterator());
  const std::unique_ptr<IConstValueIterator<const char*>> values(source.CreateValueIterator());
  if (!names || !values)
    return;
  names->First();
  values->First();
  while (!names->IsDone() && !values->IsDone())
  {
    SetValue(names->Get(), values->Get());
    names->Next();
    values->Next();
  }
}

const char* CNamedAttributes::GetValue(const char* name) const
{
  if (name == nullptr)
    return nullptr;
  const auto found = m_map.find(name);
  // The returned text belongs to the stored value, so it must not be used after that entry is
  // replaced or removed.
  return found == m_map.end() ? nullptr : found->second.GetString();
}

IConstValueIterator<const char*>* CNamedAttributes::CreateNameIterator() const
{
  return new TStdConstValueIterator<const char*, Map, CFirstAdapt>(m_map);
}

IConstValueIterator<const char*>* CNamedAttributes::CreateValueIterator() const
{
  return new TStdConstValueIterator<const char*, Map, CSecondAdapt>(m_map);
}

void CNamedAttributes::SetValue(const char* name, const char* value)
{
  if (name == nullptr)
    return;
  const auto found = m_map.find(name);
  if (found != m_map.end())
  {
    // The existing key array stays in place; only the value changes.
    found->second.Assign(value, true);
    return;
  }
  const std::size_t size = std::strlen(name) + 1;
  // The smart pointer frees the key if building the value or inserting throws; it lets go only
  // once the map holds the pointer.
  std::unique_ptr<char[]> key(new char[size]);
  std::memcpy(key.get(), name, size);
  m_map.emplace(key.get(), Core::CCharString(value));
  key.release();
}

void CNamedAttributes::Remove(const char* name)
{
  if (name == nullptr)
    return;
  const auto found = m_map.find(name);
  if (found == m_map.end())
    return;
  // The pointer is saved first because erasing destroys the element, and freed last so that the
  // map never holds a dangling key during the erase.
  const char* key = found->first;
  m_map.erase(found);
  delete[] key;
}

void CNamedAttributes::Clear()
{
  for (auto& entry : m_map)
    delete[] entry.first;
  m_map.clear();
}

} // namespace Containers
} // namespace Zentu
