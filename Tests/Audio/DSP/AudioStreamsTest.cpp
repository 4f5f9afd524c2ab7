/*
 * Checks views over float buffers, the helpers that copy or clear through them, a self-sizing
 * stream and the default port names. The usual path is to fill a vector, lay a view with length,
 * stride and offset over it, run a helper and compare the whole vector, so a write outside the
 * channel shows up as well. Apart from one owning case the views only borrow their storage, so the
 * buffer has to outlive them. Null buffers and stride 0 get their own cases because there the
 * declared length no longer limits a copy.
 */
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;

// Gives each sample its own index as value, so a value read back tells which position it came
// from.
std::vector<float> Ramp(int count)
{
  std::vector<float> values(static_cast<std::size_t>(count));
  std::iota(values.begin(), values.end(), 0.0f);
  return values;
}

TEST(AudioStreamTest, InterleavedChannelIsReadThroughItsStride)
{
  std::vector<float> buffer = Ramp(512);
  CAudioStream right(buffer.data(), 512, 2, 1);
  EXPECT_EQ(256, right.GetLength());
  EXPECT_EQ(2, right.GetStride());
  const IAudioStream& view = right;
  // The pointer already includes the channel offset of 1, so a reader applies only the stride.
  // Sample 255 is float 2 * 255 + 1 = 511, the last of the buffer.
  const float* data = view.GetData();
  for (int k : {0, 1, 2, 255})
    EXPECT_EQ(static_cast<float>(2 * k + 1), data[k * view.GetStride()]) << "sample " << k;
}

TEST(AudioStreamTest, StrideZeroReadsAndWritesOneFloat)
{
  float one = 0.5f;
  CAudioStream missing(&one, 512, 0);
  // With stride 0 the length is reported as given, not derived by a division through the stride.
  EXPECT_EQ(512, missing.GetLength());

  std::vector<float> source = Ramp(8);
  CAudioStream in(source.data(), 8);
  CopyStream(in, missing, 8);
  EXPECT_EQ(7.0f, one); // every sample went onto the same dummy float
}

TEST(AudioStreamTest, OwnedBufferIsReleasedAndCopiesNeverOwn)
{
  CAudioStream owner(new float[4](), 4, 1, 0, /*owned*/ true);
  // The copy shares the pointer without owning it, so it is valid only while the owner keeps the
  // buffer. Being declared later, it is destroyed first.
  CAudioStream copy(owner);
  EXPECT_TRUE(owner.IsOwned());
  EXPECT_FALSE(copy.IsOwned());
  EXPECT_EQ(owner.GetData(), copy.GetData());
  // Re-pointing the owner at its own buffer keeps it; the sanitizer build sees any leak or
  // double delete here.
  owner.Set(owner.GetBuffer(), 2, 2);
  EXPECT_TRUE(owner.IsOwned());
}

TEST(AudioStreamTest, EmptyStreamsAreOneSilentStreamOfAnyLength)
{
  CEmptyStreams silence(2, 64);
  ASSERT_EQ(2, silence.GetCount());
  EXPECT_EQ(silence.Get(0), silence.Get(1));
  const IAudioStream& stream = *silence.Get(1);
  EXPECT_EQ(64, stream.GetLength());
  EXPECT_EQ(0, stream.GetStride());
  ASSERT_NE(nullptr, stream.GetData());
  EXPECT_EQ(0.0f, *stream.GetData());
  // The const view yields a readable zero while the writable pointer is null, so code that writes
  // must treat null as a stream to skip.
  EXPECT_EQ(nullptr, silence.Get(0)->GetData());

  // Zero-filling or copying onto silence is harmless.
  ZeroStreams(silence);
  std::vector<float> source = Ramp(64);
  CAudioStream in(source.data(), 64);
  CopyStream(in, *silence.Get(0), 64);
  // Had the copy written through stride 0, the shared zero would now hold 63, the last source
  // sample.
  EXPECT_EQ(0.0f, *stream.GetData());
}

TEST(AudioStreamTest, ZeroStreamsClearsOnlyTheChannelsSamples)
{
  std::vector<float> buffer(8, 1.0f);
  CAudioStream streams[] = {CAudioStream(buffer.data(), 8, 2, 0)};
  CAudioStreams vector(streams, 1);
  ZeroStreams(vector);
  // Stride 2 over 8 floats gives 4 samples at indices 0, 2, 4 and 6; the ones left between them
  // belong to the other channel.
  EXPECT_EQ((std::vector<float>{0, 1, 0, 1, 0, 1, 0, 1}), buffer);
}

struct CopyCase
{
  const char* name;
  int inputs;
  int outputs;
  // Both outputs start at -1, so -1 in an expectation means the channel was not touched.
  std::vector<float> expectedFirst;
  std::vector<float> expectedSecond;
};

class CopyStreamsTest : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(CopyStreamsTest, CopiesChannelsBelowBothCounts)
{
  const CopyCase& c = GetParam();
  std::vector<float> a{1, 2, 3}, b{4, 5, 6};
  std::vector<float> x(3, -1.0f), y(3, -1.0f);
  CAudioStream in[] = {CAudioStream(a.data(), 3), CAudioStream(b.data(), 3)};
  CAudioStream out[] = {CAudioStream(x.data(), 3), CAudioStream(y.data(), 3)};
  // Both arrays hold two streams; only the counts passed here hide the second one.
  CAudioStreams inputs(in, c.inputs);
  CAudioStreams outputs(out, c.outputs);
  CopyStreams(inputs, outputs, 3);
  EXPECT_EQ(c.expectedFirst, x);
  EXPECT_EQ(c.expectedSecond, y);
}

