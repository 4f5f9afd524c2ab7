#pragma once

// CFilterChain: an aggregate whose sub-filters run one after the other on the same block.
// Analysers (no outputs) read the chain's input; the first sub-filter with outputs turns the
// input into the chain's output, and every later one works on that output in place. Channels
// that a narrower first stage does not write carry the input. A chain of analysers only leaves
// the chain's outputs untouched.
//
// Threads: as every filter. Block processing allocates nothing once the sub-filters' own
// buffers and the switches' work buffers have their size.

#include "Zentu/Audio/DSP/AggregateFilter.h"

namespace Zentu {
namespace Audio {
namespace DSP {

class CFilterChain : public CAggregateFilter
{
public:
  CFilterChain() = default;
  // Sub-filters cloned and owned by the copy.
  CFilterChain(const CFilterChain& other) : IFilter(), CAggregateFilter(other) {}
  CFilterChain& operator=(const CFilterChain&) = delete;
  ~CFilterChain() override = default;

  IFilter* Clone() const override { return new CFilterChain(*this); }
  // A serial chain rings and delays for as long as all its stages together.
  int GetTailLength() const override;
  int GetLatency() const override;

  void Process(const CProcessData& data) override;
  bool ProcessSilence(const CProcessData& data) override;

private:
  // Runs one sub-filter, through its switch when it has one.
  void ProcessItem(int index, const CProcessData& data);
  bool ProcessItemSilence(int index, const CProcessData& data);
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
