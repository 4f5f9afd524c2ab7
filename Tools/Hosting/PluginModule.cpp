#include "PluginModule.h"

#include "InputText.h"

#include "Platform/RTAS/PlugInEntry.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <sstream>
#include <vector>

namespace WavelornHost {

namespace {

// Closes a descriptor at the end of its scope.
struct SCloser
{
  int fd;
  ~SCloser() { ::close(fd); }
};

// Names in decreasing lengths, joined by "\n", shown on one line.
std::string OneLine(const std::string& names)
{
  std::string line = names;
  for (std::string::size_type at = line.find('\n'); at != std::string::npos; at = line.find('\n', at))
    line.replace(at, 1, " | ");
  return line;
}

// Reads size bytes at offset; false when the file holds fewer.
bool ReadAt(int fd, std::uint64_t offset, void* data, std::size_t size)
{
  auto* bytes = static_cast<char*>(data);
  while (size > 0)
  {
    const ssize_t count = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return false;
    bytes += count;
    offset += static_cast<std::uint64_t>(count);
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

// Whether the file of size bytes holds count entries of entrySize from offset on.
bool Holds(std::uint64_t size, std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize)
{
  if (offset > size)
    return false;
  return entrySize == 0 || count <= (size - offset) / entrySize;
}

// What an ELF file runs on: its machine, word size and byte order.
struct SElfTarget
{
  unsigned machine;
  unsigned char wordSize;  // ELFCLASS32 or ELFCLASS64
  unsigned char byteOrder; // ELFDATA2LSB or ELFDATA2MSB
  bool operator==(const SElfTarget& other) const
  {
    return machine == other.machine && wordSize == other.wordSize && byteOrder == other.byteOrder;
  }
};

// The name the toolchains give the target.
std::string MachineName(const SElfTarget& target)
{
  const bool wide = target.wordSize == ELFCLASS64;
  const bool little = target.byteOrder == ELFDATA2LSB;
  switch (target.machine)
  {
  case EM_X86_64:
    return wide ? "x86-64" : "x32";
  case EM_386:
    return "i386";
  case EM_AARCH64:
    return little ? "aarch64" : "aarch64_be";
  case EM_ARM:
    return little ? "arm" : "armeb";
  case EM_RISCV:
    return wide ? "riscv64" : "riscv32";
  case EM_PPC64:
    return little ? "ppc64le" : "ppc64";
  case EM_PPC:
    return "ppc";
  case EM_S390:
    return wide ? "s390x" : "s390";
  case EM_MIPS:
    return std::string(wide ? "mips64" : "mips") + (little ? "el" : "");
  case EM_LOONGARCH:
    return wide ? "loongarch64" : "loongarch32";
  case EM_SPARC:
    return "sparc";
  case EM_SPARCV9:
    return "sparc64";
  case EM_IA_64:
    return "ia64";
  case EM_ALPHA:
    return "alpha";
  case EM_68K:
    return "m68k";
  case EM_PARISC:
    return "hppa";
  default:
    return "machine " + std::to_string(target.machine);
  }
}

// The target's name, with its word size and byte order when the other's name is the same.
std::string TargetName(const SElfTarget& target, const SElfTarget& other)
{
  const std::string name = MachineName(target);
  if (name != MachineName(other))
    return name;
  return name + " (" + (target.wordSize == ELFCLASS64 ? "64" : "32") + "-bit, " +
         (target.byteOrder == ELFDATA2LSB ? "little" : "big") + "-endian)";
}

// The target an ELF file's identification and machine (its first 20 bytes) name.
SElfTarget TargetOf(const unsigned char* start)
{
  const unsigned char byteOrder = start[EI_DATA];
  // e_machine, in the file's byte order, follows the identification and e_type in both sizes.
  const unsigned char* machine = start + EI_NIDENT + 2;
  const unsigned low = byteOrder == ELFDATA2LSB ? machine[0] : machine[1];
  const unsigned high = byteOrder == ELFDATA2LSB ? machine[1] : machine[0];
  return {high << 8 | low, start[EI_CLASS], byteOrder};
}

// This program's own target, read from its file; machine EM_NONE when that cannot be read, and
// modules are then left to the loader.
const SElfTarget& HostTarget()
{
  static const SElfTarget target = [] {
    unsigned char start[EI_NIDENT + 4] = {};
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    const bool read = fd >= 0 && ReadAt(fd, 0, start, sizeof start) && std::memcmp(start, ELFMAG, SELFMAG) == 0;
    if (fd >= 0)
      ::close(fd);
    return read ? TargetOf(start) : SElfTarget{EM_NONE, ELFCLASSNONE, ELFDATANONE};
  }();
  return target;
}

// "" when the ELF identification and machine (its first 20 bytes) are this program's, or name
// what they are not.
std::string CheckTarget(const unsigned char* start)
{
  const SElfTarget target = TargetOf(start);
  const SElfTarget& host = HostTarget();
  if (host.machine == EM_NONE || (target.wordSize != ELFCLASS32 && target.wordSize != ELFCLASS64) ||
      (target.byteOrder != ELFDATA2LSB && target.byteOrder != ELFDATA2MSB) || target == host)
    return {};
  return "built for " + TargetName(target, host) + ", not " + TargetName(host, target);
}

// More address space than a 64-bit process has (47 bits on the usual 4-level page tables).
constexpr std::uint64_t kMostAddressSpace = std::uint64_t(1) << 47;

// The address space the loader reserves for the loadable segments: from the first segment's page
// to the end of the last's memory, with the room it takes to align them beyond a page.
std::uint64_t MappedSpan(const std::vector<Elf64_Phdr>& segments)
{
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  std::uint64_t start = UINT64_MAX;
  std::uint64_t end = 0;
  std::uint64_t align = page;
  for (const Elf64_Phdr& segment : segments)
  {
    if (segment.p_type != PT_LOAD)
      continue;
    start = std::min(start, segment.p_vaddr / page * page);
    // Saturated: a size past the end of the address space is a damaged file's.
    end =
        std::max(end, segment.p_memsz > UINT64_MAX - segment.p_vaddr ? UINT64_MAX : segment.p_vaddr + segment.p_memsz);
    if (segment.p_align > align && segment.p_align <= kMostAddressSpace)
      align = segment.p_align;
  }
  if (end <= start)
    return 0;
  const std::uint64_t length = end - start;
  return length > kMostAddressSpace ? UINT64_MAX : (length + page - 1) / page * page + (align - page);
}

// The loader maps a module's segments and faults (SIGBUS) on the pages the file does not hold:
// a file cut short is refused before it is loaded. The loader says no more than "No such file"
// of a module built for another machine: that is named first. What is no 64-bit ELF file is left
// to the loader, which reads, not maps, the headers it refuses. "" when the file may be loaded,
// else the message.
std::string CheckModuleFile(const std::string& path)
{
  const std::string cannotLoad = "cannot load module " + Quote(path) + ": ";
  // Without waiting: a FIFO opened for reading would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return cannotLoad + std::strerror(errno);
  const SCloser closer{fd};
  struct stat status
  {
  };
  if (::fstat(fd, &status) != 0)
    return cannotLoad + std::strerror(errno);
  if (!S_ISREG(status.st_mode))
    return cannotLoad + (S_ISDIR(status.st_mode) ? "a folder, not a module file" : "not a regular file");
  const auto size = static_cast<std::uint64_t>(status.st_size);
  unsigned char start[EI_NIDENT + 4] = {};
  if (ReadAt(fd, 0, start, sizeof start) && std::memcmp(start, ELFMAG, SELFMAG) == 0)
  {
    const std::string foreign = CheckTarget(start);
    if (!foreign.empty())
      return Quote(path) + " is " + foreign;
  }
  Elf64_Ehdr header{};
  if (!ReadAt(fd, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64)
    return {};
  const std::string cutShort =
      cannotLoad + "the file is cut short (" + std::to_string(size) + " bytes; its headers name ";
  if (header.e_phentsize != sizeof(Elf64_Phdr))
    return {};
  if (!Holds(size, header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr)))
    return cutShort + "program headers beyond its end)";
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!ReadAt(fd, header.e_phoff, segments.data(), segments.size() * sizeof(Elf64_Phdr)))
    return cutShort + "program headers beyond its end)";
  for (const Elf64_Phdr& segment : segments)
    if (!Holds(size, segment.p_offset, segment.p_filesz, 1))
      return cutShort + "a segment up to byte " + std::to_string(segment.p_offset + segment.p_filesz) + ")";
  if (header.e_shoff != 0 && !Holds(size, header.e_shoff, header.e_shnum, header.e_shentsize))
    return cutShort + "section headers beyond its end)";
  // The loader would be refused such a mapping as if memory were short: it is the file.
  if (MappedSpan(segments) > kMostAddressSpace)
    return cannotLoad + "the file is damaged (its segments span more address space than a process has)";
  return {};
}

// Reads the ELF file's program headers; false when it is no 64-bit ELF file or cut short.
bool ReadSegments(int fd, std::vector<Elf64_Phdr>& segments)
{
  Elf64_Ehdr header{};
  if (!ReadAt(fd, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr))
    return false;
  segments.resize(header.e_phnum);
  return ReadAt(fd, header.e_phoff, segments.data(), segments.size() * sizeof(Elf64_Phdr));
}

// The file offset of an address of the loaded file, or 0 when no segment holds it.
std::uint64_t FileOffset(const std::vector<Elf64_Phdr>& segments, std::uint64_t address)
{
  for (const Elf64_Phdr& segment : segments)
    if (segment.p_type == PT_LOAD && address >= segment.p_vaddr && address - segment.p_vaddr < segment.p_filesz)
      return segment.p_offset + (address - segment.p_vaddr);
  return 0;
}

// What an ELF object takes when the loader maps it, and the names it needs.
struct SElfObject
{
  std::uint64_t span = 0;
  std::vector<std::string> needed;
  std::vector<std::string> folders; // its own search path, $ORIGIN resolved
};

// Splits a search path at ':' and resolves $ORIGIN to origin.
void AddFolders(const std::string& list, const std::string& origin, std::vector<std::string>& folders)
{
  std::string::size_type start = 0;
  for (;;)
  {
    const std::string::size_type end = std::min(list.find(':', start), list.size());
    std::string folder = list.substr(start, end - start);
    for (const char* name : {"${ORIGIN}", "$ORIGIN"})
      for (std::string::size_type at = folder.find(name); at != std::string::npos; at = folder.find(name))
        folder.replace(at, std::strlen(name), origin);
    if (!folder.empty())
      folders.push_back(folder);
    if (end == list.size())
      return;
    start = end + 1;
  }
}

// Reads what the loader would map of the file; false for what is no 64-bit ELF file it can read.
bool ReadElfObject(const std::string& path, SElfObject& object)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  const SCloser closer{fd};
  std::vector<Elf64_Phdr> segments;
  if (!ReadSegments(fd, segments))
    return false;
  object.span = MappedSpan(segments);
  const auto dynamic = std::find_if(segments.begin(), segments.end(),
                                    [](const Elf64_Phdr& segment) { return segment.p_type == PT_DYNAMIC; });
  // Sizes a sound library never has are a damaged file's: what it needs is not read then.
  constexpr std::uint64_t kMostTableBytes = 16 << 20;
  if (dynamic == segments.end() || dynamic->p_filesz > kMostTableBytes)
    return true;
  std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
  if (!ReadAt(fd, dynamic->p_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn)))
    return false;
  std::uint64_t table = 0;
  std::uint64_t tableSize = 0;
  for (const Elf64_Dyn& entry : entries)
  {
    if (entry.d_tag == DT_STRTAB)
      table = FileOffset(segments, entry.d_un.d_ptr);
    else if (entry.d_tag == DT_STRSZ)
      tableSize = entry.d_un.d_val;
  }
  if (tableSize > kMostTableBytes)
    return true;
  std::string names(tableSize, '\0');
  if (table == 0 || !ReadAt(fd, table, names.data(), names.size()))
    return true;
  const auto name = [&names](std::uint64_t at) { return at < names.size() ? std::string(names.c_str() + at) : ""; };
  const std::string origin = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
  std::string runPath;
  std::string oldPath;
  for (const Elf64_Dyn& entry : entries)
  {
    if (entry.d_tag == DT_NEEDED)
      object.needed.push_back(name(entry.d_un.d_val));
    else if (entry.d_tag == DT_RUNPATH)
      runPath = name(entry.d_un.d_val);
    else if (entry.d_tag == DT_RPATH)
      oldPath = name(entry.d_un.d_val);
  }
  AddFolders(runPath.empty() ? oldPath : runPath, origin, object.folders);
  return true;
}

// Whether the process has the object of that name (a path or a library's name) loaded already.
bool IsLoaded(const std::string& name)
{
  void* const handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr)
  {
    dlerror();
    return false;
  }
  dlclose(handle);
  return true;
}

