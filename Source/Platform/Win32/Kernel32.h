#pragma once
// kernel32 of the stand-in, the part the windowing code uses: movable memory blocks, the base
// address of a module and thread ids. Names, structures and numeric values are Win32's. All
// calls are thread-safe.

#include "Platform/Win32/Types.h"

#include <cstddef>

typedef HANDLE HGLOBAL;

// GlobalAlloc flags
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Every block is a handle of its own (also with GMEM_FIXED) and has room for at least one
// pointer, whatever size was asked: code written for 32 bits keeps pointers in 4-byte blocks.
// Unknown or freed handles are refused: GlobalLock answers null, GlobalFree answers the handle.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block); // the size asked for
HGLOBAL GlobalFree(HGLOBAL block);     // null on success

struct MEMORY_BASIC_INFORMATION
{
  void* BaseAddress;
  void* AllocationBase; // the module's base address for code and data of a module
  DWORD AllocationProtect;
  std::size_t RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
};

// Answers sizeof(MEMORY_BASIC_INFORMATION) with AllocationBase set to the base of the module
// that holds the address, or 0 when no module holds it. The other fields are 0.
std::size_t VirtualQuery(void const* address, MEMORY_BASIC_INFORMATION* info, std::size_t length);

// The executable's base address for a null name; other names are not looked up (null).
HINSTANCE GetModuleHandleA(char const* moduleName);

// A small number per thread, never reused while the process runs; never 0.
DWORD GetCurrentThreadId();
