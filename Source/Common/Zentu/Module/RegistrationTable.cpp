// The registrations every module makes while it loads, in their fixed order, from the one list in
// CreatableTypes.inc. Each load-time flag is an explicit specialisation, so its initialisation is
// ordered: the flags are set one after the other, top to bottom, and that is the order in which
// the pairs join the registry. This unit is linked as an object file into every program that
// links the umbrella library, so a program that only reads saved data still finds every type
// registered.

#include "Zentu/Module/RegistrationTable.h"

#include "Zentu/Audio/DSP/FilterCascadeGainResponse.h"
#include "Zentu/Audio/DSP/FilterResponse.h"
#include "Zentu/Audio/DSP/TodBFunction.h"
#include "Zentu/Audio/Plugin/AudioPluginModel.h"
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionProxy.h"
#include "Zentu/Math/FunctionsCombination.h"
#include "Zentu/Math/FunctionsComposition.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/FunctionsOperation.h"
#include "Zentu/Math/LUTFunction.h"
#include "Zentu/Math/SweptValues.h"
#include "Zentu/Runtime/StaticFactory.h"
#include "Zentu/Serialization/DataBuffer.h"

#include <new>

namespace {

using namespace Zentu::Math;
using namespace Zentu::Audio::DSP::Algorithm;
using Zentu::Audio::Plugin::CMIDICCSetting;
using Zentu::Serialization::CDataBuffer;
namespace FL = Zentu::Math::FunctionsLibrary;

template <class T, class I = T>
using TFlag = Zentu::Runtime::TStaticFactory<T, I>;

// A load-time object that could not be made for want of memory leaves the module incomplete,
// which its entry points then tell; nothing at load time can take the exception.
template <class F>
bool MakeAtLoad(F make)
{
  try
  {
    make();
    return true;
  }
  catch (const std::bad_alloc&)
  {
    Zentu::Runtime::NoteLoadTimeShortOfMemory();
    return false;
  }
}

} // namespace

#define ZENTU_FLAG(T, I)                                                                                               \
  template <>                                                                                                          \
  const bool TFlag<T, I>::registered = TFlag<T, I>::Register();
#define ZENTU_REGISTER_AS(T, I) ZENTU_FLAG(T, T) ZENTU_FLAG(T, I)
#define ZENTU_REGISTER(T) ZENTU_FLAG(T, T)
#define ZENTU_LOAD_OBJECT(N, F)                                                                                        \
  namespace {                                                                                                          \
  [[maybe_unused]] const bool N = MakeAtLoad(F);                                                                       \
  }
#include "Zentu/Module/CreatableTypes.inc"
#undef ZENTU_LOAD_OBJECT
#undef ZENTU_REGISTER
#undef ZENTU_REGISTER_AS
#undef ZENTU_FLAG

namespace {

// The plug-in core's shared model cache is the last load-time object made, after every
// registration above, and so the first destroyed at unload.
const bool kSharedModelCacheMade = MakeAtLoad([] { Zentu::Audio::Plugin::SharedModelCache(); });

} // namespace

namespace Zentu::Module {

namespace {

template <class T, class I = T>
constexpr SRegistrationRow Row()
{
  return {&Runtime::TClassId<T>::Get, &Runtime::TClassId<I>::Get, &TFlag<T, I>::registered};
}

// The same pairs in the same order as the flags above.
constexpr SRegistrationRow kRows[] = {
#define ZENTU_REGISTER_AS(T, I) Row<T>(), Row<T, I>(),
#define ZENTU_REGISTER(T) Row<T>(),
#define ZENTU_LOAD_OBJECT(N, F)
#include "Zentu/Module/CreatableTypes.inc"
#undef ZENTU_LOAD_OBJECT
#undef ZENTU_REGISTER
#undef ZENTU_REGISTER_AS
};

} // namespace

const SRegistrationRow* GetRegistrationTable(int& count)
{
  count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
  return kRows;
}

} // namespace Zentu::Module
