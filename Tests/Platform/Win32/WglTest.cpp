// WGL of the stand-in: pixel formats, contexts current per thread, and SwapBuffers into the
// window's surface.

#include "WindowTestSupport.h"

#include "Platform/Win32/User32Paint.h"
#include "Platform/Win32/Wgl.h"
#include "Platform/Win32/WglRenderer.h"

#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <GL/gl.h>
#include <elf.h>
#include <malloc.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

using namespace WindowTest;
using namespace Win32StandIn;

namespace {

// Asks for double-buffered RGBA drawing into a window. nSize has to hold the structure's own size,
// since ChoosePixelFormat answers 0 for another one. The 32 depth bits are a wish, not a demand:
// the format that is chosen need only describe itself with 16 or more.
PIXELFORMATDESCRIPTOR RequestedFormat()
{
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof(format);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 32;
  return format;
}

// Compares the three lowest bytes one by one, each within the tolerance, and leaves the top byte
// out, so alpha has no say. For example 0x0001FE is near 0x0000FF, as the lowest bytes differ by 1
// and so do the next, while 0x000500 is not near 0.
bool Near(uint32_t pixel, uint32_t expected, int tolerance = 2)
{
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// Whether the process has the offscreen renderer mapped, seen from outside the stand-in.
bool MapsRenderer()
{
  // The kernel lists the path of each mapped file here and writes the list anew on each opening,
  // so two calls in one process can be compared. If the file cannot be opened the loop sees no
  // line and the answer is false.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libOSMesa") != std::string::npos)
      return true;
  return false;
}

// A death test's child runs the test program afresh, so that what it loads is its own doing.
class CFreshProcess
{
public:
  // The old style is read in the initializer list, before the body overwrites it. The object has
  // to exist before EXPECT_EXIT runs, as that is when the flag is looked at, and its end gives
  // later tests their style back.
  CFreshProcess() : m_style(GTEST_FLAG_GET(death_test_style)) { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  ~CFreshProcess() { GTEST_FLAG_SET(death_test_style, m_style); }
  // The destructor of a copy would put the old style back while the first object still counts on
  // the new one.
  CFreshProcess(CFreshProcess const&) = delete;
  CFreshProcess& operator=(CFreshProcess const&) = delete;

private:
  std::string m_style;
};

// Gives each test a visible 100 x 80 popup at the screen's origin with a 64 x 48 child at (10,
// 20), and draws through the child's DC. Images are captured from the popup, so the child's pixel
// (x, y) is looked up at (10 + x, 20 + y).
class WglTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_top = CreateTopLevel(m_class, WS_POPUP | WS_VISIBLE);
    SetWindowPos(m_top, nullptr, 0, 0, 100, 80, SWP_NOZORDER);
    m_child = CreateChild(m_class, m_top, 10, 20, 64, 48);
    m_dc = GetDC(m_child);
  }
  void TearDown() override
  {
    // The DC goes back while its window still exists; destroying the top window then takes the
    // child along.
    ReleaseDC(m_child, m_dc);
    DestroyWindow(m_top);
  }
  // Gives the child's window its format and then creates the context, in this order because
  // wglCreateContext answers null for a window without a format. A null context is passed on to
  // the caller, who has to check it.
  HGLRC MakeContext()
  {
    PIXELFORMATDESCRIPTOR const format = RequestedFormat();
    int const index = ChoosePixelFormat(m_dc, &format);
    EXPECT_TRUE(SetPixelFormat(m_dc, index, &format));
    return wglCreateContext(m_dc);
  }

  CTestClass m_class;
  HWND m_top = nullptr;
  HWND m_child = nullptr;
  HDC m_dc = nullptr;
};

TEST_F(WglTest, FormatsAreChosenSetOnceAndDescribed)
{
  PIXELFORMATDESCRIPTOR format = RequestedFormat();
  EXPECT_EQ(ChoosePixelFormat(m_dc, &format), 1);
  // Each of the two refused requests differs from the accepted one in a single field, so the
  // answer 0 can be put down to that field.
  PIXELFORMATDESCRIPTOR indexed = format;
  indexed.iPixelType = PFD_TYPE_COLORINDEX;
  EXPECT_EQ(ChoosePixelFormat(m_dc, &indexed), 0);
  PIXELFORMATDESCRIPTOR wrongSize = format;
  wrongSize.nSize = 20;
  EXPECT_EQ(ChoosePixelFormat(m_dc, &wrongSize), 0);

  EXPECT_EQ(wglCreateContext(m_dc), nullptr) << "no context before the window has a format";
  EXPECT_EQ(GetPixelFormat(m_dc), 0);
  // The refused index must not count as the window's one choice: format 1 can still be set
  // afterwards.
  EXPECT_FALSE(SetPixelFormat(m_dc, 2, &format));
  EXPECT_TRUE(SetPixelFormat(m_dc, 1, &format));
  EXPECT_TRUE(SetPixelFormat(m_dc, 1, &format)) << "the same format again is accepted";
  EXPECT_EQ(GetPixelFormat(m_dc), 1);

  PIXELFORMATDESCRIPTOR described{};
  // The return value is the highest format index, so 1 says that there is a single format.
  EXPECT_EQ(DescribePixelFormat(m_dc, 1, sizeof(described), &described), 1);
  EXPECT_EQ(described.dwFlags & (PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER),
            PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);
  EXPECT_EQ(described.cColorBits, 32);
  EXPECT_GE(described.cDepthBits, 16);
  // Formats are counted from 1, and 0 stands for none, as in the answers of ChoosePixelFormat and
  // GetPixelFormat above.
  EXPECT_EQ(DescribePixelFormat(m_dc, 0, sizeof(described), &described), 0);

  HDC const screen = GetDC(nullptr);
  EXPECT_FALSE(SetPixelFormat(screen, 1, &format)) << "a DC without a window takes no format";
  DeleteDC(screen);
}

TEST_F(WglTest, SwapBuffersShowsTheImageUprightInTheBackingStore)
{
  HGLRC const context = MakeContext();
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(wglMakeCurrent(m_dc, context));
  EXPECT_EQ(wglGetCurrentContext(), context);
  EXPECT_EQ(wglGetCurrentDC(), m_dc);
  EXPECT_NE(glGetString(GL_VERSION), nullptr);

  // Blue everywhere, then a red upper half in window coordinates.
  glViewport(0, 0, 64, 48);
  // The projection makes one unit one pixel, with y counted upwards from the bottom edge. The quad
  // from y = 24 to y = 48 is thus the upper half of the 48 rows.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 64, 0, 48, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 0, 0);
  glBegin(GL_QUADS);
  glVertex2f(0, 24);
  glVertex2f(64, 24);
  glVertex2f(64, 48);
  glVertex2f(0, 48);
  glEnd();
  // GL keeps an error until it is read, so this one check covers the drawing calls above.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_TRUE(SwapBuffers(m_dc));
  // Releasing the context comes before the capture below, so the picture has to be held by the
  // window and not by the context.
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_FALSE(SwapBuffers(m_dc)) << "nothing to show without a current context";

  CWindowImage const image = CaptureWindow(m_top);
  ASSERT_EQ(image.width, 100);
  // Window rows count downwards and GL rows upwards. Row 5 of the child lies near the top, about
  // GL row 42, and is red; row 40 is about GL row 7 and is blue. An image copied without turning
  // it over would swap the two colours.
  EXPECT_TRUE(Near(image.At(10 + 32, 20 + 5), 0xFF0000)) << std::hex << image.At(42, 25);
  EXPECT_TRUE(Near(image.At(10 + 32, 20 + 40), 0x0000FF)) << std::hex << image.At(42, 60);
  // This is the child's last pixel, (63, 47), which shows that the copy reaches the far corner.
  EXPECT_TRUE(Near(image.At(10 + 63, 20 + 47), 0x0000FF));
  EXPECT_FALSE(Near(image.At(5, 5), 0x0000FF)) << "nothing drawn outside the child";
  EXPECT_TRUE(wglDeleteContext(context));
}

TEST_F(WglTest, TheImageFollowsTheWindowSize)
{
  HGLRC const context = MakeContext();
  ASSERT_TRUE(wglMakeCurrent(m_dc, context));
  // The context is let go and made current again around the resize, so that the second
  // wglMakeCurrent meets the new window size.
  wglMakeCurrent(nullptr, nullptr);
  SetWindowPos(m_child, nullptr, 0, 0, 30, 20, SWP_NOZORDER | SWP_NOMOVE);
  ASSERT_TRUE(wglMakeCurrent(m_dc, context));
  glViewport(0, 0, 30, 20);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_TRUE(SwapBuffers(m_dc));
  // The context is deleted while still current on this very thread, which is allowed; from another
  // thread it is refused, as the next test shows.
  wglDeleteContext(context);
  EXPECT_EQ(wglGetCurrentContext(), nullptr) << "deleting the current context releases it";

  CWindowImage const image = CaptureWindow(m_top);
  // In a child 30 pixels wide the last column is 29. Column 31 lay inside the old width of 64, so
  // green there would mean that the image had kept its former size.
  EXPECT_TRUE(Near(image.At(10 + 29, 20 + 19), 0x00FF00));
  EXPECT_FALSE(Near(image.At(10 + 31, 20 + 19), 0x00FF00));
}

TEST_F(WglTest, AContextIsCurrentOnOneThreadAtATime)
{
  HGLRC const context = MakeContext();
  ASSERT_TRUE(wglMakeCurrent(m_dc, context));
  // Both start as TRUE, so the FALSE expected below can come only from the calls on the other
  // thread.
  BOOL madeCurrent = TRUE;
  BOOL deleted = TRUE;
  std::thread other([&] {
    madeCurrent = wglMakeCurrent(m_dc, context);
    deleted = wglDeleteContext(context);
  });
  // Joining before the results are read makes the thread's writes visible here and keeps the two
  // threads from using the context at once.
  other.join();
  EXPECT_FALSE(madeCurrent);
  EXPECT_FALSE(deleted);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  // Once this thread has let go, another may take the context. It must release it again before it
  // ends, or the deletion below would find it current elsewhere.
  std::thread after([&] {
    madeCurrent = wglMakeCurrent(m_dc, context);
    wglMakeCurrent(nullptr, nullptr);
  });
  after.join();
  EXPECT_TRUE(madeCurrent);
  EXPECT_TRUE(wglDeleteContext(context));
  // The handle is dead after the first deletion, so a second deletion and a further use are both
  // refused.
  EXPECT_FALSE(wglDeleteContext(context));
  EXPECT_FALSE(wglMakeCurrent(m_dc, context));
}

// The renderer is loaded by the first context, not by windows nor pixel formats; once loaded it
// draws in the context.
TEST_F(WglTest, TheRendererIsMappedWithTheFirstContext)
{
  CFreshProcess const fresh;
  // Each stage is noted as it is passed, because a later call may load the library and hide when
  // it came. The exit code names the first stage that went wrong. std::_Exit ends the child at
  // once, without TearDown or destructors.
  EXPECT_EXIT(
      {
        bool const before = MapsRenderer() || IsGlRendererLoaded();
        PIXELFORMATDESCRIPTOR const format = RequestedFormat();
        SetPixelFormat(m_dc, ChoosePixelFormat(m_dc, &format), &format);
        bool const withFormat = MapsRenderer();
        HGLRC const context = wglCreateContext(m_dc);
        bool const drawing = context != nullptr && wglMakeCurrent(m_dc, context) && glGetString(GL_VERSION) != nullptr;
        std::_Exit(before ? 1 : withFormat ? 2 : !drawing ? 3 : !MapsRenderer() ? 4 : 0);
      },
      ::testing::ExitedWithCode(0), "")
      << "1: mapped at start, 2: by the pixel format, 3: the context does not draw, 4: drawing unmapped";
}

// Without its library no context is made, and gl calls do nothing, as without a current context.
// Why is kept in the loader's words, and told once.
TEST_F(WglTest, WithoutTheRendererNoContextIsMade)
{
  CFreshProcess const fresh;
  // The absent names are set before the first context, since creating that is what loads the
  // libraries. A second creation fails too but must leave no new fault, which is what "told once"
  // means here. The reason is printed in brackets so that the pattern can tie its beginning to the
  // opening bracket.
  EXPECT_EXIT(
      {
        UseGlRendererLibraries("libwavelorn-absent-renderer.so", "libwavelorn-absent-glu.so");
        PIXELFORMATDESCRIPTOR const format = RequestedFormat();
        BOOL const formatSet = SetPixelFormat(m_dc, ChoosePixelFormat(m_dc, &format), &format);
        HGLRC const context = wglCreateContext(m_dc);
        glClear(GL_COLOR_BUFFER_BIT);
        bool const quiet = glGetString(GL_VERSION) == nullptr && glGetError() == GL_NO_ERROR;
        std::string reason;
        EGlFault const fault = TakeGlFault(reason);
        std::fprintf(stderr, "[%s]\n", reason.c_str());
        bool const again = wglCreateContext(m_dc) != nullptr || TakeGlFault(reason) != EGlFault::kNone;
        std::_Exit(!formatSet                       ? 1
                   : context != nullptr             ? 2
                   : !quiet                         ? 3
                   : IsGlRendererLoaded()           ? 4
                   : fault != EGlFault::kNoRenderer ? 5
                   : again                          ? 6
                                                    : 0);
      },
      ::testing::ExitedWithCode(0),
      "\\[cannot load the OpenGL renderer: libwavelorn-absent-renderer.so: cannot open shared object file")
      << "1: no pixel format, 2: a context, 3: gl answered, 4: counted as loaded, 5: not told as no renderer, "
         "6: told twice";
}

// The process's own size now, from the kernel's account (kB).
long VirtualKilobytes(char const* field)
{
  // Finds the line that begins with the field's name, colon included, and reads the number after
  // it: for "VmSize:   12345 kB" strtol skips the blanks, stops at the unit and gives 12345.
  // Without such a line the answer is -1, which the tests that set a limit check for.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  return -1;
}

// Draws one depth-tested triangle into the current context, so that both the colour and the depth
// buffer are really used. glFinish waits until the drawing is done, so a caller that measures
// memory next sees what the frame took.
void DrawAFrame()
{
  glEnable(GL_DEPTH_TEST);
  glClearColor(0, 0, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_TRIANGLES);
  glColor3f(1, 0, 0);
  glVertex3f(-1, -1, 0);
  glVertex3f(1, -1, 0);
  glVertex3f(0, 1, 0);
  glEnd();
  glFinish();
}

// Short of the room a first context may take, none is made, the renderer is not even loaded,
// and the reason is memory.
TEST_F(WglTest, WithoutRoomNoContextIsMadeNorTheRendererLoaded)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limit leaves";
  CFreshProcess const fresh;
  // RLIMIT_AS bounds the whole address space, not its growth, so the present size, turned from kB
  // into bytes, has to be added to the allowance. Half of the first context's room is then enough
  // for the test itself but not for the renderer.
  EXPECT_EXIT(
      {
        // More than the process needs to go on, less than the renderer may take.
        long const size = VirtualKilobytes("VmSize:");
        rlimit bound{};
        bound.rlim_cur = rlim_t(size) * 1024 + GlContextRoom(true) / 2;
        bound.rlim_max = RLIM_INFINITY;
        if (size < 0 || ::setrlimit(RLIMIT_AS, &bound) != 0)
          std::_Exit(1);
        HGLRC const context = MakeContext();
        std::string reason;
        EGlFault const fault = TakeGlFault(reason);
        std::_Exit(context != nullptr                      ? 2
                   : fault != EGlFault::kNoMemory          ? 3
                   : IsGlRendererLoaded() || MapsRenderer() ? 4
                                                            : 0);
      },
      ::testing::ExitedWithCode(0), "")
      << "1: no limit set, 2: a context, 3: not told as memory, 4: the renderer loaded";
}

