#pragma once

// The used-identifier set of a skin model: which identifiers a skin or model file names, and
// which descriptive sub-objects of them. Filled by the pre-passes, asked before objects are
// built; nothing is ever removed. Used on the model's thread.

#include "Zentu/Core/CharString.h"
#include "Zentu/CoreUtilities/CharStringHash.h"

#include <set>
#include <unordered_set>

namespace Zentu {
namespace SkinEngine {

// The use flags of an identifier, passed unchanged to the model's add operations.
namespace UseFlags {
constexpr int kRegister = 1; // the object itself is named
constexpr int kInfo = 2;     // its info sub-objects (".info", ".x_info", ...) are named
constexpr int kDefault = 4;  // id + ".default"
constexpr int kMin = 8;      // id + ".min"
constexpr int kMax = 16;     // id + ".max"
} // namespace UseFlags

class ISkinModelExposure
{
public:
  // A text with "*" is a pattern; any other text (null counts as "") an exact identifier.
  virtual void AddUsedId(const char* text) = 0;
  virtual int GetParamUseFlags(const char* id) const = 0;
  virtual bool IsUsed(const char* id) const = 0;
  virtual int GetCurveUseFlags(const char* id) const = 0;
  virtual int GetSurfaceUseFlags(const char* id) const = 0;
  virtual bool IsUsedId(const char* id) const = 0;
  virtual ~ISkinModelExposure() = default;
};

class CSkinModelExposure : public virtual ISkinModelExposure
{
public:
  CSkinModelExposure() = default;
  CSkinModelExposure(const CSkinModelExposure&) = delete;
  CSkinModelExposure& operator=(const CSkinModelExposure&) = delete;

  void AddUsedId(const char* text) override;
  int GetParamUseFlags(const char* id) const override;
  bool IsUsed(const char* id) const override { return IsUsedId(id); }
  int GetCurveUseFlags(const char* id) const override;
  int GetSurfaceUseFlags(const char* id) const override;
  // Exact identifiers first (one hash lookup), then the patterns in ascending byte order.
  bool IsUsedId(const char* id) const override;

private:
  bool IsSuffixUsed(const char* id, const char* suffix) const;

  struct CByteLess
  {
    bool operator()(const Core::CCharString& a, const Core::CCharString& b) const
    {
      return Core::CCharString::IsLess(a, b);
    }
  };

  std::unordered_set<Core::CCharString, CoreUtilities::CCharStringHash, CoreUtilities::CCharStringEquals> m_ids;
  std::set<Core::CCharString, CByteLess> m_patterns;
};

} // namespace SkinEngine
} // namespace Zentu
