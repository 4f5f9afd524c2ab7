// MIDI nodes, and the host services a plug-in calls: token dispatch, ports, resource file.

#include "Platform/RTAS/EffectProcess.h"
#include "Platform/RTAS/HostServices.h"
#include "Platform/RTAS/MIDINodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class CMIDIProcess : public CEffectProcessMIDI
{
};

TEST(MIDINodesTest, RegistrationNeedsMIDISetUp)
{
  CMIDIProcess process;
  CEffectMIDIRTASBufferedOutputNode node(&process, "Out", 4);
  // Nodes are accepted between SetupMIDI and ShutdownMIDI: before the setup this is refused, and
  // the shutdown below empties the list again.
  EXPECT_FALSE(process.RegisterMIDINode(&node));
  EXPECT_EQ(process.SetupMIDI(), 0);
  EXPECT_TRUE(process.RegisterMIDINode(&node));
  EXPECT_EQ(process.GetMIDINodes().size(), 1u);
  EXPECT_EQ(process.ShutdownMIDI(), 0);
  EXPECT_TRUE(process.GetMIDINodes().empty());

  CMIDIProcess failing;
  // The arguments are the result of the setup, the result of the shutdown, and whether nodes are
  // refused. After a failed setup registration stays closed even though the third one is false.
  failing.SetMIDIFailure(-3, -4, false);
  EXPECT_EQ(failing.SetupMIDI(), -3);
  EXPECT_FALSE(failing.RegisterMIDINode(&node));
  EXPECT_EQ(failing.ShutdownMIDI(), -4);

  CMIDIProcess refusing;
  // Here the setup succeeds and the node is turned down nonetheless, so a plug-in has to check
  // both results.
  refusing.SetMIDIFailure(0, 0, true);
  EXPECT_EQ(refusing.SetupMIDI(), 0);
  EXPECT_FALSE(refusing.RegisterMIDINode(&node));
}

TEST(MIDINodesTest, InputEventsLandInTheProcessBuffer)
{
  CMIDIProcess process;
  // Room for three events although the node is told two. The third place keeps its 0xEE filling
  // and so shows any write past the node's limit.
  unsigned char buffer[3 * CEffectMIDIOtherBufferedNode::kEventSize];
  std::memset(buffer, 0xEE, sizeof(buffer));
  CEffectMIDIOtherBufferedNode node(&process, "Wavelorn", buffer, 2);
  EXPECT_EQ(node.GetName(), "Wavelorn");
  EXPECT_FALSE(node.HasPorts());
  EXPECT_TRUE(node.DeliverEvent(5, 0xB0, 7, 100));
  EXPECT_TRUE(node.DeliverEvent(9, 0xB1, 8, 1));
  EXPECT_FALSE(node.DeliverEvent(10, 0xB2, 9, 2)); // full
  // The refused third event is gone for good: the fetch reports two, and the next fetch finds
  // nothing left.
  EXPECT_EQ(node.FetchEvents(1000, 64), 2);
  EXPECT_EQ(node.GetLastFetchTime(), 1000u);
  EXPECT_EQ(buffer[8], 0xB0);
  EXPECT_EQ(buffer[9], 7);
  EXPECT_EQ(buffer[10], 100);
  // Events lie 14 bytes apart, with the status at offset 8 of each and the two data bytes after
  // it. The second event therefore has its status at 22, and byte 28 is the first one beyond both.
  EXPECT_EQ(buffer[14 + 8], 0xB1);
  EXPECT_EQ(buffer[28], 0xEE); // beyond the events nothing is written
  EXPECT_EQ(node.FetchEvents(1064, 64), 0);
}

