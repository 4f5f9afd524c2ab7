#pragma once
// The offscreen renderer under WGL (Mesa's OSMesa, and GLU beside it), loaded on first need.
//
// The stand-in library defines the gl*, glu* and OSMesa* entry points the framework calls; each
// forwards to the renderer, which the first context loads. A run that draws no GL view never maps
// the renderer nor the compiler library beneath it. Until the renderer is loaded, or when it
// cannot be, the entry points do nothing and answer zero, as gl calls without a current context
// do, and wglCreateContext fails.
//
// The renderer does not check its allocations: short of memory it crashes rather than fail. So
// a context is made only once the room it may take is known to be there; without it none is made,
// and the reason is kept for whoever shows the views to tell. A renderer that cannot be loaded
// is told as such whatever the room.

#include <cstddef>
#include <string>

namespace Win32StandIn {

// Loads the renderer once per process; true when it is there. Any thread may call it.
bool LoadGlRenderer();
// False when the renderer's libraries surely cannot be loaded (missing, or no shared object of
// this machine), learnt without loading them: such a load fails before it maps anything, so
// it needs no room. True does not promise the load (a library they need may be missing).
bool GlRendererMayLoad();
// The loader's words for why the renderer could not be loaded ("" when it is); tries it first
// when no one did.
std::string GlRendererLoadError();
// True once the renderer has been loaded by this process (it is never unloaded).
bool IsGlRendererLoaded();
// Tests: the library files to load in place of the installed renderer and GLU. Only before the
// first load; the names must outlive it.
void UseGlRendererLibraries(char const* renderer, char const* glu);

// The most address space a new context may take to make and to draw its first frames; the
// process's first also loads the renderer's libraries and starts its threads.
std::size_t GlContextRoom(bool first);
// Whether that room can be mapped now: probed as a reservation, given back at once.
bool HasGlContextRoom(bool first);

// Why GL views are drawn blank.
enum class EGlFault
{
  kNone,
  kNoRenderer, // the renderer could not be loaded or made no context; the reason says which
  kNoMemory,   // no room for a context
};
// Notes why a context was not made; the first fault of each kind is kept until taken.
void NoteGlFault(EGlFault fault, std::string const& reason);
// The fault noted and not yet taken (a shortage of memory before the rest), with its reason; each
// kind is answered once per process.
EGlFault TakeGlFault(std::string& reason);

} // namespace Win32StandIn
