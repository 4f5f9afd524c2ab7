#pragma once

// Info lists of a stereo filter built from the list of one channel: every entry in the split
// range appears twice, first named with " (L)" appended, then with " (R)" appended. Built once
// by the stereo adapter's constructor and never changed afterwards.

#include "Zentu/Containers/Vector.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"

#include <string>

namespace Zentu {
namespace Audio {
namespace DSP {

namespace InfoNaming {

// Renames an info that is still being filled: without notice where the class offers it.
template <class C>
auto StoreName(C& info, const char* name, int) -> decltype(info.StoreName(name), void())
{
  info.StoreName(name);
}

template <class C>
void StoreName(C& info, const char* name, long)
{
  info.SetName(name);
}

template <class C>
void Rename(C& info, const char* name)
{
  StoreName(info, name, 0);
}

} // namespace InfoNaming

// C: the concrete info class (copied with CopyFrom), I: its read-only interface, V: the vector
// interface the list is exposed as.
template <class C, class I, class V = Containers::IVector<I>>
class TMonoToStereoInfo : public CoreUtilities::TDynamicCollection<C, I, V>
{
public:
  TMonoToStereoInfo() = default;
  explicit TMonoToStereoInfo(const Containers::IConstVector<I>& source) { Merge(source); }

  // The list becomes: the entries before the split range unchanged, the range with " (L)",
  // the range again with " (R)", then the entries after the range unchanged.
  void Merge(const Containers::IConstVector<I>& source)
  {
    const int count = source.GetCount();
    const int first = m_first < 0 ? 0 : (m_first > count ? count : m_first);
    const int last = (m_last < 0 || m_last >= count) ? count - 1 : m_last;
    const int split = last >= first ? last - first + 1 : 0;
    auto& elements = this->GetElements();
    elements.Resize(count + split, true);
    int k = 0;
    for (int i = 0; i < first; ++i)
      elements[k++].CopyFrom(*source.Get(i));
    for (int i = first; i < first + split; ++i)
      CopyRenamed(elements[k++], *source.Get(i), " (L)");
    for (int i = first; i < first + split; ++i)
      CopyRenamed(elements[k++], *source.Get(i), " (R)");
    for (int i = first + split; i < count; ++i)
      elements[k++].CopyFrom(*source.Get(i));
  }

  // The range of source entries that are split; last -1 stands for the last entry.
  void SetRange(int first, int last)
  {
    m_first = first;
    m_last = last;
  }
  int GetFirst() const { return m_first; }
  int GetLast() const { return m_last; }

private:
  static void CopyRenamed(C& target, const I& source, const char* suffix)
  {
    target.CopyFrom(source);
    std::string name(source.GetName() != nullptr ? source.GetName() : "");
    name += suffix;
    InfoNaming::Rename(target, name.c_str());
  }

  int m_first = 0;
  int m_last = -1;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