// The allocator's arenas: on a busy machine a renderer thread that meets another on an arena's lock
// is given one of its own, 64 MB of address space that is the allocator's, not the context's.
long MallocArenas()
{
  // malloc_info describes the allocator's state as XML with one heap element per arena, and the
  // memory stream collects it in a buffer that grows as needed.
  char* text = nullptr;
  std::size_t size = 0;
  FILE* const stream = ::open_memstream(&text, &size);
  if (stream == nullptr)
    return 0;
  ::malloc_info(0, stream);
  // Closing the stream is what completes the text and its pointer, so it comes before the search.
  // The buffer then belongs to the caller and is freed below.
  std::fclose(stream);
  long arenas = 0;
  // Stepping one character past each match lets strstr find the next one instead of the same one
  // again.
  for (char const* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
    ++arenas;
  std::free(text);
  return arenas;
}

// 64 << 20 is 67108864 bytes, taken off the further context's growth once for each arena that
// appeared meanwhile.
constexpr long kArenaBytes = 64L << 20;

// The room asked for holds what the renderer takes for a context and its first frame: the first
// with the renderer's libraries and its threads, then a further one.
TEST_F(WglTest, TheRoomOfAContextHoldsWhatTheRendererTakes)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' allocators are not the one the room is measured for";
  CFreshProcess const fresh;
  // The first context is measured by the peak, which also counts what was mapped only for a while.
  // The peak never falls, so the further one is measured by the growth of the current size, less
  // new arenas: 102400 kB more with one new arena counts as 100 - 64 = 36 MB. Both are read after
  // a frame, so that what drawing allocates is included.
  EXPECT_EXIT(
      {
        long const before = VirtualKilobytes("VmSize:");
        HGLRC const first = MakeContext();
        if (first == nullptr || !wglMakeCurrent(m_dc, first))
          std::_Exit(1);
        DrawAFrame();
        long const firstTaken = (VirtualKilobytes("VmPeak:") - before) * 1024;
        long const between = VirtualKilobytes("VmSize:");
        long const arenasBetween = MallocArenas();
        HGLRC const second = wglCreateContext(m_dc);
        if (second == nullptr || !wglMakeCurrent(m_dc, second))
          std::_Exit(1);
        DrawAFrame();
        long const secondTaken =
            (VirtualKilobytes("VmSize:") - between) * 1024 - (MallocArenas() - arenasBetween) * kArenaBytes;
        std::fprintf(stderr, "first %ld MB of %zu, further %ld MB of %zu\n", firstTaken >> 20,
                     GlContextRoom(true) >> 20, secondTaken >> 20, GlContextRoom(false) >> 20);
        std::_Exit(std::size_t(firstTaken) > GlContextRoom(true)     ? 2
                   : std::size_t(secondTaken) > GlContextRoom(false) ? 3
                                                                     : 0);
      },
      ::testing::ExitedWithCode(0), "")
      << "1: no context, 2: the first took more than its room, 3: a further one did";
}