// Where the loader looks for a library beside the object's own search path: LD_LIBRARY_PATH,
// the folders its cache would give (those of the libraries loaded already) and its defaults.
std::vector<std::string> LoaderFolders()
{
  std::vector<std::string> folders;
  if (const char* libraryPath = std::getenv("LD_LIBRARY_PATH"))
    AddFolders(libraryPath, ".", folders);
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (path.rfind('/') != std::string::npos && path.rfind('/') > 0)
          static_cast<std::vector<std::string>*>(data)->push_back(path.substr(0, path.rfind('/')));
        return 0;
      },
      &folders);
  for (const char* folder : {"/lib64", "/usr/lib64", "/lib", "/usr/lib"})
    folders.emplace_back(folder);
  return folders;
}

// The address space that loading the module maps afresh: its own and that of each library it
// needs that is not loaded yet, as far as the loader's search finds them.
std::uint64_t LoadSpan(const std::string& path)
{
  const std::vector<std::string> loaderFolders = LoaderFolders();
  std::set<std::string> seen;
  std::vector<std::string> files{path};
  std::uint64_t span = 0;
  while (!files.empty())
  {
    const std::string file = files.back();
    files.pop_back();
    SElfObject object;
    if (!ReadElfObject(file, object))
      continue;
    span = object.span > UINT64_MAX - span ? UINT64_MAX : span + object.span;
    for (const std::string& name : object.needed)
    {
      if (!seen.insert(name).second || IsLoaded(name))
        continue;
      if (name.find('/') != std::string::npos)
      {
        files.push_back(name);
        continue;
      }
      const std::vector<std::string>* const lists[] = {&object.folders, &loaderFolders};
      for (const std::vector<std::string>* list : lists)
      {
        const auto found = std::find_if(list->begin(), list->end(), [&name](const std::string& folder) {
          struct stat status
          {
          };
          return ::stat((folder + "/" + name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
        });
        if (found == list->end())
          continue;
        files.push_back(*found + "/" + name);
        break;
      }
    }
  }
  return span;
}

// The loader maps its cache of library paths while it looks the libraries up: room it took too.
std::uint64_t LoaderCacheSpan()
{
  struct stat status
  {
  };
  if (::stat("/etc/ld.so.cache", &status) != 0 || !S_ISREG(status.st_mode))
    return 0;
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return (static_cast<std::uint64_t>(status.st_size) + page - 1) / page * page;
}

// Whether the address space has no room left for that many bytes.
bool LacksRoom(std::uint64_t bytes)
{
  if (bytes == 0)
    return false;
  void* const room = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED)
    return errno == ENOMEM;
  ::munmap(room, bytes);
  return false;
}

// Whether the loader failed for want of memory. Its own allocations say so; a mapping it was
// refused names no reason (the loader keeps errno to itself), and was refused for memory when
// the address space has no room left for all that the load maps: a file system that forbids
// running code from it, say, leaves that room.
bool RefusedMemory(const std::string& path, const std::string& reason)
{
  if (reason.find(std::strerror(ENOMEM)) != std::string::npos || reason.find("out of memory") != std::string::npos)
    return true;
  if (reason.find("failed to map segment") == std::string::npos &&
      reason.find("cannot map zero-fill pages") == std::string::npos)
    return false;
  try
  {
    // More than any process has is a damaged library's, not memory that ran short.
    const std::uint64_t span = LoadSpan(path);
    return span <= kMostAddressSpace && LacksRoom(span + LoaderCacheSpan());
  }
  catch (const std::bad_alloc&)
  {
    return true;
  }
}

} // namespace