TEST(MIDINodesTest, RoutingReachesThePortOnlyWhenItMatters)
{
  CMIDIProcess process;
  unsigned char buffer[CEffectMIDIOtherBufferedNode::kEventSize];
  CEffectMIDIOtherBufferedNode node(&process, "In", buffer, 1);
  node.SetPorts(1, 3);
  node.UpdateRouting(5); // a single port keeps its routing
  // A channel of -1 means that the port has not been told anything yet.
  EXPECT_EQ(node.GetPortChannel(), -1);
  node.SetPorts(2, 16);
  node.UpdateRouting(5); // channel index out of range
  EXPECT_EQ(node.GetPortChannel(), -1);
  node.SetPorts(2, 3);
  // The two calls before were refused and left the routing at 0, so asking for 0 changes nothing
  // and the port is not called.
  node.UpdateRouting(0); // unchanged
  EXPECT_EQ(node.GetPortChannel(), -1);
  node.UpdateRouting(5);
  EXPECT_TRUE(node.HasPorts());
  EXPECT_EQ(node.GetRouting(), 5);
  EXPECT_EQ(node.GetPortChannel(), 3);
  EXPECT_EQ(node.GetPortRouting(), 5);
}

TEST(MIDINodesTest, OutputNodeRefusesWhenFull)
{
  CMIDIProcess process;
  CEffectMIDIRTASBufferedOutputNode node(&process, "Wavelorn Out", 2);
  unsigned char packet[CEffectMIDIRTASBufferedOutputNode::kPacketSize] = {0, 0, 0, 0, 3, 0, 0, 0, 0xB0, 1, 64, 0, 0};
  EXPECT_EQ(node.PostPacket(packet), 0);
  // The same array is changed and posted again. That 64 and 65 both come out below shows that the
  // node keeps a copy of the packet, not a pointer to it.
  packet[10] = 65;
  EXPECT_EQ(node.PostPacket(packet), 0);
  EXPECT_EQ(node.PostPacket(packet), CEffectMIDIRTASBufferedOutputNode::kBufferFull);
  const auto drained = node.Drain();
  ASSERT_EQ(drained.size(), 2u);
  EXPECT_EQ(drained[0][10], 64);
  EXPECT_EQ(drained[1][10], 65);
  // Draining empties the node, so there is room again after the refusal.
  EXPECT_EQ(node.PostPacket(packet), 0);
  EXPECT_EQ(node.Drain().size(), 1u);
}

TEST(HostServicesTest, TokensReachTheDispatcher)
{
  unsigned char token[38] = {};
  token[0] = 42;
  // The token carries its own size at offset 36, and the dispatcher is handed that many bytes.
  token[36] = 38;
  EXPECT_EQ(FicSDSDispatchToken(token), -1); // nobody listens yet
  std::vector<std::vector<unsigned char>> received;
  SetTokenDispatcher(
      [&received](const unsigned char* bytes, std::size_t size) { received.emplace_back(bytes, bytes + size); });
  EXPECT_EQ(FicSDSDispatchToken(token), 0);
  EXPECT_EQ(FicSDSDispatchToken(nullptr), -1);
  token[36] = 4; // too short to hold its own size
  EXPECT_EQ(FicSDSDispatchToken(token), -1);
  SetTokenDispatcher(nullptr);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].size(), 38u);
  EXPECT_EQ(received[0][0], 42);
}

TEST(HostServicesTest, PortsAndResourceFile)
{
  int window = 0;
  GrafPort port;
  port.window = &window;
  port.originV = -4;
  port.originH = -7;
  EXPECT_EQ(DigiExtGetPortWindow(&port), &window);
  EXPECT_EQ(DigiExtGetPortWindow(nullptr), nullptr);
  // Preset to 1, so that the origin, and later the zeros for a null port, are seen to be written.
  std::int16_t v = 1, h = 1;
  DigiExtGetPortOrigin(&port, &v, &h);
  EXPECT_EQ(v, -4);
  EXPECT_EQ(h, -7);
  DigiExtGetPortOrigin(nullptr, &v, &h);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(h, 0);

  DigiExtOpenResourceFile("/tmp/Plugin.dpm.rsr");
  EXPECT_TRUE(DigiExtIsResourceFileOpen());
  // The open file is state shared by the whole program, so it is closed here for the tests that
  // follow.
  DigiExtCloseResourceFile();
  EXPECT_FALSE(DigiExtIsResourceFileOpen());
}

} // namespace