// A file in place of one of the renderer's libraries that the loader cannot load, made from this
// program's own ELF header.
struct SUnloadable
{
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores.
  char const* name;
  bool glu;                                // in place of GLU, beside the renderer as installed
  std::string (*content)(std::string elf); // none: no file of the name anywhere
  // Placed unescaped in a regular expression, where a dot matches any character.
  char const* reason;                      // the loader's words
};

// GoogleTest finds this function by the argument's type and uses it to show the parameter; without
// it the raw bytes of the structure would be printed.
void PrintTo(SUnloadable const& unloadable, std::ostream* out)
{
  *out << unloadable.name;
}

// Turns the byte order mark into the opposite of the program's own and leaves the rest of the
// header valid, so that the loader has just this to object to.
std::string WithByteOrder(std::string elf)
{
  elf[EI_DATA] = elf[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
  return elf;
}

std::string Relocatable(std::string elf)
{
  // The type has exactly the 16 bits of the header field, as memcpy writes as many bytes as the
  // variable has.
  std::uint16_t const type = ET_REL;
  std::memcpy(&elf[offsetof(Elf64_Ehdr, e_type)], &type, sizeof type);
  return elf;
}

// The reasons begin at the file name because the folder before it changes from run to run. The
// script is 10 + 64 + 1 = 75 bytes long, more than an ELF header, so it is refused for its first
// bytes and not for its length. The cut header has 40 of its 64 bytes and fails on the length.
SUnloadable const kUnloadable[] = {
    {"Missing", false, nullptr, "libwavelorn-absent-renderer.so: cannot open shared object file"},
    {"Empty", false, [](std::string) { return std::string(); }, "/libOSMesa.so.8: file too short"},
    {"Script", false, [](std::string elf) { return "#!/bin/sh\n" + std::string(elf.size(), '#') + "\n"; },
     "/libOSMesa.so.8: invalid ELF header"},
    {"HeaderCutShort", false, [](std::string elf) { return elf.substr(0, 40); }, "/libOSMesa.so.8: file too short"},
    {"OtherByteOrder", false, WithByteOrder, "/libOSMesa.so.8: ELF file data encoding not"},
    {"Relocatable", false, Relocatable, "/libOSMesa.so.8: only ET_DYN and ET_EXEC can be loaded"},
    {"EmptyGlu", true, [](std::string) { return std::string(); }, "/libGLU.so.1: file too short"},
};

class WglUnloadableTest : public WglTest, public ::testing::WithParamInterface<SUnloadable>
{
};

// A renderer that cannot be loaded is told so in the loader's words however little room is left:
// its load fails on the file before anything is mapped, so none is asked for, and nothing of the
// renderer is loaded.
TEST_P(WglUnloadableTest, IsToldWithoutRoomForTheRenderer)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limit leaves";
  SUnloadable const unloadable = GetParam();
  CFreshProcess const fresh;
  EXPECT_EXIT(
      {
        int const code = [&] {
          // std::_Exit runs no destructors. The work is therefore done in an inner lambda, whose
          // return destroys the folder object before the child ends.
          ZentuTest::CTempFolder folder("wavelorn-wgl-");
          std::string const file = (folder.Path() / (unloadable.glu ? "libGLU.so.1" : "libOSMesa.so.8")).string();
          if (unloadable.content != nullptr)
          {
            // Only the header of the running program is read, which is certain to suit this
            // platform until the row's function spoils it.
            std::ifstream program("/proc/self/exe", std::ios::binary);
            std::string elf(sizeof(Elf64_Ehdr), '\0');
            program.read(&elf[0], std::streamsize(elf.size()));
            ZentuTest::WriteFile(file, unloadable.content(elf));
          }
          // A bare name is searched for by the loader, while a name with a slash is opened as it
          // stands. In the GLU row the renderer keeps its installed name, so that the file beside
          // it is the one at fault.
          std::string const renderer = unloadable.content == nullptr ? "libwavelorn-absent-renderer.so"
                                       : unloadable.glu              ? "libOSMesa.so.8"
                                                                     : file;
          UseGlRendererLibraries(renderer.c_str(), unloadable.glu ? file.c_str() : "libGLU.so.1");
          // Room for what the test does, far from what the renderer takes.
          long const size = VirtualKilobytes("VmSize:");
          rlimit bound{};
          // The size in kB becomes bytes, and 64 MB are added: 200000 kB gives 204800000 +
          // 67108864 = 271908864 bytes.
          bound.rlim_cur = rlim_t(size) * 1024 + (rlim_t(64) << 20);
          bound.rlim_max = RLIM_INFINITY;
          if (size < 0 || ::setrlimit(RLIMIT_AS, &bound) != 0)
            return 1;
          HGLRC const context = MakeContext();
          std::string reason;
          EGlFault const fault = TakeGlFault(reason);
          std::fprintf(stderr, "[%s]\n", reason.c_str());
          return context != nullptr                       ? 2
                 : fault != EGlFault::kNoRenderer         ? 3
                 : IsGlRendererLoaded() || MapsRenderer() ? 4
                                                          : 0;
        }();
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), std::string("\\[cannot load the OpenGL renderer: [^]]*") + unloadable.reason)
      << "1: no limit set, 2: a context, 3: not told as no renderer, 4: the renderer loaded";
}

// Names each case after its row, as in
// Files/WglUnloadableTest.IsToldWithoutRoomForTheRenderer/Empty.
INSTANTIATE_TEST_SUITE_P(Files, WglUnloadableTest, ::testing::ValuesIn(kUnloadable),
                         [](::testing::TestParamInfo<SUnloadable> const& info) { return info.param.name; });

// Has the signature of wglChoosePixelFormatARB, but the test compares just its address and does
// not call it.
BOOL AnswerOneFormat(HDC, int const*, float const*, UINT, int* formats, UINT* count)
{
  formats[0] = 1;
  *count = 1;
  return TRUE;
}

TEST(WglExtensionTest, ExtensionsAreAbsentUntilInstalled)
{
  EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"), nullptr);
  // The entry outlives this test unless it is removed, so installing null at the end both checks
  // the removal and leaves the name absent for others.
  SetWglExtension("wglChoosePixelFormatARB", reinterpret_cast<PROC>(&AnswerOneFormat));
  EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"), reinterpret_cast<PROC>(&AnswerOneFormat));
  SetWglExtension("wglChoosePixelFormatARB", nullptr);
  EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"), nullptr);
  EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);
}

} // namespace
