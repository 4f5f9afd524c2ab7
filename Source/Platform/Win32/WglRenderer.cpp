#include "Platform/Win32/WglRenderer.h"

#include <GL/glu.h>
#include <GL/osmesa.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>

#ifndef ZENTU_OSMESA_LIBRARY
#define ZENTU_OSMESA_LIBRARY "libOSMesa.so.8"
#endif
#ifndef ZENTU_GLU_LIBRARY
#define ZENTU_GLU_LIBRARY "libGLU.so.1"
#endif

// Every entry point the framework and its tests call: name, return type, parameters, arguments.
// An entry missing here is an undefined reference when a test program links the layer that calls it.
#define ZENTU_GL_ENTRIES(X)                                                                                    \
  X(OSMesaCreateContextExt, OSMesaContext, (GLenum format, GLint depth, GLint stencil, GLint accum,             \
                                            OSMesaContext share),                                              \
    (format, depth, stencil, accum, share))                                                                    \
  X(OSMesaMakeCurrent, GLboolean, (OSMesaContext context, void* buffer, GLenum type, GLsizei width,            \
                                   GLsizei height),                                                            \
    (context, buffer, type, width, height))                                                                    \
  X(OSMesaDestroyContext, void, (OSMesaContext context), (context))                                            \
  X(glBegin, void, (GLenum mode), (mode))                                                                      \
  X(glEnd, void, (), ())                                                                                       \
  X(glVertex2f, void, (GLfloat x, GLfloat y), (x, y))                                                          \
  X(glVertex3f, void, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                            \
  X(glVertex3fv, void, (GLfloat const* v), (v))                                                                \
  X(glColor3f, void, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))                                             \
  X(glColor4f, void, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                               \
  X(glMatrixMode, void, (GLenum mode), (mode))                                                                 \
  X(glLoadIdentity, void, (), ())                                                                              \
  X(glPushMatrix, void, (), ())                                                                                \
  X(glPopMatrix, void, (), ())                                                                                 \
  X(glMultMatrixf, void, (GLfloat const* m), (m))                                                              \
  X(glTranslatef, void, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                          \
  X(glRotatef, void, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))                       \
  X(glScalef, void, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                              \
  X(glOrtho, void, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f)) \
  X(glViewport, void, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))                \
  X(glEnable, void, (GLenum capability), (capability))                                                         \
  X(glHint, void, (GLenum target, GLenum mode), (target, mode))                                                \
  X(glShadeModel, void, (GLenum mode), (mode))                                                                 \
  X(glPolygonMode, void, (GLenum face, GLenum mode), (face, mode))                                             \
  X(glBlendFunc, void, (GLenum source, GLenum target), (source, target))                                       \
  X(glDepthFunc, void, (GLenum function), (function))                                                          \
  X(glClearDepth, void, (GLclampd depth), (depth))                                                             \
  X(glClearColor, void, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))                        \
  X(glClear, void, (GLbitfield mask), (mask))                                                                  \
  X(glFinish, void, (), ())                                                                                    \
  X(glGetError, GLenum, (), ())                                                                                \
  X(glGetString, GLubyte const*, (GLenum name), (name))                                                        \
  X(glGetIntegerv, void, (GLenum name, GLint* values), (name, values))                                         \
  X(glGetFloatv, void, (GLenum name, GLfloat* values), (name, values))                                         \
  X(glGetDoublev, void, (GLenum name, GLdouble* values), (name, values))                                       \
  X(gluPerspective, void, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar),                     \
    (fovy, aspect, zNear, zFar))                                                                               \
  X(gluProject, GLint, (GLdouble x, GLdouble y, GLdouble z, GLdouble const* model, GLdouble const* projection,  \
                        GLint const* viewport, GLdouble* wx, GLdouble* wy, GLdouble* wz),                      \
    (x, y, z, model, projection, viewport, wx, wy, wz))                                                        \
  X(gluUnProject, GLint, (GLdouble wx, GLdouble wy, GLdouble wz, GLdouble const* model,                        \
                          GLdouble const* projection, GLint const* viewport, GLdouble* x, GLdouble* y,         \
                          GLdouble* z),                                                                        \
    (wx, wy, wz, model, projection, viewport, x, y, z))

