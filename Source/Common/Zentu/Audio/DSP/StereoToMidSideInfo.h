#pragma once

// Info lists of a mid/side filter: copies of a stereo filter's list in which the first "(L)"
// of each name becomes the first label and, in names without "(L)", the first "(R)" becomes
// the second label ("(1)" and "(2)" in the adapter). Other names are kept.

#include "Zentu/Audio/DSP/MonoToStereoInfo.h"
#include "Zentu/Containers/Vector.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"

#include <string>

namespace Zentu {
namespace Audio {
namespace DSP {

template <class C, class I, class V = Containers::IVector<I>>
class TStereoToMidSideInfo : public CoreUtilities::TDynamicCollection<C, I, V>
{
public:
  TStereoToMidSideInfo(const Containers::IConstVector<I>& source, const char* firstLabel, const char* secondLabel)
    : m_firstLabel(firstLabel != nullptr ? firstLabel : ""), m_secondLabel(secondLabel != nullptr ? secondLabel : "")
  {
    const int count = source.GetCount();
    auto& elements = this->GetElements();
    elements.Resize(count, true);
    for (int i = 0; i < count; ++i)
    {
      elements[i].CopyFrom(*source.Get(i));
      std::string name(source.Get(i)->GetName() != nullptr ? source.Get(i)->GetName() : "");
      if (Relabel(name))
        InfoNaming::Rename(elements[i], name.c_str());
    }
  }

  const char* GetFirstLabel() const { return m_firstLabel.c_str(); }
  const char* GetSecondLabel() const { return m_secondLabel.c_str(); }

private:
  bool Relabel(std::string& name) const
  {
    std::string::size_type at = name.find("(L)");
    if (at != std::string::npos)
    {
      name.replace(at, 3, m_firstLabel);
      return true;
    }
    at = name.find("(R)");
    if (at != std::string::npos)
    {
      name.replace(at, 3, m_secondLabel);
      return true;
    }
    return false;
  }

  std::string m_firstLabel;
  std::string m_secondLabel;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
