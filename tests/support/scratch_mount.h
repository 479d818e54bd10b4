#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace mosswick::testing {

// A tmpfs mounted on a directory for the lifetime of the object, when this process may mount.
class ScratchMount {
 public:
  explicit ScratchMount(const std::filesystem::path& at, const std::string& options = "size=1m")
      : at_(at) {
    std::filesystem::create_directories(at);
    mounted_ = ::mount("mosswick-test", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~ScratchMount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool mounted() const { return mounted_; }
  bool makeReadOnly() {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace mosswick::testing
