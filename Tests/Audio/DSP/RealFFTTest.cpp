/*
 * Tests an in-place FFT of real data whose length is a power of two, mainly by comparing it with a
 * directly summed transform. The spectrum is packed into the input's own length: slot 0 holds the
 * sum, slot 1 the bin at half the length, and slots 2k and 2k+1 the cosine and sine sums of bin k.
 * SetCount with a new length marks the tables as stale and the next Forward rebuilds them, so the
 * tests that look at the tables run a transform first.
 */
#include "Zentu/Audio/DSP/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Zentu::Audio::DSP::Algorithm::TFFT;

// The packed spectrum computed term by term in long double.
std::vector<double> DirectDFT(const std::vector<double>& x)
{
  const int n = static_cast<int>(x.size());
  const long double twoPi = 8.0L * std::atan(1.0L);
  std::vector<long double> cosine(x.size());
  std::vector<long double> sine(x.size());
  for (int j = 0; j < n; ++j)
  {
    cosine[static_cast<std::size_t>(j)] = std::cos(twoPi * j / n);
    sine[static_cast<std::size_t>(j)] = std::sin(twoPi * j / n);
  }
  std::vector<double> out(x.size());
  for (int k = 0; k <= n / 2; ++k)
  {
    long double re = 0.0L;
    long double im = 0.0L;
    // The phase is j * k modulo n, kept by adding k each time. It indexes one turn of exact table
    // entries, so no large angle has to be reduced and the reference stays accurate.
    for (int j = 0, phase = 0; j < n; ++j, phase = (phase + k) % n)
    {
      re += x[static_cast<std::size_t>(j)] * cosine[static_cast<std::size_t>(phase)];
      // The sine sum is added with a plus sign, the convention the transform under test uses for
      // its odd slots.
      im += x[static_cast<std::size_t>(j)] * sine[static_cast<std::size_t>(phase)];
    }
    // The sine sums of bin 0 and bin n/2 are zero for real input, so their two cosine sums can
    // share the first two slots. For n = 2 these are the only bins.
    if (k == 0)
      out[0] = static_cast<double>(re);
    else if (k == n / 2)
      out[1] = static_cast<double>(re);
    else
    {
      out[static_cast<std::size_t>(2 * k)] = static_cast<double>(re);
      out[static_cast<std::size_t>(2 * k + 1)] = static_cast<double>(im);
    }
  }
  return out;
}

// The fixed seed makes the signal repeatable: the same length and seed give the same data on each
// call.
std::vector<double> RandomSignal(int n, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& v : x)
    v = uniform(generator);
  return x;
}

void ExpectMatchesDirectDFT(TFFT<double>& fft, const std::vector<double>& x)
{
  std::vector<double> data = x;
  fft.Forward(data.data());
  const std::vector<double> expected = DirectDFT(x);
  // Rounding error adds up with the length, so the bound grows with it: about 2e-9 for 2048
  // values.
  const double tolerance = 1e-12 * x.size();
  for (std::size_t i = 0; i < x.size(); ++i)
    ASSERT_NEAR(expected[i], data[i], tolerance) << "n = " << x.size() << ", index " << i;
}

TEST(RealFFT, SmallSizesGiveTheSumsAndDifferences)
{
  TFFT<double> fft;
  fft.SetCount(2);
  double two[] = {3.0, 5.0};
  fft.Forward(two);
  EXPECT_EQ(8.0, two[0]);
  EXPECT_EQ(-2.0, two[1]);

  fft.SetCount(4);
  double four[] = {1.0, 2.0, 4.0, 8.0};
  fft.Forward(four);
  EXPECT_EQ(15.0, four[0]); // x0+x1+x2+x3
  EXPECT_EQ(-5.0, four[1]); // x0-x1+x2-x3
  EXPECT_EQ(-3.0, four[2]); // x0-x2
  // 2 - 8 = -6 also fixes the sign convention: a transform with negated sines would give 6 here.
  EXPECT_EQ(-6.0, four[3]); // x1-x3
}

TEST(RealFFT, ImpulseGivesAFlatSpectrum)
{
  TFFT<double> fft;
  fft.SetCount(64);
  std::vector<double> data(64, 0.0);
  // With the impulse at index 0 the only non-zero term has cosine 1 and sine 0, so each bin has
  // real part 1 and imaginary part 0.
  data[0] = 1.0;
  fft.Forward(data.data());
  EXPECT_DOUBLE_EQ(1.0, data[0]);
  EXPECT_DOUBLE_EQ(1.0, data[1]);
  for (int k = 1; k < 32; ++k)
  {
    EXPECT_NEAR(1.0, data[static_cast<std::size_t>(2 * k)], 1e-14) << k;
    EXPECT_NEAR(0.0, data[static_cast<std::size_t>(2 * k + 1)], 1e-14) << k;
  }
}

