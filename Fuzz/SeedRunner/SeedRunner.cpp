// The main of a fuzz target built without libFuzzer (the ordinary build, with any compiler): the
// target's entry is given the empty input, as libFuzzer gives it first, then each file named and
// each file of each folder named (not below it), once, in name order. A target that no longer
// compiles, or that fails on a seed of its corpus, fails the build's tests and not only a fuzzing
// run. Ends 0 when every input was taken, saying how many; 1 when a path is not there or cannot be
// read, or the entry refuses an input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Only some targets set up what every input shares.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// The files a path stands for, or false (with a line said) when it cannot be read.
bool AddInputs(const fs::path& path, std::vector<fs::path>& inputs)
{
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A path that is not there is no empty input: a seed named wrong would pass having run nothing.
  if (error)
  {
    std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), error.message().c_str());
    return false;
  }
  if (!fs::is_directory(status))
  {
    inputs.push_back(path);
    return true;
  }
  std::vector<fs::path> found;
  for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error))
  {
    if (entry->is_regular_file(error))
      found.push_back(entry->path());
  }
  if (error)
  {
    std::fprintf(stderr, "cannot list %s: %s\n", path.c_str(), error.message().c_str());
    return false;
  }
  std::sort(found.begin(), found.end());
  inputs.insert(inputs.end(), found.begin(), found.end());
  return true;
}

// The input in a block of its own size, so that a read past its end is one past the block.
bool RunInput(const std::uint8_t* data, std::size_t size, const char* name)
{
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
  std::copy(data, data + size, copy.get());
  const int result = LLVMFuzzerTestOneInput(copy.get(), size);
  // libFuzzer takes 0, and -1 for an input not to keep in the corpus.
  if (result != 0 && result != -1)
  {
    std::fprintf(stderr, "%s: the target returned %d\n", name, result);
    return false;
  }
  return true;
}

bool RunFile(const fs::path& path)
{
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.is_open() || file.bad())
  {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  return RunInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), path.c_str());
}

} // namespace

int main(int argc, char** argv)
{
  if (LLVMFuzzerInitialize != nullptr && LLVMFuzzerInitialize(&argc, &argv) != 0)
  {
    std::fprintf(stderr, "the target's set-up failed\n");
    return 1;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i)
  {
    if (!AddInputs(argv[i], inputs))
      return 1;
  }
  if (!RunInput(nullptr, 0, "the empty input"))
    return 1;
  for (const fs::path& input : inputs)
  {
    if (!RunFile(input))
      return 1;
  }
  std::printf("%zu inputs taken, and the empty one\n", inputs.size());
  return 0;
}
