/*
 * Stores the description of one parameter in copies of its own and tells listeners when it
 * changes. The Store methods copy a text silently; the Set methods and CopyFrom build on them and
 * notify after the fields are written. The constructors and SetValueToText make sure a converter
 * is held, which GetValueToText relies on when it dereferences the pointer unchecked.
 */
#include "Zentu/DataModel/Objects/ParamInfo.h"

#include "Zentu/DataModel/Objects/ParamValueToText.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

namespace {

IParamValueToText* MakeDefaultValueToText(int type)
{
  // Negative codes count as whole numbers too; 2 and codes above 3 get two decimals. So 3.14159 is
  // formatted as "3" for type 1 and as "3.14" for type 2.
  const bool whole = type <= ParamTypeStepped || type == ParamTypePlainSwitch;
  return new CParamValueToText(whole ? "%.0f" : "%.2f", "{value}");
}

} // namespace

CParamInfo::CParamInfo() : CParamInfo("", ParamTypeContinuous, 0.0f, 0.0f, 0.0f, "", "") {}

// Takes over a given converter at once, so the caller must not delete it or pass one that
// something else owns.
CParamInfo::CParamInfo(const char* name, int type, float min, float max, float defaultValue, const char* unit,
                       const char* comment, IParamValueToText* valueToText)
  : m_type(type),
    m_name(CopyOwnedText(name)),
    m_unit(CopyOwnedText(unit)),
    m_comment(CopyOwnedText(comment)),
    m_min(min),
    m_max(max),
    m_default(defaultValue),
    m_valueToText(valueToText ? valueToText : MakeDefaultValueToText(type), true)
{
}

// The other info may be a different implementation, so everything is read through its interface.
CParamInfo::CParamInfo(const IConstParamInfo& other)
  : m_type(other.GetType()),
    m_name(CopyOwnedText(other.GetName())),
    m_unit(CopyOwnedText(other.GetUnit())),
    m_comment(CopyOwnedText(other.GetComment())),
    m_min(other.GetMin()),
    m_max(other.GetMax()),
    m_default(other.GetDefault()),
    m_valueToText(other.GetValueToText().Clone(), true)
{
}

// The bases are virtual, so this most derived class initialises them itself. The event provider is
// not in the list and therefore starts out fresh.
CParamInfo::CParamInfo(const CParamInfo& other)
  : IConstObjectInfo(),
    IConstParamInfo(),
    IObjectInfo(),
    IParamInfo(),
    m_type(other.m_type),
    m_name(CopyOwnedText(other.GetName())),
    m_unit(CopyOwnedText(other.GetUnit())),
    m_comment(CopyOwnedText(other.GetComment())),
    m_min(other.m_min),
    m_max(other.m_max),
    m_default(other.m_default),
    m_valueToText(other.GetValueToText().Clone(), true)
{
}

// Assigning an info to itself changes no field but still notifies, as CopyFrom does.
CParamInfo& CParamInfo::operator=(const CParamInfo& other)
{
  CopyFrom(other);
  return *this;
}

CParamInfo& CParamInfo::operator=(const IConstParamInfo& other)
{
  CopyFrom(other);
  return *this;
}

// Strings first, then the provider (dropping listeners unnotified), then the converter.
CParamInfo::~CParamInfo()
{
  m_name.reset();
  m_unit.reset();
  m_comment.reset();
}

// The copy is made before the old text goes, so a text read from this info can be stored back.
void CParamInfo::StoreName(const char* name)
{
  m_name = CopyOwnedText(name);
}

void CParamInfo::StoreUnit(const char* unit)
{
  m_unit = CopyOwnedText(unit);
}

void CParamInfo::StoreComment(const char* comment)
{
  m_comment = CopyOwnedText(comment);
}

void CParamInfo::SetName(const char* name)
{
  StoreName(name);
  Notify();
}

void CParamInfo::SetComment(const char* comment)
{
  StoreComment(comment);
  Notify();
}

void CParamInfo::SetUnit(const char* unit)
{
  StoreUnit(unit);
  Notify();
}

void CParamInfo::SetType(int type)
{
  if (m_type == type)
    return;
  // The converter stays as it is: going from type 2 to 1 keeps two decimals until
  // SetValueToText(nullptr, true) installs the default for the new type.
  m_type = type;
  Notify();
}

void CParamInfo::SetMin(float min)
{
  // Setting a NaN passes this test even when one is already stored, so it notifies each time; 0
  // and -0 count as equal and do not.
  if (!Differ(m_min, min))
    return;
  m_min = min;
  Notify();
}

void CParamInfo::SetDefault(float defaultValue)
{
  if (!Differ(m_default, defaultValue))
    return;
  m_default = defaultValue;
  Notify();
}

void CParamInfo::SetMax(float max)
{
  if (!Differ(m_max, max))
    return;
  m_max = max;
  Notify();
}

// Handing back the converter already held only changes its owned flag. The info is never
// left without a converter: null installs the type's default one.
void CParamInfo::SetValueToText(IParamValueToText* valueToText, bool owned)
{
  // The owned flag matters only for a given converter; a default one made here is owned whatever
  // the caller passed.
  if (valueToText != nullptr)
    m_valueToText.Set(valueToText, owned);
  else
    m_valueToText.Set(MakeDefaultValueToText(m_type), true);
  Notify();
}

void CParamInfo::CopyFrom(const IConstParamInfo& other)
{
  // Copying from itself would replace the converter with its own clone and invalidate references
  // handed out by GetValueToText.
  if (&other != static_cast<const IConstParamInfo*>(this))
  {
    // Fields are written directly, not through the setters, which would notify after each one and
    // show listeners a half-copied info.
    StoreComment(other.GetComment());
    m_default = other.GetDefault();
    m_max = other.GetMax();
    m_min = other.GetMin();
    StoreName(other.GetName());
    m_type = other.GetType();
    StoreUnit(other.GetUnit());
    // The clone is made before Set releases the old converter, and it leaves the other info's
    // converter untouched.
    m_valueToText.Set(other.GetValueToText().Clone(), true);
  }
  // Sent once all fields agree, and sent even if the copy changed nothing.
  Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
