/*
 * Joins a full name and two short ones into one string. Both short forms start again from the
 * product name, so neither inherits the full form's channel suffixes or cuts.
 */
#include "ZentuExt/RTASPlugin/PlugInNames.h"

#include "Zentu/Audio/Plugin/ShortenName.h"

namespace ZentuExt {
namespace RTASPlugin {

using Zentu::Core::CCharString;

namespace {

constexpr int kFullNameLength = 31;
constexpr int kShortNameLength = 16;
constexpr int kShortestNameLength = 8;

} // namespace

void ShortenName(int maxLength, const char* name, CCharString& shortened)
{
  shortened = Zentu::Audio::Plugin::ShortenName(maxLength, CCharString(name));
}

void BuildShortName(const char* name, CCharString& shortName, int maxLength)
{
  CCharString text(name);
  // Done before the fitting, so that the characters saved here count towards maxLength.
  text.Replace("Ostrel's", "OA");
  text.Replace("RTAS", "");
  ShortenName(maxLength, text.GetString(), shortName);
}

void BuildPlugInNames(const char* productName, CCharString& names)
{
  CCharString full(productName);
  // The forms with a leading space go first: otherwise "Gain (Stereo)" would keep its own space
  // and get a second one before the S.
  full.Replace(" (Stereo)", " S");
  full.Replace(" (Mono)", " M");
  full.Replace("(Stereo)", " S");
  full.Replace("(Mono)", " M");
  ShortenName(kFullNameLength, full.GetString(), names);

  CCharString shortName;
  BuildShortName(productName, shortName, kShortNameLength);
  names.Append("\n");
  names.AppendString(shortName);
  BuildShortName(productName, shortName, kShortestNameLength);
  names.Append("\n");
  names.AppendString(shortName);
}

} // namespace RTASPlugin
} // namespace ZentuExt
