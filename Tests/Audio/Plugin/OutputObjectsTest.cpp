/*
 * Runs a test plug-in instance and checks how its filter's curves travel from the audio side to
 * readers on other threads. The driver feeds blocks of samples; once per display period a dirty
 * curve that has a reader is published, which raises its serial number. Readers then take their
 * own copy with CreateValue, and listeners are told when someone polls with NotifyChanges. The
 * last tests use single output objects directly, with no instance around them, to check copying,
 * capture state and null texts.
 */
#include "InstanceTestSupport.h"

#include "Zentu/DataModel/Objects/StringInfo.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/Function.h"
#include "Zentu/Math/FunctionsOperation.h"
#include "Zentu/Math/LUTFunction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <thread>

namespace {

using namespace PluginTest;
using Zentu::Math::IFunction;

// The thread id is a plain member, so a test that lets another thread run Execute must join that
// thread before reading it; the count alone is atomic.
class CCounter : public Zentu::Core::ICommand
{
public:
  void Execute() override
  {
    ++count;
    thread = std::this_thread::get_id();
  }
  std::atomic<int> count{0};
  std::thread::id thread;
};

class OutputObjects : public testing::Test
{
protected:
  OutputObjects() : m_instance(m_folder.Config()), m_driver(m_instance.Internals())
  {
    bool reset = true;
    // At this rate a block of 441 samples is 10 ms, and two blocks make one display period.
    m_instance.Internals().SetSampleRate(44100.0, reset);
    // The tests read the curves as the editor would.
    Internals().GetCurveOutputs().AddReaders();
  }
  // Balances the constructor's AddReaders, so a test that removes readers must add them back
  // before it ends.
  ~OutputObjects() override { Internals().GetCurveOutputs().RemoveReaders(); }

  Zentu::Audio::Plugin::CAudioPluginInternalsBase& Internals() { return m_instance.Internals(); }

