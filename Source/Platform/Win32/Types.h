#pragma once
// Basic Win32 types of the stand-in, with the sizes of 64-bit Windows: LONG and DWORD are 32
// bits, handles and the *_PTR types are pointer-sized.

#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef void* LPVOID;
typedef void* HANDLE;
typedef DWORD COLORREF;
typedef WORD ATOM;

// Message parameters and results are pointer-sized: pointers travel in them.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Distinct handle types, so that a pen cannot be passed where a DC is expected.
#define ZENTU_WIN32_HANDLE(name)                                                                                       \
  struct name##__                                                                                                      \
  {                                                                                                                    \
    int unused;                                                                                                        \
  };                                                                                                                   \
  typedef struct name##__* name

ZENTU_WIN32_HANDLE(HDC);
ZENTU_WIN32_HANDLE(HPEN);
ZENTU_WIN32_HANDLE(HBRUSH);
ZENTU_WIN32_HANDLE(HBITMAP);
ZENTU_WIN32_HANDLE(HRGN);
ZENTU_WIN32_HANDLE(HFONT);
ZENTU_WIN32_HANDLE(HWND);
ZENTU_WIN32_HANDLE(HINSTANCE);
ZENTU_WIN32_HANDLE(HICON);
typedef HICON HCURSOR;

typedef void* HGDIOBJ;

struct POINT
{
  LONG x;
  LONG y;
};

struct SIZE
{
  LONG cx;
  LONG cy;
};

struct RECT
{
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
