#include "Platform/Win32/WglRenderer.h"

#include <GL/glu.h>
#include <GL/osmesa.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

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

// Whether the loader could load a library is learnt from its files, without loading it: a load
// that fails on a file's header has mapped nothing, so it needs no room, where one that may
// succeed maps the renderer and runs its code, which does not survive a shortage of memory.

// How the loader takes a file it meets on its search: it passes over one built for another word
// size or machine, fails on one that is no ELF object of this machine's kind (empty, cut short,
// another byte order or version) and may load the rest. Only what it surely fails on fails here.
enum class EFile
{
  kAbsent,     // not there, or not to be opened: the search goes on
  kPassedOver, // for another machine: the search goes on
  kFails,      // the load fails on it
  kMayLoad,
};

// This library's own ELF header, as mapped: the kind of object the loader takes.
ElfW(Ehdr) const* OwnHeader()
{
  static char const anchor = 0;
  Dl_info info{};
  return ::dladdr(&anchor, &info) != 0 ? static_cast<ElfW(Ehdr) const*>(info.dli_fbase) : nullptr;
}

EFile JudgeFile(std::string const& path)
{
  ElfW(Ehdr) const* const own = OwnHeader();
  int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return EFile::kAbsent;
  ElfW(Ehdr) header{};
  std::size_t got = 0;
  while (got < sizeof header)
  {
    ssize_t const read = ::read(fd, reinterpret_cast<char*>(&header) + got, sizeof header - got);
    if (read <= 0)
      break;
    got += std::size_t(read);
  }
  ::close(fd);
  if (own == nullptr)
    return EFile::kMayLoad;
  if (got < sizeof header || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return EFile::kFails;
  if (header.e_ident[EI_CLASS] != own->e_ident[EI_CLASS])
    return EFile::kPassedOver;
  if (header.e_ident[EI_DATA] != own->e_ident[EI_DATA] || header.e_ident[EI_VERSION] != EV_CURRENT ||
      header.e_version != EV_CURRENT)
    return EFile::kFails;
  if (header.e_machine != own->e_machine)
    return EFile::kPassedOver;
  if ((header.e_type != ET_DYN && header.e_type != ET_EXEC) || header.e_phentsize != sizeof(ElfW(Phdr)))
    return EFile::kFails;
  return EFile::kMayLoad;
}

// The folders the loader searches for a library this one opens, in its order (its run paths,
// LD_LIBRARY_PATH, the system's folders); none when they cannot be told.
std::optional<std::vector<std::string>> SearchedFolders()
{
  static char const anchor = 0;
  Dl_info info{};
  void* self = ::dladdr(&anchor, &info) != 0 ? ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD) : nullptr;
  if (self == nullptr)
    self = ::dlopen(nullptr, RTLD_LAZY); // built into the program itself
  if (self == nullptr)
    return std::nullopt;
  std::optional<std::vector<std::string>> folders;
  Dl_serinfo size{};
  if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0)
  {
    std::vector<std::max_align_t> room(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* const paths = reinterpret_cast<Dl_serinfo*>(room.data());
    *paths = size;
    if (::dlinfo(self, RTLD_DI_SERINFO, paths) == 0)
    {
      folders.emplace();
      for (unsigned i = 0; i < paths->dls_cnt; ++i)
        folders->emplace_back(paths->dls_serpath[i].dls_name);
    }
  }
  ::dlclose(self);
  return folders;
}

// Within each folder the loader looks first in subfolders for the processor's kind
// (glibc-hwcaps/x86-64-v3, tls, x86_64, ...) and does not tell which: whether any holds the name.
bool InKindFolders(std::filesystem::path const& folder, char const* name)
{
  namespace fs = std::filesystem;
  std::vector<char const*> kinds = {"glibc-hwcaps", "tls"};
  if (auto const platform = reinterpret_cast<char const*>(::getauxval(AT_PLATFORM)))
    kinds.push_back(platform);
  for (char const* kind : kinds)
  {
    std::error_code error;
    for (fs::recursive_directory_iterator walk(folder / kind, error), end; !error && walk != end; walk.increment(error))
    {
      if (walk->path().filename() == name)
        return true;
      if (walk.depth() >= 2)
        walk.disable_recursion_pending();
    }
  }
  return false;
}

// A library the loader's cache names: its file, and whether it is for some processors only.
struct SCached
{
  std::string path;
  bool forSomeProcessors = false;
};

