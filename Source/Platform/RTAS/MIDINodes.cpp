/*
 * Buffers MIDI between host and plug-in in arrays sized at construction. For input, DeliverEvent
 * queues events and FetchEvents copies them to the caller's buffer; for output, PostPacket queues
 * packets and Drain returns copies. Both nodes count their used slots apart from the vector's
 * size, so setting the count to 0 empties the queue and keeps its memory.
 */
#include "Platform/RTAS/MIDINodes.h"

#include <algorithm>
#include <cstring>

CEffectMIDINode::CEffectMIDINode(CEffectProcessMIDI* process, const char* name)
  : m_process(process), m_name(name != nullptr ? name : "")
{
}

// A null buffer or negative capacity becomes capacity 0, so events are refused and nothing is
// written through m_buffer. m_waiting takes its size from m_capacity, which must stay declared
// before it.
CEffectMIDIOtherBufferedNode::CEffectMIDIOtherBufferedNode(CEffectProcessMIDI* process, const char* name,
                                                           unsigned char* buffer, int capacity)
  : CEffectMIDINode(process, name),
    m_buffer(buffer),
    m_capacity(buffer != nullptr ? std::max(capacity, 0) : 0),
    m_waiting(static_cast<std::size_t>(m_capacity))
{
}

void CEffectMIDIOtherBufferedNode::UpdateRouting(std::int32_t routing)
{
  // m_routing starts at 0, so a first routing of 0 counts as unchanged and the port channel stays
  // -1.
  if (routing == m_routing || m_portCount <= 1 || m_channelIndex >= 16)
    return;
  m_routing = routing;
  m_portChannel = m_channelIndex;
  m_portRouting = routing;
}

int CEffectMIDIOtherBufferedNode::FetchEvents(std::uint32_t time, std::int32_t)
{
  m_lastFetchTime = time;
  const int count = m_waitingCount;
  // The count cannot pass m_capacity, so the copies fit; events lie back to back, the third at
  // byte 28.
  for (int i = 0; i < count; ++i)
    std::memcpy(m_buffer + i * kEventSize, m_waiting[static_cast<std::size_t>(i)].data(), kEventSize);
  m_waitingCount = 0;
  return count;
}

void CEffectMIDIOtherBufferedNode::SetPorts(int portCount, int channelIndex)
{
  m_portCount = portCount;
  m_channelIndex = channelIndex;
}

bool CEffectMIDIOtherBufferedNode::DeliverEvent(std::int32_t offset, unsigned char status, unsigned char data1,
                                                unsigned char data2)
{
  if (m_waitingCount >= m_capacity)
    return false;
  CEvent& event = m_waiting[static_cast<std::size_t>(m_waitingCount++)];
  // Slots are reused; bytes 11 to 13 are not written below and would otherwise be undefined to the
  // reader's eye.
  event.fill(0);
  const std::int32_t length = 3;
  std::memcpy(event.data(), &offset, sizeof(offset));
  std::memcpy(event.data() + 4, &length, sizeof(length));
  event[kStatusOffset] = status;
  event[kStatusOffset + 1] = data1;
  event[kStatusOffset + 2] = data2;
  return true;
}

CEffectMIDIRTASBufferedOutputNode::CEffectMIDIRTASBufferedOutputNode(CEffectProcessMIDI* process, const char* name,
                                                                     int capacity)
  : CEffectMIDINode(process, name), m_packets(static_cast<std::size_t>(std::max(capacity, 0)))
{
}

std::int32_t CEffectMIDIRTASBufferedOutputNode::PostPacket(const unsigned char* packet)
{
  if (packet == nullptr)
    return kPI_UnknownError;
  if (m_count >= GetCapacity())
    return kBufferFull;
  // Copies all 13 bytes whatever length the packet states, so the caller's array must be that
  // long.
  std::memcpy(m_packets[static_cast<std::size_t>(m_count++)].data(), packet, kPacketSize);
  return 0;
}

std::vector<std::array<unsigned char, CEffectMIDIRTASBufferedOutputNode::kPacketSize>>
CEffectMIDIRTASBufferedOutputNode::Drain()
{
  // Stops at m_count, because later slots hold packets already drained or none.
  std::vector<std::array<unsigned char, kPacketSize>> drained(m_packets.begin(), m_packets.begin() + m_count);
  m_count = 0;
  return drained;
}
