#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "base/error.h"
#include "host/host_file_system.h"
#include "host/system_cause.h"

namespace mosswick {
namespace {

int openInputError(int osError) {
  switch (osError) {
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kPathFileAccessError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EIO:
      return kDeviceIoError;
    default:
      return kFileNotFound;
  }
}

[[noreturn]] void raiseOpenInputError(int osError) {
  raiseSystemError(openInputError(osError), Operation::kOpenInput,
                   static_cast<unsigned long>(osError));
}

constexpr const char* kNotRegular = "not a regular file";

class HostInputFile : public InputFile {
 public:
  explicit HostInputFile(int fd) : fd_(fd) {}
  ~HostInputFile() override { ::close(fd_); }

  size_t read(char* dst, size_t capacity) override {
    for (;;) {
      const ssize_t got = ::read(fd_, dst, capacity);
      if (got >= 0) {
        bytesRead_ += static_cast<std::uint64_t>(got);
        return static_cast<size_t>(got);
      }
      if (errno == EINTR) continue;
      raiseSystemError(kDeviceIoError, Operation::kRead, static_cast<unsigned long>(errno));
    }
  }

  bool cutShortWhileRead() override {
    struct stat info;
    return ::fstat(fd_, &info) == 0 && static_cast<std::uint64_t>(info.st_size) < bytesRead_;
  }

 private:
  int fd_;
  std::uint64_t bytesRead_ = 0;
};

}  // namespace

std::unique_ptr<InputFile> openHostInput(const std::string& path) {
  // Only a regular file, after following links, is read: a FIFO would wait in open for a
  // writer and a device may never end. The test comes before the open, because opening some
  // devices acts on them, and again after it, on what was opened.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) raiseOpenInputError(errno);
  if (!S_ISREG(info.st_mode)) raiseError(kPathFileAccessError, Operation::kOpenInput, kNotRegular);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) raiseOpenInputError(errno);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    raiseError(kPathFileAccessError, Operation::kOpenInput, kNotRegular);
  }
  return std::make_unique<HostInputFile>(fd);
}

EnvironmentLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace mosswick
