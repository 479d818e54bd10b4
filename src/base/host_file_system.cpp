/*
 * Opens files on the host for DOS paths and turns the system's error numbers into numbered errors.
 * Each path goes through hostPath() first. Output is written to a temporary file beside its
 * target, and commit() renames it over the target, so a reader of the target sees the old file or
 * the whole new one. An output destroyed before its commit removes its temporary file, which is
 * also how a failed backup leaves the previous one in place.
 */
#include "base/host_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "base/error.h"
#include "base/temporary_files.h"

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
      // ENOENT lands here together with every error number not listed above.
      return kFileNotFound;
  }
}

int createError(int osError) {
  switch (osError) {
    // Creating a file needs only its directory to exist, so ENOENT means here that the directory
    // is missing, not the file.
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

// Owns the descriptor and closes it when destroyed.
class HostInputFile : public InputFile {
 public:
  explicit HostInputFile(int fd) : fd_(fd) {}
  ~HostInputFile() override { ::close(fd_); }

  size_t read(char* dst, size_t capacity) override {
    for (;;) {
      const ssize_t got = ::read(fd_, dst, capacity);
      if (got >= 0) return static_cast<size_t>(got);
      // A signal that arrives before any byte was read is no error, so the read is tried again.
      if (errno == EINTR) continue;
      raiseError(errno == EISDIR ? kPathFileAccessError : kDeviceIoError, Operation::kRead);
    }
  }

 private:
  int fd_;
};

mode_t newFileMode() {
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives new
  // files the mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Owns the descriptor and the temporary file until the commit. temporary_ must stay declared
// before slot_, whose initializer reads it.
class HostOutputFile : public OutputFile {
 public:
  HostOutputFile(int fd, std::string temporary, std::string target)
      : fd_(fd),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        slot_(TemporaryFiles::remember(temporary_)) {}

  ~HostOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
    // After a commit the temporary name no longer exists. Otherwise the file is removed before its
    // slot is forgotten, so it stays remembered as long as it exists.
    if (!committed_) ::unlink(temporary_.c_str());
    TemporaryFiles::forget(slot_);
  }

  void write(const char* src, size_t n) override {
    while (n > 0) {
      // A write may take only part of the bytes, so the loop goes on from where it stopped. One
      // that takes none counts as a full disk, which also keeps the loop from running forever.
      const ssize_t put = ::write(fd_, src, n);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) raiseError(put == 0 ? kDiskFull : writeError(errno), Operation::kWrite);
      src += put;
      n -= static_cast<size_t>(put);
    }
  }

  void commit() override {
    // The bytes are forced to the disk before the rename, so that the target's name does not come
    // to stand for data not yet stored. EINVAL is let pass, as it means that this kind of file
    // cannot be synced.
    if (::fsync(fd_) != 0 && errno != EINVAL) raiseError(writeError(errno), Operation::kClose);
    const int fd = fd_;
    // Cleared before the close, so that the destructor does not close the descriptor again if the
    // close reports an error.
    fd_ = -1;
    if (::close(fd) != 0) raiseError(writeError(errno), Operation::kClose);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      raiseError(createError(errno), Operation::kClose);
    }
    // Set only after the rename; a failure at an earlier step leaves the temporary file for the
    // destructor to remove.
    committed_ = true;
  }

 private:
  int fd_;
  std::string temporary_;
  std::string target_;
  int slot_;
  bool committed_ = false;
};

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // For "/LOG" this gives an empty string, and the slash that openOutput() adds makes the
  // directory the root again.
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A target that is a symbolic link is written where the link points, so that the link stays.
std::string linkTarget(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  // Given a null buffer, realpath allocates the result, which is freed here once copied.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

}  // namespace

HostFileSystem::HostFileSystem(EnvironmentLookup environment)
    : environment_(std::move(environment)) {
  TemporaryFiles::removeOnSignals();
}

std::unique_ptr<InputFile> HostFileSystem::openInput(std::string_view dosPath) {
  const std::string path = hostPath(dosPath, environment_);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raiseError(openInputError(errno), Operation::kOpenInput);
  struct stat info;
  // Opening a directory for reading succeeds, so it is refused here. The check uses the
  // descriptor, and so concerns the very file that was opened.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    raiseError(kPathFileAccessError, Operation::kOpenInput);
  }
  return std::make_unique<HostInputFile>(fd);
}

std::unique_ptr<OutputFile> HostFileSystem::openOutput(std::string_view dosPath) {
  const std::string path = linkTarget(hostPath(dosPath, environment_, Operation::kOpenOutput));
  struct stat info;
  const bool exists = ::stat(path.c_str(), &info) == 0;
  // A rename needs write permission on the directory only, so without this test a read-only file
  // would be replaced.
  if (exists && (S_ISDIR(info.st_mode) || ::access(path.c_str(), W_OK) != 0)) {
    raiseError(kPathFileAccessError, Operation::kOpenOutput);
  }
  // The temporary file is in the target's own directory because a rename cannot cross file
  // systems. For "/a/LOG" the name starts with "/a/.LOG.mosswick-", and mkostemp fills in the last
  // six characters in place.
  std::string temporary = directoryOf(path) + "/." + nameOf(path) + ".mosswick-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) raiseError(createError(errno), Operation::kOpenOutput);
  // The replacement keeps the permissions, and where allowed the owner, of the file it replaces.
  ::fchmod(fd, exists ? (info.st_mode & 07777) : newFileMode());
  // If the owner cannot be kept, the set-id and sticky bits are dropped, so that they do not apply
  // under another owner: 04755 becomes 0755.
  if (exists && ::fchown(fd, info.st_uid, info.st_gid) != 0) {
    ::fchmod(fd, info.st_mode & 0777);
  }
  return std::make_unique<HostOutputFile>(fd, std::move(temporary), path);
}

std::string HostFileSystem::identity(std::string_view dosPath) {
  // The path is tidied as text, without following links, so two links to one file have different
  // identities.
  return std::filesystem::absolute(hostPath(dosPath, environment_)).lexically_normal().string();
}

void HostFileSystem::keepBackup(std::string_view dosPath, std::string_view backupDosPath) {
  const std::string path = hostPath(dosPath, environment_);
  struct stat info;
  // A missing, empty or irregular file ends the call here, and an existing backup stays as it was.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return;
  std::unique_ptr<InputFile> source = openInput(dosPath);
  std::unique_ptr<OutputFile> backup = openOutput(backupDosPath);
  char block[65536];
  for (size_t got = source->read(block, sizeof block); got > 0;
       got = source->read(block, sizeof block)) {
    backup->write(block, got);
  }
  // Reached only when the whole source has been read and written.
  backup->commit();
}

EnvironmentLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    // A variable that is set but empty gives an empty string, which differs from one not set.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace mosswick