  CInstanceFolder m_folder;
  CTestInstance m_instance;
  CAudioDriver m_driver;
};

TEST_F(OutputObjects, TheInstanceHasOneObjectPerFilterOutput)
{
  auto& internals = Internals();
  EXPECT_EQ(internals.GetCurveOutputs().GetCount(), 4);
  EXPECT_EQ(internals.GetStringOutputs().GetCount(), internals.GetFilter().GetStringInfos().GetCount());
  EXPECT_EQ(internals.GetSurfaceOutputs().GetCount(), 0);
  const auto& bypass = *internals.GetInputParamInfos().Get(0);
  EXPECT_STREQ(bypass.GetName(), "Bypass");
  EXPECT_EQ(bypass.GetMax(), 1.0f);
  EXPECT_EQ(internals.GetInputParamInfos().GetCount(), 7);
  EXPECT_EQ(internals.GetMIDIController().GetInputCCSettings().GetCount(), 7);
}

TEST_F(OutputObjects, CurvesArePublishedOncePerDisplayPeriod)
{
  auto& curve = Internals().GetCurveOutputs().GetElement(0);
  const unsigned before = curve.GetSerial();
  // One second at 44.1 kHz in blocks of 441: 50 display periods of 882 samples.
  const int published = m_driver.Run(100, 441);
  EXPECT_EQ(published, 50);
  EXPECT_EQ(curve.GetSerial() - before, 50u);

  // The published copy is the filter's curve of the last period.
  std::unique_ptr<IFunction> copy(curve.CreateValue());
  // The 44100 samples end exactly on a period, since 50 times 882 is 44100, so the live curve has
  // not moved on since the last publication.
  const IFunction& live = Internals().GetFilter().GetOutputCurves().GetValue(0);
  for (float x : {-1.0f, -0.5f, 0.0f, 0.3f, 0.99f})
    EXPECT_EQ(copy->Evaluate(x), live.Evaluate(x)) << x;
}

TEST_F(OutputObjects, WithoutAReaderNothingIsCopiedUntilOneArrives)
{
  auto& curves = Internals().GetCurveOutputs();
  curves.RemoveReaders();
  auto& curve = curves.GetElement(2);
  const unsigned before = curve.GetSerial();
  // Run returns 50 although curve 2 is not copied once, so its result does not count copies.
  EXPECT_EQ(m_driver.Run(100, 441), 50);
  EXPECT_EQ(curve.GetSerial(), before);
  // Left unpublished, the curve is still due.
  EXPECT_TRUE(Internals().GetFilter().GetOutputCurvesDirty().Get(2)->IsDirty());

  // A listener is a reader: the next period publishes the filter's latest curve to it.
  CCounter changed;
  curve.GetValueChangedEvents().AddListener(&changed);
  EXPECT_TRUE(curve.HasReaders());
  // Two blocks make one period, so the serial rises by one; the 50 periods without a reader are
  // not made up for.
  m_driver.Run(2, 441);
  EXPECT_EQ(curve.GetSerial(), before + 1);
  std::unique_ptr<IFunction> copy(curve.CreateValue());
  const IFunction& live = Internals().GetFilter().GetOutputCurves().GetValue(2);
  for (float x : {-0.8f, 0.0f, 0.6f})
    EXPECT_EQ(copy->Evaluate(x), live.Evaluate(x)) << x;
  curves.NotifyChanges();
  EXPECT_EQ(changed.count.load(), 1);

  // Once the last reader has gone, publication stops again.
  curve.GetValueChangedEvents().RemoveListener(&changed);
  EXPECT_FALSE(curve.HasReaders());
  m_driver.Run(4, 441);
  EXPECT_EQ(curve.GetSerial(), before + 1);
  curves.AddReaders(); // for the fixture's removal
}

// A reader is present throughout, so what keeps the curve from being published here is its clean
// flag.
TEST_F(OutputObjects, ACleanCurveIsNeitherCopiedNorNotified)
{
  m_driver.Run(4, 441);
  auto& curves = Internals().GetCurveOutputs();
  // Uses up the notice left by the run, so that the new listener cannot be called for it.
  curves.NotifyChanges();
  CCounter changed;
  curves.GetElement(1).GetValueChangedEvents().AddListener(&changed);
  const unsigned before = curves.GetElement(1).GetSerial();
  Internals().UpdateOutputObjects(); // no new samples: the filter's flags are clear
  curves.NotifyChanges();
  EXPECT_EQ(curves.GetElement(1).GetSerial(), before);
  EXPECT_EQ(changed.count.load(), 0);
  EXPECT_FALSE(Internals().GetFilter().GetOutputCurvesDirty().Get(1)->IsDirty());
  curves.GetElement(1).GetValueChangedEvents().RemoveListener(&changed);
}

TEST_F(OutputObjects, ListenersHearOfPublicationsOnTheReadersThreadOnly)
{
  auto& curves = Internals().GetCurveOutputs();
  CCounter changed;
  curves.GetElement(0).GetValueChangedEvents().AddListener(&changed);
  m_driver.Run(100, 441);
  EXPECT_EQ(changed.count.load(), 0); // the audio road notified nobody

  std::thread reader([&] { curves.NotifyChanges(); });
  // Read before the join, after which get_id would return the id of no thread.
  const std::thread::id readerId = reader.get_id();
  reader.join();
  EXPECT_EQ(changed.count.load(), 1); // many publications, one notification per poll
  EXPECT_EQ(changed.thread, readerId);
  curves.NotifyChanges();
  EXPECT_EQ(changed.count.load(), 1);
  curves.GetElement(0).GetValueChangedEvents().RemoveListener(&changed);
}

TEST_F(OutputObjects, AReadersCopyOutlivesLaterPublications)
{
  m_driver.Run(4, 441);
  auto& curve = Internals().GetCurveOutputs().GetElement(0);
  std::unique_ptr<IFunction> held(curve.CreateValue());
  // Cloned before the audio moves on; if later publications wrote into the held copy's storage,
  // the two would differ.
  std::unique_ptr<IFunction> reference(held->Clone());
  m_driver.Run(200, 441);
  for (float x : {-1.0f, 0.0f, 0.7f})
    EXPECT_EQ(held->Evaluate(x), reference->Evaluate(x));
}

// Copies and polls on one thread while the driver publishes on another. No value is compared,
// since the reader cannot know which publication it gets; the check is that both sides finish and
// the audio side still counts 200 periods, 400 times 441 divided by 882.
TEST_F(OutputObjects, CurvesAreReadOnAnotherThreadWhileAudioRuns)
{
  auto& curves = Internals().GetCurveOutputs();
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done.load())
    {
      for (int i = 0; i < curves.GetCount(); ++i)
      {
        std::unique_ptr<IFunction> copy(curves.GetElement(i).CreateValue());
        // Volatile keeps the compiler from dropping the evaluation as unused.
        volatile float sink = copy->Evaluate(0.25f);
        (void)sink;
      }
      curves.NotifyChanges();
      reads.fetch_add(1);
    }
  });
  const int published = m_driver.Run(400, 441);
  // Let the reader overlap with publication at least a few times.
  while (reads.load() < 3)
    std::this_thread::yield();
  done.store(true);
  reader.join();
  EXPECT_EQ(published, 200);
}