// The files ldconfig's cache names for a library, in its order (none without a cache); nothing
// when it is of a kind not read here.
std::optional<std::vector<SCached>> CachedFiles(char const* name)
{
  std::ifstream file("/etc/ld.so.cache", std::ios::binary);
  if (!file)
    return std::vector<SCached>();
  std::string const cache{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  auto const word = [&](std::size_t at, std::size_t bytes) {
    std::uint64_t value = 0;
    std::memcpy(&value, cache.data() + at, bytes); // the cache is in this machine's byte order
    return value;
  };
  constexpr char kOld[] = "ld.so-1.7.0";
  constexpr char kNew[] = "glibc-ld.so.cache1.1";
  constexpr std::size_t kHeader = 48;
  constexpr std::size_t kEntry = 24;
  std::size_t start = 0;
  if (cache.compare(0, sizeof kOld - 1, kOld) == 0 && cache.size() >= 16) // old entries first: 16 + 12 each
    start = (16 + word(12, 4) * 12 + 7) / 8 * 8;
  if (start > cache.size() || cache.size() - start < kHeader || cache.compare(start, sizeof kNew - 1, kNew) != 0)
    return std::nullopt;
  std::string_view const strings(cache.data() + start, cache.size() - start);
  auto const text = [&](std::uint64_t at) {
    return at < strings.size() ? strings.substr(at, strings.find('\0', at) - at) : std::string_view();
  };
  std::uint64_t const count = word(start + 20, 4);
  if (count > (strings.size() - kHeader) / kEntry)
    return std::nullopt;
  std::vector<SCached> files;
  for (std::size_t i = 0; i < count; ++i)
  {
    std::size_t const entry = start + kHeader + i * kEntry;
    if (text(word(entry + 4, 4)) == name)
      files.push_back({std::string(text(word(entry + 8, 4))), word(entry + 16, 8) != 0});
  }
  return files;
}

// Where the loader would find a library, and whether it could load what it finds there.
struct SFound
{
  EFile file = EFile::kAbsent;
  std::string path; // the file it fails on
};

SFound Judged(EFile file, std::string path)
{
  return {file, file == EFile::kFails ? std::move(path) : std::string()};
}

SFound FindLibrary(char const* name)
{
  if (std::strchr(name, '/') != nullptr)
  {
    EFile const file = JudgeFile(name);
    return Judged(file == EFile::kPassedOver ? EFile::kFails : file, name);
  }
  if (void* const loaded = ::dlopen(name, RTLD_LAZY | RTLD_NOLOAD))
  {
    ::dlclose(loaded);
    return {EFile::kMayLoad, {}};
  }
  std::optional<std::vector<std::string>> const folders = SearchedFolders();
  if (!folders)
    return {EFile::kMayLoad, {}};
  for (std::string const& folder : *folders)
  {
    if (InKindFolders(folder, name))
      return {EFile::kMayLoad, {}};
    std::string const path = folder + "/" + name;
    EFile const file = JudgeFile(path);
    if (file == EFile::kFails || file == EFile::kMayLoad)
      return Judged(file, path);
  }
  // The loader reads its cache before the system's folders, whose files the cache names too:
  // read after them, it can differ only where a file there fails and the cache names another.
  std::optional<std::vector<SCached>> const cached = CachedFiles(name);
  if (!cached)
    return {EFile::kMayLoad, {}};
  for (SCached const& entry : *cached)
  {
    EFile const file = JudgeFile(entry.path);
    if (file != EFile::kAbsent && entry.forSomeProcessors)
      return {EFile::kMayLoad, {}};
    if (file == EFile::kFails || file == EFile::kMayLoad)
      return Judged(file, entry.path);
  }
  return {EFile::kAbsent, {}};
}

// Why the renderer's libraries cannot be loaded, in the loader's words, found without loading
// them; "" when they may be.
std::string const& UnloadableReason();

// GLU draws through gl calls of its own (gluPerspective multiplies the matrix): OSMesa joins the
// global scope before GLU is loaded so that they bind to it, not to the vendor-neutral libOpenGL
// that GLU itself needs, which has no context and would draw nothing.
SRenderer Load()
{
  SRenderer renderer;
  if (!UnloadableReason().empty())
  {
    renderer.error = UnloadableReason();
    return renderer;
  }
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

// A library the loader cannot load, or cannot find, fails it before anything is mapped; its words
// are taken from that load.
std::string FailedLoad(char const* library)
{
  SFound const found = FindLibrary(library);
  if (found.file == EFile::kMayLoad)
    return {};
  void* const loaded = dlopen(found.file == EFile::kFails ? found.path.c_str() : library, RTLD_LAZY | RTLD_LOCAL);
  if (loaded == nullptr)
    return LoaderError();
  dlclose(loaded);
  return {};
}

std::string const& UnloadableReason()
{
  static std::string const& reason = *new std::string const([] {
    std::string const renderer = FailedLoad(g_rendererLibrary);
    return renderer.empty() ? FailedLoad(g_gluLibrary) : renderer;
  }());
  return reason;
}

std::atomic<bool> g_loaded{false};

SRenderer const& Renderer()
{
  static SRenderer const& renderer = *new SRenderer const([] {
    SRenderer loaded = Load();
    g_loaded.store(loaded.loaded, std::memory_order_release);
    return loaded;
  }());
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
  static SFaults& faults = *new SFaults;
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

bool GlRendererMayLoad()
{
  try
  {
    return IsGlRendererLoaded() || UnloadableReason().empty();
  }
  catch (std::bad_alloc const&)
  {
    return true; // the room for the renderer is not there either
  }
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
