// Opening the module is most of a short render's start-up. The vtables of its abstract classes
// name the handler of a pure virtual call in some twenty thousand slots: the module binds that
// name itself, so that the loader fills them without a lookup through every library of the
// process.

#include "HostFixture.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The names the module's dynamic symbol table leaves to other libraries.
std::vector<std::string> ImportedNames(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  Elf64_Ehdr header{};
  if (bytes.size() < sizeof header)
    return names;
  std::memcpy(&header, bytes.data(), sizeof header);
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (header.e_shoff + sections.size() * sizeof(Elf64_Shdr) > bytes.size())
    return names;
  std::memcpy(sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& section : sections)
  {
    if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size())
      continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    for (std::size_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
         at += sizeof(Elf64_Sym))
    {
      Elf64_Sym symbol{};
      std::memcpy(&symbol, bytes.data() + at, sizeof symbol);
      if (symbol.st_shndx == SHN_UNDEF && symbol.st_name != 0 && symbol.st_name < strings.sh_size)
        names.emplace_back(bytes.c_str() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

TEST(ModuleRelocationTest, TheModuleBindsThePureVirtualHandlerItself)
{
  const std::vector<std::string> imported = ImportedNames(ZentuTest::ModulePath());
  // The module imports the C++ runtime's other names: the table was read.
  ASSERT_NE(std::find(imported.begin(), imported.end(), "__cxa_atexit"), imported.end());
  EXPECT_EQ(std::find(imported.begin(), imported.end(), "__cxa_pure_virtual"), imported.end());
}

} // namespace
