#pragma once
// The offscreen renderer under WGL (Mesa's OSMesa, and GLU beside it), loaded on first need.
//
// The stand-in library defines the gl*, glu* and OSMesa* entry points the framework calls; each
// forwards to the renderer, which is loaded by the first of them (or by the first context). A run
// that draws no GL view never maps the renderer nor the compiler library beneath it. When the
// renderer cannot be loaded the entry points do nothing and answer zero, as gl calls without a
// current context do, and wglCreateContext fails.

namespace Win32StandIn {

// Loads the renderer once per process; true when it is there. Any thread may call it.
bool LoadGlRenderer();
// True once the renderer has been loaded by this process (it is never unloaded).
bool IsGlRendererLoaded();
// Tests: the library files to load in place of the installed renderer and GLU. Only before the
// first load; the names must outlive it.
void UseGlRendererLibraries(char const* renderer, char const* glu);

} // namespace Win32StandIn