// Curves are published at the old rate first, so slots are already filled when the rate changes.
// Then 400 blocks of 480 are two seconds at 96 kHz, and the copy must match the filter's curve at
// its new size.
TEST_F(OutputObjects, ASampleRateChangeGivesTheOutputsStorageOfTheNewSize)
{
  m_driver.Run(100, 441);
  bool reset = false;
  Internals().SetSampleRate(96000.0, reset);
  m_driver.Run(400, 480);
  auto& curve = Internals().GetCurveOutputs().GetElement(0);
  std::unique_ptr<IFunction> copy(curve.CreateValue());
  const IFunction& live = Internals().GetFilter().GetOutputCurves().GetValue(0);
  for (float x : {-0.9f, 0.1f, 0.8f})
    EXPECT_EQ(copy->Evaluate(x), live.Evaluate(x));
}

// A curve published again and again goes by the plan its slot made the first time; the copy a
// reader gets stays the curve's own as its parts change values, sizes or members.
TEST(OutputObject, RepeatedPublicationsFollowTheCurvesParts)
{
  using Zentu::Math::CConstantFunction;
  using Zentu::Math::CLinearLUTFunction;
  using CProduct = Zentu::Math::TFunctionsOperation<&Zentu::Math::FunctionsLibrary::Product>;
  CConstantFunction factor;
  CLinearLUTFunction bins;
  CLinearLUTFunction otherBins;
  // Fills a table over -1 to 1 with step times k squared modulo 7. With n = 9 and step 0.5 that is
  // 0, 0.5, 2, 1, 1, 2, 0.5, 0, 0.5, uneven enough for a misplaced entry to show.
  const auto fill = [](CLinearLUTFunction& table, int n, float step) {
    std::vector<float> values(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
      values[static_cast<std::size_t>(k)] = step * static_cast<float>(k * k % 7);
    table.GetTable().SetMin(-1.0f);
    table.GetTable().SetMax(1.0f);
    table.GetTable().SetValues(values.data(), n);
  };
  fill(bins, 9, 0.5f);
  fill(otherBins, 5, 0.25f);
  CProduct curve(2, false);
  curve.SetFunction(0, &factor);
  curve.SetFunction(1, &bins);
  Zentu::DataModel::Objects::CCurveInfo info;
  Zentu::Audio::Plugin::TMTCaptureObjectFactory<const IFunction&, Zentu::DataModel::Objects::IConstCurveInfo> output(
      info, curve);
  // The steps build on one another: refilling otherBins counts because the step before made it a
  // member, and the curve ends without its first factor.
  const struct
  {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"nothing", [] {}},
      {"the factor", [&] { factor.SetValue(0.5f); }},
      {"the bins' values", [&] { fill(bins, 9, 2.0f); }},
      {"the bins' size", [&] { fill(bins, 12, 1.0f); }},
      {"another member", [&] { curve.SetFunction(1, &otherBins); }},
      {"its values", [&] { fill(otherBins, 5, 3.0f); }},
      {"no member", [&] { curve.SetFunction(0, nullptr); }},
  };
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.what);
    step.change();
    // Each slot in turn takes the change.
    for (int round = 0; round < 3; ++round)
    {
      ASSERT_TRUE(output.Publish(curve));
      std::unique_ptr<IFunction> copy(output.CreateValue());
      // The step is 1/16, which a float holds exactly, so the loop reaches 1 and covers both ends
      // in 33 points.
      for (float x = -1.0f; x <= 1.0f; x += 0.0625f)
        EXPECT_EQ(copy->Evaluate(x), curve.Evaluate(x)) << "at " << x;
    }
  }
}