namespace {

enum EEntry : std::size_t
{
#define ZENTU_GL_INDEX(name, result, parameters, arguments) kEntry_##name,
  ZENTU_GL_ENTRIES(ZENTU_GL_INDEX)
#undef ZENTU_GL_INDEX
  kEntryCount
};

constexpr char const* kEntryNames[kEntryCount] = {
#define ZENTU_GL_NAME(name, result, parameters, arguments) #name,
    ZENTU_GL_ENTRIES(ZENTU_GL_NAME)
#undef ZENTU_GL_NAME
};

char const* g_rendererLibrary = ZENTU_OSMESA_LIBRARY;
char const* g_gluLibrary = ZENTU_GLU_LIBRARY;

struct SRenderer
{
  bool loaded = false;
  std::array<void*, kEntryCount> entries{};
  std::string error; // the loader's words when not loaded
};

std::string LoaderError()
{
  char const* const error = dlerror();
  return error != nullptr ? error : "unknown error";
}

// GLU draws through gl calls of its own (gluPerspective multiplies the matrix): OSMesa joins the
// global scope before GLU is loaded so that they bind to it, not to the vendor-neutral libOpenGL
// that GLU itself needs, which has no context and would draw nothing.
SRenderer Load()
{
  SRenderer renderer;
  void* const mesa = dlopen(g_rendererLibrary, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  if (mesa == nullptr)
  {
    renderer.error = LoaderError();
    return renderer;
  }
  void* const glu = dlopen(g_gluLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (glu == nullptr)
  {
    renderer.error = LoaderError();
    return renderer;
  }
  for (std::size_t i = 0; i < kEntryCount; ++i)
  {
    void* const library = kEntryNames[i][2] == 'u' ? glu : mesa; // "glu..." names are GLU's
    renderer.entries[i] = dlsym(library, kEntryNames[i]);
    if (renderer.entries[i] == nullptr)
    {
      SRenderer partial;
      partial.error = LoaderError();
      return partial;
    }
  }
  renderer.loaded = true;
  return renderer;
}

std::atomic<bool> g_loaded{false};

SRenderer const& Renderer()
{
  static SRenderer const renderer = [] {
    SRenderer loaded = Load();
    g_loaded.store(loaded.loaded, std::memory_order_release);
    return loaded;
  }();
  return renderer;
}

// Without the renderer a call does nothing and answers zero.
template <typename F>
struct TAbsent;
template <typename R, typename... P>
struct TAbsent<R (*)(P...)>
{
  static R Call(P...) { return R(); }
};

// Only a context loads the renderer: a call before one has nothing to draw into.
template <typename F>
F Entry(EEntry entry)
{
  if (!g_loaded.load(std::memory_order_acquire))
    return &TAbsent<F>::Call;
  auto const function = reinterpret_cast<F>(Renderer().entries[entry]);
  return function != nullptr ? function : &TAbsent<F>::Call;
}

constexpr std::size_t kMegabyte = std::size_t(1) << 20;

// Measured with llvmpipe drawing 400 x 300 pixels: its libraries map 190 MB (the compiler the
// most), its first context 78 MB beside its threads and the first frame 14 MB; twice that. Each
// of its threads (for each processor, one of the rasteriser and one of the compute pool) takes
// its stack and opens an allocator arena, which reserves 64 MB to fill from: 147 MB for each
// processor, the most it takes. All of it is asked for, however little is touched: arenas that
// take what room there is leave none for the first frame.
constexpr std::size_t kRendererRoom = 600 * kMegabyte;
constexpr std::size_t kRendererThreadsRoom = 160 * kMegabyte; // for each processor it uses
// A further context: 7 MB with its first frame, twice that and its image.
constexpr std::size_t kContextRoom = 32 * kMegabyte;
// The renderer's own bound on its threads.
constexpr long kMostRendererThreads = 32;

// The processors the renderer starts threads for: as it counts them, one alone needing none.
std::size_t RendererThreads()
{
  long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (count <= 1)
    count = 0;
  if (char const* const given = std::getenv("LP_NUM_THREADS"))
  {
    char* end = nullptr;
    long const number = std::strtol(given, &end, 0);
    if (end != given)
      count = number;
  }
  return std::size_t(std::clamp(count, 0L, kMostRendererThreads));
}

struct SFaults
{
  std::mutex lock;
  Win32StandIn::EGlFault pending = Win32StandIn::EGlFault::kNone;
  std::string reason;
  bool told[3] = {};
};

SFaults& Faults()
{
  static SFaults faults;
  return faults;
}

} // namespace

#define ZENTU_GL_FORWARD(name, result, parameters, arguments)                                                 \
  extern "C" result name parameters                                                                            \
  {                                                                                                            \
    return Entry<decltype(&::name)>(kEntry_##name) arguments;                                                  \
  }
ZENTU_GL_ENTRIES(ZENTU_GL_FORWARD)
#undef ZENTU_GL_FORWARD

namespace Win32StandIn {

bool LoadGlRenderer()
{
  return Renderer().loaded;
}

std::string GlRendererLoadError()
{
  return LoadGlRenderer() ? std::string() : Renderer().error;
}

bool IsGlRendererLoaded()
{
  return g_loaded.load(std::memory_order_acquire);
}

void UseGlRendererLibraries(char const* renderer, char const* glu)
{
  g_rendererLibrary = renderer;
  g_gluLibrary = glu;
}

std::size_t GlContextRoom(bool first)
{
  return first ? kRendererRoom + RendererThreads() * kRendererThreadsRoom : kContextRoom;
}

// A reservation without access: the room in the address space, whatever memory is committed.
bool HasGlContextRoom(bool first)
{
  std::size_t const bytes = GlContextRoom(first);
  void* const probe = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED)
    return false;
  ::munmap(probe, bytes);
  return true;
}

void NoteGlFault(EGlFault fault, std::string const& reason)
{
  SFaults& faults = Faults();
  std::lock_guard<std::mutex> guard(faults.lock);
  if (fault == EGlFault::kNone || faults.told[int(fault)])
    return;
  // Memory short is told before the rest: it ends the run.
  if (faults.pending == EGlFault::kNone || (fault == EGlFault::kNoMemory && faults.pending != fault))
  {
    faults.pending = fault;
    faults.reason = reason;
  }
}

EGlFault TakeGlFault(std::string& reason)
{
  SFaults& faults = Faults();
  std::lock_guard<std::mutex> guard(faults.lock);
  EGlFault const fault = faults.pending;
  reason = faults.reason;
  faults.told[int(fault)] = true;
  faults.pending = EGlFault::kNone;
  faults.reason.clear();
  return fault;
}

} // namespace Win32StandIn
