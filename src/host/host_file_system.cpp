#include "host/host_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/error.h"
#include "host/signal_cleanup.h"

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

int createError(int osError) {
  switch (osError) {
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case EROFS:
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EIO:
      return kDeviceIoError;
    default:
      return kPathFileAccessError;
  }
}

int writeError(int osError) {
  switch (osError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EROFS:
      return kPermissionDenied;
    default:
      return kDeviceIoError;
  }
}

class HostInputFile : public InputFile {
 public:
  explicit HostInputFile(int fd) : fd_(fd) {}
  ~HostInputFile() override { ::close(fd_); }

  size_t read(char* dst, size_t capacity) override {
    for (;;) {
      const ssize_t got = ::read(fd_, dst, capacity);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno == EINTR) continue;
      raiseError(kDeviceIoError, Operation::kRead);
    }
  }

 private:
  int fd_;
};

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

class HostOutputFile : public OutputFile {
 public:
  HostOutputFile(SignalCleanup::Temporary file, std::string temporary, std::string target)
      : fd_(file.fd),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        slot_(file.slot) {}

  ~HostOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temporary_.c_str());
    SignalCleanup::forgetTemporary(slot_);
  }

  void write(const char* src, size_t n) override {
    while (n > 0) {
      const ssize_t put = ::write(fd_, src, n);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) raiseError(put == 0 ? kDiskFull : writeError(errno), Operation::kWrite);
      src += put;
      n -= static_cast<size_t>(put);
    }
  }

  void commit() override {
    if (::fsync(fd_) != 0 && errno != EINVAL) raiseError(writeError(errno), Operation::kClose);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) raiseError(writeError(errno), Operation::kClose);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      raiseError(createError(errno), Operation::kClose);
    }
    committed_ = true;
  }

 private:
  int fd_;
  std::string temporary_;
  std::string target_;
  int slot_;
  bool committed_ = false;
};

// Refuses a target that may not be replaced: anything but a regular file or a symbolic link,
// and a regular file that may not be written. Gives whether a regular file stands there.
bool checkReplaceable(const std::string& path, struct stat& info) {
  // The name itself is looked at, never what a link there points to: the link is replaced,
  // so that a link planted in a directory that others may write sends no write elsewhere.
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (S_ISLNK(info.st_mode)) return false;
  if (!S_ISREG(info.st_mode)) raiseError(kPathFileAccessError, Operation::kOpenOutput);
  if (::access(path.c_str(), W_OK) != 0) {
    raiseError(errno == EROFS ? kPermissionDenied : kPathFileAccessError, Operation::kOpenOutput);
  }
  return true;
}

// The replacement keeps the owner, where allowed, and the permissions of the file it replaces;
// the owner first, so that no moment has a file of ours with another's set-user-ID bits.
void keepOwnerAndPermissions(int fd, const struct stat& replaced) {
  const bool ownerKept = ::fchown(fd, replaced.st_uid, replaced.st_gid) == 0;
  ::fchmod(fd, replaced.st_mode & (ownerKept ? 07777 : 0777));
}

}  // namespace

HostFileSystem::HostFileSystem(EnvironmentLookup environment)
    : environment_(std::move(environment)) {
  SignalCleanup::install();
}

std::unique_ptr<InputFile> HostFileSystem::openInput(std::string_view dosPath) {
  const std::string path = hostPath(dosPath, environment_, Operation::kOpenInput);
  // Only a regular file, after following links, is read: a FIFO would wait in open for a
  // writer and a device may never end. The test comes before the open, because opening some
  // devices acts on them, and again after it, on what was opened.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) raiseError(openInputError(errno), Operation::kOpenInput);
  if (!S_ISREG(info.st_mode)) raiseError(kPathFileAccessError, Operation::kOpenInput);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) raiseError(openInputError(errno), Operation::kOpenInput);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    raiseError(kPathFileAccessError, Operation::kOpenInput);
  }
  return std::make_unique<HostInputFile>(fd);
}

std::unique_ptr<OutputFile> HostFileSystem::openOutput(std::string_view dosPath) {
  const std::string path = hostPath(dosPath, environment_, Operation::kOpenOutput);
  struct stat replaced;
  const bool replacesFile = checkReplaceable(path, replaced);
  std::string temporary = temporaryPatternBeside(path, "/", ".");
  const SignalCleanup::Temporary file = SignalCleanup::createTemporary(temporary);
  if (file.fd < 0) raiseError(createError(errno), Operation::kOpenOutput);
  if (replacesFile) {
    keepOwnerAndPermissions(file.fd, replaced);
  } else {
    ::fchmod(file.fd, newFileMode());
  }
  return std::make_unique<HostOutputFile>(file, std::move(temporary), path);
}

EnvironmentLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace mosswick