// OneInTwoOut fixes the rule for surplus outputs: a channel without a matching input keeps its old
// samples and is not cleared.
INSTANTIATE_TEST_SUITE_P(Counts, CopyStreamsTest,
                         ::testing::Values(CopyCase{"TwoInOneOut", 2, 1, {1, 2, 3}, {-1, -1, -1}},
                                           CopyCase{"OneInTwoOut", 1, 2, {1, 2, 3}, {-1, -1, -1}},
                                           CopyCase{"TwoInTwoOut", 2, 2, {1, 2, 3}, {4, 5, 6}},
                                           CopyCase{"NoInputs", 0, 2, {-1, -1, -1}, {-1, -1, -1}}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(CopyStreamTest, StridedCopyNeverRunsPastEitherStream)
{
  std::vector<float> interleaved = Ramp(8); // 4 frames of 2 channels
  std::vector<float> mono(6, -1.0f);
  CAudioStream left(interleaved.data(), 8, 2, 0);
  CAudioStream out(mono.data(), 6);
  // 100 samples are asked for, but left has 8 / 2 = 4 and out has 6, so the shortest, 4, decides.
  CopyStream(left, out, 100);
  EXPECT_EQ((std::vector<float>{0, 2, 4, 6, -1, -1}), mono);
}

TEST(CopyStreamTest, CopyOntoItselfDoesNothingAndANullSourceIsSilence)
{
  std::vector<float> buffer{1, 2, 3, 4};
  CAudioStream stream(buffer.data(), 4);
  CAudioStream same(buffer.data(), 4);
  CopyStream(stream, same, 4);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), buffer);

  CAudioStream nothing;
  CopyStream(nothing, stream, 4);
  EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), buffer);
}

TEST(CopyStreamTest, MissingChannelsServeABlockOfAnyLength)
{
  std::vector<float> block(4, -1.0f);
  CAudioStream out(block.data(), 4);

  // A host channel that is one float read through stride 0 fills the whole block.
  float dummy = 0.25f;
  CAudioStream oneFloat(&dummy, 1, 0);
  // A length of 1 would cap a strided copy at one sample; stride 0 lifts that cap, for a source
  // here and for a destination below.
  CopyStream(oneFloat, out, 4);
  EXPECT_EQ(std::vector<float>(4, 0.25f), block);
  std::vector<float> source = Ramp(4);
  CopyStream(CAudioStream(source.data(), 4), oneFloat, 4);
  EXPECT_EQ(3.0f, dummy);

  // No buffer at all, even at a channel offset: reads as silence, cannot be written.
  CAudioStream absent(nullptr, 8, 2, 1);
  // The offset must not be added to a null buffer, since the result would pass a null check.
  EXPECT_EQ(nullptr, absent.GetData());
  EXPECT_EQ(nullptr, static_cast<const CAudioStream&>(absent).GetData());
  CopyStream(absent, out, 4);
  EXPECT_EQ(std::vector<float>(4, 0.0f), block);
  CopyStream(out, absent, 4);
  CAudioStreams channels(&absent, 1);
  ZeroStreams(channels);
}

TEST(AudioStreamVectorsTest, NullArraysAndStreamsGiveNoChannels)
{
  CAudioStreams none(nullptr, 4);
  // The requested count of 4 is dropped with the null array, so a loop over the count never
  // reaches it.
  EXPECT_EQ(0, none.GetCount());
  CAudioStreamToStreams noStream(nullptr);
  EXPECT_EQ(0, noStream.GetCount());

  float sample = 0.0f;
  CAudioStream stream(&sample, 1);
  CAudioStreamToStreams one(&stream);
  ASSERT_EQ(1, one.GetCount());
  EXPECT_EQ(&stream, one.Get(0));
}

TEST(DynamicAudioStreamTest, StorageGrowsToTheLargestBlockAndIsNotShrunk)
{
  CDynamicAudioStream stream;
  stream.Resize(512, false);
  // Kept to detect a reallocation: shrinking to 64 and growing back to 512 must return the same
  // pointer.
  const float* storage = stream.GetData();
  stream.Resize(64, false);
  stream.Resize(512, false);
  EXPECT_EQ(storage, stream.GetData());
  EXPECT_EQ(512, stream.GetLength());
  EXPECT_EQ(1, stream.GetStride());
  // With true as second argument the storage shrinks too, down to capacity 0.
  stream.Resize(0, true);
  EXPECT_EQ(0, stream.GetCapacity());
}

TEST(ProcessInfoTest, DefaultPortsAreNamedInAndOut)
{
  CProcessInfo mono(1, 0);
  ASSERT_EQ(1, mono.GetInputs().GetCount());
  EXPECT_STREQ("In", mono.GetInputs().Get(0)->GetName());
  EXPECT_EQ(0, mono.GetOutputs().GetCount());

  CInputInfo named[] = {CInputInfo("Left"), CInputInfo("Right")};
  CProcessInfo stereo(2, 1, named);
  // The cast picks construction from the interface instead of the copy constructor.
  CProcessInfo copy(static_cast<const IProcessInfo&>(stereo));
  EXPECT_STREQ("Right", copy.GetInputs().Get(1)->GetName());
  EXPECT_STREQ("Out", copy.GetOutputs().Get(0)->GetName());
}

} // namespace
