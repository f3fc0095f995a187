// Loads arbitrary bytes as a settings file into a window of thirteen fake
// controls and aborts when a failed load is not rolled back or a good one
// does not survive a store and reload.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

#include "frame_mutator.h"
#include "load_check.h"

namespace {

std::string folder;

void RemoveFolder() {
  for (const char* name : {"/load.cfg", "/store.cfg"}) ::unlink((folder + name).c_str());
  ::rmdir(folder.c_str());
}

// Files go to memory-backed storage where there is one: every good input
// costs a synced store.
std::string MakeFolder() {
  std::string pattern = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/orbiloq-fuzz-XXXXXX" : "/tmp/orbiloq-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  return MutateMendingFrame(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = MakeFolder();
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string problem = CheckLoad(std::string(reinterpret_cast<const char*>(data), size), folder);
  if (!problem.empty()) {
    std::fprintf(stderr, "settings check failed: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
