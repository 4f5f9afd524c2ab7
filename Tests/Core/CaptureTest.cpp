/*
 * Checks the capture flag and its two event lists. Capture and Release notify their listeners only
 * when the flag really changes, and the flag already has its new value when they run, so a
 * listener can query it or even reverse it.
 */
#include "Zentu/Core/Capture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zentu::Core;

namespace {

// Logs C or R for the event, followed by + or - for the state read inside the callback. The string
// thus records order, number and visible state together.
class CWatcher
{
public:
  explicit CWatcher(CCapture& capture) : m_capture(capture) {}
  void OnCapture() { log += m_capture.IsCaptured() ? "C+" : "C-"; }
  void OnRelease() { log += m_capture.IsCaptured() ? "R+" : "R-"; }
  std::string log;

private:
  CCapture& m_capture;
};

} // namespace

TEST(Capture, FiresOncePerStateChangeAndListenersSeeTheNewState)
{
  CCapture capture;
  CWatcher watcher(capture);
  TCommand<CWatcher> onCapture(&watcher, &CWatcher::OnCapture);
  TCommand<CWatcher> onRelease(&watcher, &CWatcher::OnRelease);
  capture.GetCaptureEvents().AddListener(onCapture);
  capture.GetReleaseEvents().AddListener(onRelease);

  capture.Release(); // fresh object: nothing
  EXPECT_FALSE(capture.IsCaptured());
  capture.Capture();
  capture.Capture();
  EXPECT_TRUE(capture.IsCaptured());
  capture.Release();
  capture.Release();
  // Five calls contain only two changes, so two entries are expected.
  EXPECT_EQ(watcher.log, "C+R-");
}

TEST(Capture, ReleaseFromACaptureListenerIsHonoured)
{
  CCapture capture;
  CWatcher watcher(capture);
  // The cast makes the object pointer match the command's ICapture type.
  TCommand<ICapture> release(static_cast<ICapture*>(&capture), &ICapture::Release);
  TCommand<CWatcher> onRelease(&watcher, &CWatcher::OnRelease);
  capture.GetCaptureEvents().AddListener(release);
  capture.GetReleaseEvents().AddListener(onRelease);
  capture.Capture();
  // Capture must not set the flag again after notifying, or the listener's Release would be lost.
  EXPECT_FALSE(capture.IsCaptured());
  EXPECT_EQ(watcher.log, "R-");
}