std::string FromProgramFolder(const std::string& path)
{
  if (path.empty() || path[0] == '/')
    return path;
  // The kernel's name of the program: absolute and with its links resolved, however it was started.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute())
    return path;
  return (program.parent_path() / path).lexically_normal().string();
}

std::string FourCharCode(OSType code)
{
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const int c = static_cast<int>((code >> shift) & 0xFF);
    text += std::isprint(c) ? static_cast<char>(c) : '?';
  }
  return text;
}

CPluginModule::~CPluginModule()
{
  if (m_close != nullptr)
    m_close();
  if (m_handle != nullptr)
    dlclose(m_handle);
}

bool CPluginModule::Fail(const std::string& message)
{
  m_error = message;
  return false;
}

bool CPluginModule::Load(const std::string& path)
{
  // The module stays mapped after dlclose, as in a host that keeps its plug-ins loaded: the
  // plug-in's process-wide state (model thread, caches) lives until the process ends.
  const std::string unfit = CheckModuleFile(path);
  if (!unfit.empty())
    return Fail(unfit);
  // A name without a folder is the file here, as checked, not one the loader searches for.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (m_handle == nullptr)
  {
    const char* said = dlerror();
    const std::string reason = said != nullptr ? said : "unknown reason";
    return Fail("cannot load module " + Quote(path) + ": " +
                (RefusedMemory(file, reason) ? "not enough memory (" + reason + ")" : reason));
  }
  auto lookup = reinterpret_cast<PIRoutine (*)(int)>(dlsym(m_handle, "_PI_GetRoutineDescriptor"));
  if (lookup == nullptr || dlsym(m_handle, "NewPlugIn") == nullptr)
    return Fail(Quote(path) + " is not a plug-in module (no entry points)");

  auto open = reinterpret_cast<int (*)(const char*)>(lookup(kPIRoutine_OpenPlugIn));
  auto group = reinterpret_cast<CProcessGroupInterface* (*)()>(lookup(kPIRoutine_GetProcessGroup));
  m_close = reinterpret_cast<void (*)()>(lookup(kPIRoutine_ClosePlugIn));
  if (open == nullptr || group == nullptr || m_close == nullptr)
    return Fail(Quote(path) + " lacks the plug-in's open, close or group routine");

  const int result = open(path.c_str());
  if (result != kPI_NoError)
    return Fail("the plug-in refused to open (" + ResultText(result) + ")");
  CProcessGroupInterface* loaded = group();
  m_group = loaded != nullptr ? loaded->GetEffectGroup() : nullptr;
  if (m_group == nullptr)
    return Fail("the plug-in made no effect group");
  const int types = m_group->PrepareEffectTypes();
  if (types != kPI_NoError)
    return Fail("the plug-in offers no effect type (" + ResultText(types) + ")");
  return true;
}

