#pragma once

// MIDI nodes of an effect process: an input node the host fills before each block and an
// output node the host drains after it. Neither allocates once constructed.

#include "Platform/RTAS/RTASTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CEffectProcessMIDI;

class CEffectMIDINode
{
public:
  CEffectMIDINode(CEffectProcessMIDI* process, const char* name);
  CEffectMIDINode(const CEffectMIDINode&) = delete;
  CEffectMIDINode& operator=(const CEffectMIDINode&) = delete;
  virtual ~CEffectMIDINode() = default;

  const std::string& GetName() const { return m_name; }
  CEffectProcessMIDI* GetProcess() const { return m_process; }
  // Host side: the node's kind, without run-time type information across the module boundary.
  virtual bool IsOutput() const = 0;

private:
  CEffectProcessMIDI* m_process;
  std::string m_name;
};

// Input. Events are 14 bytes: 32-bit time offset, 32-bit length, then the MIDI bytes from
// byte 8 on.
class CEffectMIDIOtherBufferedNode : public CEffectMIDINode
{
public:
  static constexpr int kEventSize = 14;
  static constexpr int kStatusOffset = 8;

  // buffer: capacity events of kEventSize bytes, owned by the caller.
  CEffectMIDIOtherBufferedNode(CEffectProcessMIDI* process, const char* name, unsigned char* buffer, int capacity);

  bool IsOutput() const override { return false; }

  // Takes a new routing value when it changed, the node has more than one port and its channel
  // index is below 16; the port then gets the channel index and the value.
  void UpdateRouting(std::int32_t routing);
  bool HasPorts() const { return m_portCount > 0; }
  // Moves the waiting events into the buffer and answers their number.
  int FetchEvents(std::uint32_t time, std::int32_t count);

  // Host side.
  void SetPorts(int portCount, int channelIndex);
  // False when the node already holds capacity events.
  bool DeliverEvent(std::int32_t offset, unsigned char status, unsigned char data1, unsigned char data2);
  std::int32_t GetRouting() const { return m_routing; }
  // The channel index and routing value last passed to the port; (-1, 0) before any.
  int GetPortChannel() const { return m_portChannel; }
  std::int32_t GetPortRouting() const { return m_portRouting; }
  std::uint32_t GetLastFetchTime() const { return m_lastFetchTime; }

private:
  using CEvent = std::array<unsigned char, kEventSize>;

  unsigned char* m_buffer;
  int m_capacity;
  std::vector<CEvent> m_waiting;
  int m_waitingCount = 0;
  int m_portCount = 0;
  int m_channelIndex = 0;
  std::int32_t m_routing = 0;
  int m_portChannel = -1;
  std::int32_t m_portRouting = 0;
  std::uint32_t m_lastFetchTime = 0;
};

// Output. Packets are 13 bytes: 32-bit time offset, 32-bit length, up to five MIDI bytes.
class CEffectMIDIRTASBufferedOutputNode : public CEffectMIDINode
{
public:
  static constexpr int kPacketSize = 13;
  static constexpr std::int32_t kBufferFull = -9145;

  CEffectMIDIRTASBufferedOutputNode(CEffectProcessMIDI* process, const char* name, int capacity);

  bool IsOutput() const override { return true; }

  // 0, or kBufferFull when capacity packets wait already.
  std::int32_t PostPacket(const unsigned char* packet);

  // Host side: the waiting packets, oldest first, removed from the node.
  std::vector<std::array<unsigned char, kPacketSize>> Drain();
  int GetCapacity() const { return static_cast<int>(m_packets.size()); }

private:
  std::vector<std::array<unsigned char, kPacketSize>> m_packets;
  int m_count = 0;
};
