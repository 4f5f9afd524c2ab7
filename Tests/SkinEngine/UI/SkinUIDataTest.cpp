/*
 * Drives CGUISkinData with several captures and counts its events through commands that add one to
 * an int on each run. Overlapping captures must act as one gesture, from the first begin to the
 * last end. Clear must run each disconnect command once and drop the captures.
 */
#include "Zentu/SkinEngine/SkinUIData.h"

#include <gtest/gtest.h>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

struct CRecordCommand : Core::ICommand
{
  explicit CRecordCommand(int& runs) : runs(runs) {}
  void Execute() override { ++runs; }
  int& runs;
};

} // namespace

TEST(SkinUIData, OverlappingGesturesMakeOneBeginAndOneEnd)
{
  Core::CCapture a, b; // the widgets outlive the skin data
  CGUISkinData data(nullptr, nullptr, nullptr);
  data.AddCapture(&a);
  data.AddCapture(&b);
  int begins = 0, ends = 0;
  CRecordCommand onBegin(begins), onEnd(ends);
  data.GetCaptureEvents().AddListener(onBegin);
  data.GetReleaseEvents().AddListener(onEnd);

  a.Capture();
  b.Capture();
  a.Release();
  EXPECT_TRUE(data.IsCaptured());
  b.Release();
  EXPECT_EQ(1, begins);
  EXPECT_EQ(1, ends);
  EXPECT_FALSE(data.IsCaptured());

  // An end without a begin is ignored.
  data.RemoveCapture(&b);
  // No gesture is open, so this release raises nothing; b, now removed, no longer raises a begin.
  a.Release();
  EXPECT_EQ(1, ends);
  b.Capture();
  EXPECT_EQ(1, begins);
  // The listeners are destroyed before data, so they are taken off first.
  data.GetCaptureEvents().RemoveListener(&onBegin);
  data.GetReleaseEvents().RemoveListener(&onEnd);
}

TEST(SkinUIData, ClearRunsTheDisconnectCommandsOnceAndForgetsCaptures)
{
  Core::CCapture capture;
  CGUISkinData data(nullptr, nullptr, nullptr);
  int runs = 0;
  data.AddDisconnectCommand(new CRecordCommand(runs));
  data.AddDisconnectCommand(new CRecordCommand(runs));
  data.AddCapture(&capture);
  capture.Capture();
  data.Clear();
  EXPECT_EQ(2, runs);
  EXPECT_FALSE(data.IsCaptured());
  data.Clear();
  EXPECT_EQ(2, runs);
}
