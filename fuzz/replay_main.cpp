// Runs a fuzz target over files without libFuzzer: the checked-in corpus as an ordinary test.
// Arguments are files or folders (every regular file directly inside, in name order).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak, so a target without an initializer still links; its address is then null, which main tests
// before calling.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    // With an error code, a missing path does not throw here; it is kept as a file and fails at
    // opening.
    if (fs::is_directory(argv[i], ec)) {
      std::vector<fs::path> inside;
      for (const auto& e : fs::directory_iterator(argv[i], ec))
        if (e.is_regular_file()) inside.push_back(e.path());
      // Directory iteration has no fixed order, so sorting makes runs repeatable.
      std::sort(inside.begin(), inside.end());
      files.insert(files.end(), inside.begin(), inside.end());
    } else {
      files.emplace_back(argv[i]);
    }
  }
  // An empty folder fails the run instead of passing with nothing tested.
  if (files.empty()) {
    std::fprintf(stderr, "no input files\n");
    return 1;
  }
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The result is ignored: a target reports a failure by ending the process, so the final count
    // is printed only when each input got through.
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu inputs\n", files.size());
  return 0;
}
