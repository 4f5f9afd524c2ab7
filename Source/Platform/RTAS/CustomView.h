#pragma once

// The view a process gives the host for its window, and the host's port it lives in.

#include <cstdint>

struct SRect16
{
  std::int16_t top = 0;
  std::int16_t left = 0;
  std::int16_t bottom = 0;
  std::int16_t right = 0;
};

// A place in a host window: the native window and the port's origin within it.
struct GrafPort
{
  void* window = nullptr;
  std::int16_t originV = 0;
  std::int16_t originH = 0;
};
using GrafPtr = GrafPort*;

class CCustomView
{
public:
  CCustomView() = default;
  CCustomView(const CCustomView&) = delete;
  CCustomView& operator=(const CCustomView&) = delete;
  virtual ~CCustomView() = default;

  virtual void SetEnable(bool) {}

  void SetViewRect(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right);
  const SRect16& GetViewRect() const { return m_rect; }
  // Times the rectangle was set, so that the host can tell a resize.
  int GetRectChangeCount() const { return m_rectChanges; }

private:
  SRect16 m_rect;
  int m_rectChanges = 0;
};
