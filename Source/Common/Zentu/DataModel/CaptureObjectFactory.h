#pragma once

// Read-only capture objects that hand out copies of their value: what a reader on another
// thread uses instead of GetValue (the copy stays valid while the object changes).

#include "Zentu/DataModel/CaptureObject.h"

#include <type_traits>

namespace Zentu {
namespace Core {

template <class T>
class TIConstValueFactory : public virtual IValueChangedEventProvider
{
public:
    // The stored kind of T: a function object or a text.
    using CopyType = std::remove_cv_t<std::remove_reference_t<std::remove_pointer_t<T>>>;

    // A new copy of the current value that the caller owns: a function's Clone (deleted through
    // its virtual destructor), or a new[] copy of the text (null for no text; delete[]).
    virtual CopyType* CreateValue() const = 0;
};

} // namespace Core

namespace DataModel {

template <class T>
class TIConstCaptureValueFactory : public virtual Core::TIConstValueFactory<T>,
                                   public virtual Core::IConstCapture
{
};

// Every proxy made on a factory must be destroyed before the factory.
template <class T, class Info>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T>
{
public:
    virtual Info const& GetInfo() const = 0;
    virtual Info& GetInfo() = 0;
};

} // namespace DataModel
} // namespace Zentu