int CPluginModule::GetTypeCount() const
{
  return m_group != nullptr ? m_group->GetEffectTypeCount() : 0;
}

const CEffectType* CPluginModule::GetType(int index) const
{
  return m_group != nullptr ? m_group->GetEffectType(index) : nullptr;
}

int CPluginModule::FindType(int inputs, int outputs) const
{
  for (int i = 0; i < GetTypeCount(); ++i)
  {
    const CEffectType* type = GetType(i);
    if (type->GetInputChannelCount() == inputs && type->GetOutputChannelCount() == outputs)
      return i;
  }
  return -1;
}

std::string CPluginModule::Describe() const
{
  std::ostringstream out;
  out << "Plug-in:       " << OneLine(m_group->GetPlugInNames()) << "\n"
      << "Manufacturer:  " << OneLine(m_group->GetManufacturerNames()) << " ("
      << FourCharCode(m_group->GetManufacturerID()) << ")\n"
      << "Plug-in id:    " << FourCharCode(m_group->GetPlugInID()) << "\n"
      << "Effect types:\n";
  for (int i = 0; i < GetTypeCount(); ++i)
  {
    const CEffectType* type = GetType(i);
    out << "  " << i << ": " << type->GetInputChannelCount() << " in, " << type->GetOutputChannelCount() << " out\n";
  }
  return out.str();
}

std::string ResultText(int result)
{
  return "result " + std::to_string(result) +
         (result == kPI_UnknownError ? ", a failure it does not name, such as running out of memory" : "");
}

} // namespace WavelornHost
