#pragma once

// Info interfaces of parameters, curves, surfaces, strings and products, and the converter
// that turns a parameter value into display text.

#include "Zentu/DataModel/ObjectInfoInterfaces.h"

namespace Zentu {
namespace Math {
class IFunction;
}

namespace DataModel {
namespace Objects {

// Parameter type codes (GetType / SetType).
enum EParamType
{
  ParamTypeSwitch = 0,     // two states shown with texts ("Off;On")
  ParamTypeStepped = 1,    // one step per integer from min to max, or a list of items
  ParamTypeContinuous = 2, // continuous for the host
  ParamTypePlainSwitch = 3 // two states without texts
};

class IParamValueToText
{
public:
  // Stores into text a new[] array holding the display text of value; the caller frees it
  // with delete[]. Every value gets a text.
  virtual void ToText(float value, char*& text) const = 0;
  // An independent copy with the same settings, owned by the caller.
  virtual IParamValueToText* Clone() const = 0;
  virtual ~IParamValueToText() = default;
};

class IConstParamInfo : public virtual IConstObjectInfo
{
public:
  virtual int GetType() const = 0;
  virtual const char* GetUnit() const = 0;
  // Never absent.
  virtual const IParamValueToText& GetValueToText() const = 0;
  virtual float GetMin() const = 0;
  virtual float GetDefault() const = 0;
  virtual float GetMax() const = 0;
};

class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo
{
public:
  // Number setters notify only on a change (a NaN never compares equal).
  virtual void SetType(int type) = 0;
  // Text setters copy the text (null stays null) and always notify.
  virtual void SetUnit(const char* unit) = 0;
  virtual void SetMin(float min) = 0;
  virtual void SetDefault(float defaultValue) = 0;
  virtual void SetMax(float max) = 0;
  // Installs the converter (deleted by the info when owned), deleting the previous owned one.
  virtual void SetValueToText(IParamValueToText* valueToText, bool owned) = 0;
  // Makes this info equal to other (its converter cloned); notifies once.
  virtual void CopyFrom(const IConstParamInfo& other) = 0;
};

// Both overloads of an axis pair return the same axis info, which lives as long as the
// curve or surface info.
class IConstCurveInfo : public virtual IConstObjectInfo
{
public:
  virtual const IConstParamInfo& GetXInfo() const = 0;
  virtual IConstParamInfo& GetXInfo() = 0;
  virtual const IConstParamInfo& GetYInfo() const = 0;
  virtual IConstParamInfo& GetYInfo() = 0;
  virtual const Math::IFunction& GetDefaultFunction() const = 0;
};

class IConstSurfaceInfo : public virtual IConstObjectInfo
{
public:
  virtual const IConstParamInfo& GetXInfo() const = 0;
  virtual IConstParamInfo& GetXInfo() = 0;
  virtual const IConstParamInfo& GetYInfo() const = 0;
  virtual IConstParamInfo& GetYInfo() = 0;
  virtual const IConstParamInfo& GetZInfo() const = 0;
  virtual IConstParamInfo& GetZInfo() = 0;
};

class IConstStringInfo : public virtual IConstObjectInfo
{
public:
  // "" when there is none.
  virtual const char* GetDefaultText() const = 0;
};

// GetName is the product's name, GetComment its description.
class IConstProductInfo : public virtual IConstObjectInfo
{
public:
  virtual const char* GetVersion() const = 0;
  virtual const char* GetCopyright() const = 0;

  // The rights line is also called the legal notice.
  const char* GetLegalNotice() const { return GetCopyright(); }
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