// Readers bring the slot the next publication fills up to date between publications; whoever
// reads, however often, and also when a publication comes while a reader holds the current
// slot, each published copy is the ring's own, sample for sample.
TEST(OutputObject, ReadersBringingSlotsUpToDateKeepEveryPublicationWhole)
{
  using Zentu::Math::CCircularLUTFunction;
  using Zentu::Math::CConstantFunction;
  using CProduct = Zentu::Math::TFunctionsOperation<&Zentu::Math::FunctionsLibrary::Product>;
  constexpr int kSize = 101;
  CCircularLUTFunction ring;
  ring.SetMin(-1.0f);
  ring.SetMax(1.0f);
  ring.SetCount(kSize);
  ring.Reset();
  CConstantFunction gain;
  CProduct curve(2, false);
  curve.SetFunction(0, &gain);
  curve.SetFunction(1, &ring);
  int pushed = 0;
  // Pushes n samples and moves both ends of the ring to the write index. The values start at -1,
  // -0.63, -0.26 and repeat after 199 pushes, more than the ring's 101 entries, so a sample copied
  // to the wrong place differs from the right one.
  const auto push = [&](int n) {
    for (int k = 0; k < n; ++k, ++pushed)
      ring.Push(static_cast<float>((pushed * 37) % 199) / 100.0f - 1.0f);
    ring.SetEnd(ring.GetWriteIndex());
    ring.SetStart(ring.GetWriteIndex());
  };
  Zentu::DataModel::Objects::CCurveInfo info;
  Zentu::Audio::Plugin::TMTCaptureObjectFactory<const IFunction&, Zentu::DataModel::Objects::IConstCurveInfo> output(
      info, curve);
  // Compares 405 points, about four for each of the 101 entries, so places between entries are
  // checked as well as the entries.
  const auto expectWhole = [&](const IFunction& copy) {
    for (int k = 0; k <= 4 * kSize; ++k)
    {
      const float x = -1.0f + 2.0f * static_cast<float>(k) / (4 * kSize);
      EXPECT_EQ(copy.Evaluate(x), curve.Evaluate(x)) << "at " << x;
    }
  };
  enum EReader
  {
    None,
    Copy,
    Read,
    ReadWhilePublishing
  };
  const struct
  {
    int pushes;
    EReader reader;
  } steps[] = {{5, Copy},  {7, Copy},  {3, None},  {40, Read}, {1, Read},   {0, Copy},
               {11, ReadWhilePublishing}, {9, Copy}, {120, Read}, {6, None}, {6, None}, {13, Copy},
               {2, ReadWhilePublishing}, {2, ReadWhilePublishing}, {50, Read}, {70, Copy}};
  for (std::size_t s = 0; s < std::size(steps); ++s)
  {
    SCOPED_TRACE("step " + std::to_string(s));
    push(steps[s].pushes);
    // Cycles through 1, 2 and 3, so the gain differs from the step before even when nothing is
    // pushed.
    gain.SetValue(1.0f + static_cast<float>(s % 3));
    ASSERT_TRUE(output.Publish(curve));
    switch (steps[s].reader)
    {
    case None:
      break;
    case Copy:
      expectWhole(*std::unique_ptr<IFunction>(output.CreateValue()));
      break;
    case Read:
      // The callback gets the slot itself rather than a copy, so it must not keep the reference
      // after returning.
      output.ReadValue(false, [&](const IFunction& held) {
        expectWhole(held);
        return true;
      });
      break;
    case ReadWhilePublishing:
      // The held slot stays as it was while the next one is published beside it.
      output.ReadValue(false, [&](const IFunction& held) {
        // The live curve changes with the push below, so the held slot is compared with a clone
        // taken now.
        const std::unique_ptr<IFunction> before(held.Clone());
        push(17);
        EXPECT_TRUE(output.Publish(curve));
        for (float x = -1.0f; x <= 1.0f; x += 0.03125f)
          EXPECT_EQ(held.Evaluate(x), before->Evaluate(x));
        return true;
      });
      expectWhole(*std::unique_ptr<IFunction>(output.CreateValue()));
      break;
    }
  }
}

// Releasing what is not captured and capturing twice change nothing, so the four calls give one
// notice of each kind.
TEST(OutputObject, CaptureAndReleaseNotifyOnlyOnAChange)
{
  Zentu::DataModel::Objects::CStringInfo info;
  Zentu::Audio::Plugin::TMTCaptureObjectFactory<const char*, Zentu::DataModel::Objects::IConstStringInfo> text(info,
                                                                                                               "a");
  CCounter captured;
  CCounter released;
  text.GetCaptureEvents().AddListener(&captured);
  text.GetReleaseEvents().AddListener(&released);
  text.Release();
  text.Capture();
  text.Capture();
  EXPECT_TRUE(text.IsCaptured());
  text.Release();
  EXPECT_EQ(captured.count.load(), 1);
  EXPECT_EQ(released.count.load(), 1);
  // The counters die before text, which was declared earlier, so they must be unregistered here.
  text.GetCaptureEvents().RemoveListener(&captured);
  text.GetReleaseEvents().RemoveListener(&released);
}

// Equals lets a caller compare the held text first and skip the publication when nothing changed,
// and it tells null from an empty string.
TEST(OutputObject, TextsArePublishedOnlyWhenTheyChange)
{
  Zentu::DataModel::Objects::CStringInfo info;
  using CText = Zentu::Audio::Plugin::TMTCaptureObjectFactory<const char*, Zentu::DataModel::Objects::IConstStringInfo>;
  CText text(info, nullptr);
  using Storage = CText::Storage;
  EXPECT_TRUE(Storage::Equals(text.GetCurrentHeld(), nullptr));
  EXPECT_FALSE(Storage::Equals(text.GetCurrentHeld(), ""));
  ASSERT_TRUE(text.Publish(""));
  EXPECT_FALSE(Storage::Equals(text.GetCurrentHeld(), nullptr));
  const std::string longText(1000, 'x');
  ASSERT_TRUE(text.Publish(longText.c_str()));
  std::unique_ptr<char[]> copy(text.CreateValue());
  EXPECT_EQ(std::string(copy.get()), longText);
  // Null after a long text must come back as null, not as an empty string or the old text.
  ASSERT_TRUE(text.Publish(nullptr));
  EXPECT_EQ(text.CreateValue(), nullptr);
}

} // namespace