TEST(RealFFT, CosineAndSineOfOneBin)
{
  const int n = 256;
  const double twoPi = 8.0 * std::atan(1.0);
  TFFT<double> fft;
  fft.SetCount(n);
  // These are the first and last ordinary bins and two between them, one at a quarter of the
  // length. Bins 0 and 128 are left out because they are packed differently and do not have the
  // n/2 peak.
  for (int k0 : {1, 5, 64, 127})
  {
    std::vector<double> cosine(n);
    std::vector<double> sine(n);
    for (int j = 0; j < n; ++j)
    {
      cosine[static_cast<std::size_t>(j)] = std::cos(twoPi * j * k0 / n);
      sine[static_cast<std::size_t>(j)] = std::sin(twoPi * j * k0 / n);
    }
    fft.Forward(cosine.data());
    fft.Forward(sine.data());
    EXPECT_NEAR(n / 2.0, cosine[static_cast<std::size_t>(2 * k0)], 1e-11) << k0;
    EXPECT_NEAR(n / 2.0, sine[static_cast<std::size_t>(2 * k0 + 1)], 1e-11) << k0;
    for (int k = 1; k < n / 2; ++k)
    {
      if (k == k0)
        continue;
      const double pc = cosine[2 * k] * cosine[2 * k] + cosine[2 * k + 1] * cosine[2 * k + 1];
      const double ps = sine[2 * k] * sine[2 * k] + sine[2 * k + 1] * sine[2 * k + 1];
      // The bound applies to a squared magnitude, so 1e-20 allows an amplitude of 1e-10 in the
      // other bins.
      ASSERT_NEAR(0.0, pc, 1e-20) << k0 << " bin " << k;
      ASSERT_NEAR(0.0, ps, 1e-20) << k0 << " bin " << k;
    }
  }
}

TEST(RealFFT, EverySizeMatchesADirectDFT)
{
  TFFT<double> fft;
  for (int n = 2; n <= 2048; n *= 2)
  {
    fft.SetCount(n);
    ExpectMatchesDirectDFT(fft, RandomSignal(n, static_cast<unsigned>(n)));
  }
}

TEST(RealFFT, SizesInTurnRebuildTheTables)
{
  TFFT<double> fft;
  // The lengths go up and then back to 64, so tables left over from a larger transform must be
  // replaced as well.
  for (int n : {16, 64, 1024, 8192, 64})
  {
    fft.SetCount(n);
    // Entry 0 of the work area is 0 while the tables are stale; the transform sets it to n/4,
    // which is 4 for a length of 16.
    EXPECT_EQ(0, fft.GetWorkArea()[0]) << n;
    ExpectMatchesDirectDFT(fft, RandomSignal(n, 7u + static_cast<unsigned>(n)));
    EXPECT_EQ(n / 4, fft.GetWorkArea()[0]) << n;
    EXPECT_EQ(n / 4, fft.GetWorkArea()[1]) << n;
  }
}

TEST(RealFFT, SameCountKeepsTheTables)
{
  TFFT<double> fft;
  fft.SetCount(128);
  std::vector<double> data = RandomSignal(128, 1u);
  fft.Forward(data.data());
  const std::vector<double> table(fft.GetTable().begin(), fft.GetTable().end());
  fft.SetCount(128);
  // Still 128 / 4 = 32 and not 0, so setting the same count did not mark the tables as stale.
  EXPECT_EQ(32, fft.GetWorkArea()[0]);
  EXPECT_EQ(table, std::vector<double>(fft.GetTable().begin(), fft.GetTable().end()));
}

