#pragma once

#include "Zentu/Core/CharString.h"
#include "Zentu/DataModel/MultipleCaptureObjectLink.h"
#include "Zentu/DataModel/Objects/LinkEndTypes.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Several texts joined with a separator (placed between every two sources, also around an
// empty text) and written to every target.
class CMultipleCaptureStringLink : public TMultipleCaptureObjectLink<IConstCaptureString, ICaptureString>
{
public:
  CMultipleCaptureStringLink();
  ~CMultipleCaptureStringLink() override;

  // Null reads as "". An enabled link rewrites its targets when the separator changes.
  void SetSeparator(char const* separator);
  char const* GetSeparator() const { return m_separator.GetString(); }

  void Update(IConstCaptureString* source) override;

  // The joined text of the sources.
  Core::CCharString Join() const;

private:
  Core::CCharString m_separator;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
