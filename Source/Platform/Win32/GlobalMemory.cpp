#include "Platform/Win32/Kernel32.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct CGlobalBlock
{
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  int locks = 0;
};

// Blocks by handle. The handle is the block's own address, so it stays valid however often
// the block is locked; the table lets freed and foreign handles be refused.
struct CGlobalTable
{
  std::mutex lock;
  std::unordered_map<HGLOBAL, std::unique_ptr<CGlobalBlock>> blocks;
};

CGlobalTable& Table()
{
  static CGlobalTable* table = new CGlobalTable; // outlives every static that frees a block
  return *table;
}

CGlobalBlock* Find(CGlobalTable& table, HGLOBAL handle)
{
  auto const found = table.blocks.find(handle);
  return found != table.blocks.end() ? found->second.get() : nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes)
{
  std::size_t const room = bytes < sizeof(void*) ? sizeof(void*) : bytes;
  auto block = std::make_unique<CGlobalBlock>();
  block->data.reset(new (std::nothrow) unsigned char[room]);
  if (block->data == nullptr)
    return nullptr;
  block->size = bytes;
  // The padding beyond the asked size is always cleared, so a pointer kept there reads whole.
  std::memset(block->data.get(), 0, room);
  if ((flags & GMEM_ZEROINIT) == 0 && bytes > 0)
    std::memset(block->data.get(), 0xCD, bytes); // garbage, as the system leaves it
  HGLOBAL const handle = block.get();
  CGlobalTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.blocks.emplace(handle, std::move(block));
  return handle;
}

void* GlobalLock(HGLOBAL handle)
{
  CGlobalTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  CGlobalBlock* const block = Find(table, handle);
  if (block == nullptr)
    return nullptr;
  ++block->locks;
  return block->data.get();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
  CGlobalTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  CGlobalBlock* const block = Find(table, handle);
  if (block == nullptr || block->locks == 0)
    return FALSE;
  --block->locks;
  return block->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL handle)
{
  CGlobalTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  CGlobalBlock* const block = Find(table, handle);
  return block != nullptr ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
  std::unique_ptr<CGlobalBlock> freed;
  CGlobalTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto const found = table.blocks.find(handle);
  if (found == table.blocks.end())
    return handle;
  freed = std::move(found->second);
  table.blocks.erase(found);
  return nullptr;
}