TEST(RealFFT, TableLayout)
{
  const int n = 256; // nw = nc = 64
  TFFT<double> fft;
  fft.SetCount(n);
  std::vector<double> data(n, 0.0);
  fft.Forward(data.data());

  const double quarterPi = std::atan(1.0);
  const auto& w = fft.GetTable();
  const auto& ip = fft.GetWorkArea();
  ASSERT_EQ(n, w.GetSize());
  // The square root of 256 plus 2 makes 18 entries, the first two being the table sizes checked
  // below.
  ASSERT_EQ(static_cast<int>(std::sqrt(256.0f)) + 2, ip.GetSize());
  EXPECT_EQ(64, ip[0]);
  EXPECT_EQ(64, ip[1]);
  // Bit-reversal seeds: [2] = 0, [3] = 16, then one widening step (nw = 64 > 32).
  EXPECT_EQ(0, ip[2]);
  EXPECT_EQ(16, ip[3]);
  // Each seed times four gives entries 4 and 5 (0 and 64), and adding 32 gives entries 6 and 7 (32
  // and 96).
  EXPECT_EQ(0, ip[4]);
  EXPECT_EQ(64, ip[5]);
  EXPECT_EQ(32, ip[6]);
  EXPECT_EQ(96, ip[7]);

  // Complex part: h = 32, delta = (pi/4)/32.
  const double delta = quarterPi / 32;
  EXPECT_EQ(1.0, w[0]);
  EXPECT_DOUBLE_EQ(std::cos(quarterPi), w[1]);
  EXPECT_DOUBLE_EQ(0.5 / std::cos(2 * delta), w[2]);
  EXPECT_DOUBLE_EQ(0.5 / std::cos(6 * delta), w[3]);
  EXPECT_DOUBLE_EQ(std::cos(8 * delta), w[8]);
  EXPECT_DOUBLE_EQ(std::sin(8 * delta), w[9]);
  EXPECT_DOUBLE_EQ(std::cos(24 * delta), w[10]);
  EXPECT_DOUBLE_EQ(-std::sin(24 * delta), w[11]);
  // First sub-table at 32 (h = 16): [34] = 0.5 / [4], [36..39] = [8..11].
  EXPECT_EQ(1.0, w[32]);
  EXPECT_DOUBLE_EQ(0.5 / w[4], w[34]);
  EXPECT_DOUBLE_EQ(0.5 / w[6], w[35]);
  // Exact equality is expected here because these entries repeat earlier ones without new
  // arithmetic.
  EXPECT_EQ(w[8], w[36]);
  EXPECT_EQ(w[11], w[39]);

  // Real part at 64: g = 32, epsilon = (pi/4)/32.
  const double* c = w.GetData() + 64;
  EXPECT_DOUBLE_EQ(std::cos(quarterPi), c[0]);
  EXPECT_DOUBLE_EQ(0.5 * std::cos(quarterPi), c[32]);
  // Half cosines run up from the start and half sines lie mirrored at the end, meeting at entry
  // 32. The step equals delta because this part also divides pi/4 by 32.
  EXPECT_DOUBLE_EQ(0.5 * std::cos(5 * delta), c[5]);
  EXPECT_DOUBLE_EQ(0.5 * std::sin(5 * delta), c[64 - 5]);
}

TEST(RealFFT, CopyTransformsWithTheSourceTables)
{
  TFFT<double> source;
  source.SetCount(512);
  std::vector<double> first = RandomSignal(512, 3u);
  source.Forward(first.data());

  TFFT<double> copy(source);
  EXPECT_EQ(512, copy.GetCount());
  EXPECT_EQ(128, copy.GetWorkArea()[0]); // not stale: no rebuild needed
  std::vector<double> a = RandomSignal(512, 4u);
  std::vector<double> b = a;
  source.Forward(a.data());
  copy.Forward(b.data());
  EXPECT_EQ(a, b);

  TFFT<double> assigned;
  assigned = copy;
  // The same seed as for the first signal gives the same input, so the result can be compared
  // exactly with the source's output.
  std::vector<double> c = RandomSignal(512, 4u);
  assigned.Forward(c.data());
  EXPECT_EQ(a, c);
}

TEST(RealFFT, InvalidCountOrBufferLeavesTheDataAlone)
{
  TFFT<double> fft;
  // Six values, so that a count of 6 would stay inside the buffer even if it were processed.
  std::vector<double> data = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  const std::vector<double> original = data;
  fft.Forward(data.data()); // count 0
  EXPECT_EQ(original, data);
  fft.SetCount(6); // not a power of two
  fft.Forward(data.data());
  EXPECT_EQ(original, data);
  fft.SetCount(1);
  fft.Forward(data.data());
  EXPECT_EQ(original, data);
  fft.SetCount(-8);
  EXPECT_EQ(0, fft.GetCount());
  fft.SetCount(4);
  // The count is valid this time, so it is the null buffer alone that must make the call return.
  fft.Forward(nullptr);
}

} // namespace
