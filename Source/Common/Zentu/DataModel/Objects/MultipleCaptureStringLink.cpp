/*
 * Joins the texts of the sources with a separator and writes the result to the targets, after a
 * source change or a new separator.
 */
#include "Zentu/DataModel/Objects/MultipleCaptureStringLink.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CMultipleCaptureStringLink::CMultipleCaptureStringLink() = default;

CMultipleCaptureStringLink::~CMultipleCaptureStringLink() = default;

void CMultipleCaptureStringLink::SetSeparator(char const* separator)
{
  if (m_separator.Equals(separator))
    return;
  m_separator = separator;
  if (IsEnabled() && !IsTriggerOnModify())
    RunUpdate(nullptr);
}

Core::CCharString CMultipleCaptureStringLink::Join() const
{
  Core::CCharString joined;
  int const count = GetSourceCount();
  for (int i = 0; i < count; ++i)
  {
    char const* text = GetSource(i)->GetValue();
    // A null or empty text adds nothing itself, but its separator still follows: "a", "" and "b"
    // with ";" give "a;;b".
    if (text != nullptr && text[0] != '\0')
      joined.Append(text);
    if (i + 1 < count)
      joined.AppendString(m_separator);
  }
  return joined;
}

void CMultipleCaptureStringLink::Update(IConstCaptureString*)
{
  // Joined once before the loop, so a target that is also a source cannot alter what later targets
  // receive.
  Core::CCharString const joined = Join();
  for (int i = 0; i < GetTargetCount(); ++i)
    GetTarget(i)->SetValue(joined.GetString());
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
