#include "shell_loader.hpp"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/os_error.hpp"

extern "C" const unsigned char bm_shell_module_start[];
extern "C" const unsigned char bm_shell_module_end[];

namespace bm {
namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "브렐로마시 실행 중 오류: %s\n", why.c_str());
  return 101;
}

// Drops the whole pages of a read-only part of the executable from this process; they are read
// back from the file if touched again. Advice only: a failure changes nothing.
void release_pages(const unsigned char* start, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + size) / page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace

int run_editor(int argc, char** argv) {
  // The module is handed to the dynamic loader through an anonymous memory file, so the program
  // stays one file and nothing is written to disk.
  const int fd = ::memfd_create("brellowmarsh-shell", MFD_CLOEXEC);
  if (fd < 0) return fail(last_os_error());
  const auto size = static_cast<std::size_t>(bm_shell_module_end - bm_shell_module_start);
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, bm_shell_module_start + written, size - written);
    if (n < 0) return fail(last_os_error());
    written += static_cast<std::size_t>(n);
  }
  // The carried bytes are read once; their pages of the executable need not stay in this process.
  release_pages(bm_shell_module_start, size);
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return fail(::dlerror());
  ::close(fd);
  using RunFn = int (*)(int, char**);
  auto run = reinterpret_cast<RunFn>(::dlsym(module, "bm_shell_run"));
  if (run == nullptr) return fail(::dlerror());
  return run(argc, argv);
}

}  // namespace bm
