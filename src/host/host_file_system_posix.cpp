/*
 * Opens files on POSIX by an open folder and a name in it, and tells what happened to an input
 * file while it was read. Both directions first place the DOS path, record its host path for
 * messages and apply the walk's rights to the folder. Input then follows links to the final entry
 * and opens that; output hands folder and name to a ReplacementFile. An input file keeps its state
 * at opening and a witness of the bytes it delivered, and changedWhileRead judges by these once
 * the reading is over.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "base/error.h"
#include "base/read_witness.h"
#include "host/described_failure.h"
#include "host/file_identity.h"
#include "host/host_file_system.h"
#include "host/replacement_file.h"
#include "host/rewrite_settling.h"
#include "host/system_cause.h"

namespace mosswick {
namespace {

// Causes not listed, ENOENT and ELOOP among them, become kFileNotFound.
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

// Passes errno on beside the number, because the number is coarser: EACCES and EISDIR both give
// kPathFileAccessError.
[[noreturn]] void raiseOpenInputError(int osError) {
  raiseSystemError(openInputError(osError), Operation::kOpenInput,
                   static_cast<unsigned long>(osError));
}

constexpr const char* kNotRegular = "not a regular file";

// A regular file opened for reading, which knows the folder and name it was opened by, to tell
// at the end of its reading whether another file stands there by then.
class HostInputFile : public InputFile {
 public:
  // Takes over `fd`, but duplicates `folder`, so the caller's own descriptor stays the caller's to
  // close. If the duplication fails, folder_ is -1, the name cannot be looked up, and
  // changedWhileRead answers kRewritten.
  HostInputFile(int fd, int folder, std::string name)
      : fd_(fd), folder_(::fcntl(folder, F_DUPFD_CLOEXEC, 0)), name_(std::move(name)) {
    ::fstat(fd_, &atOpening_);
  }
  ~HostInputFile() override {
    ::close(fd_);
    if (folder_ >= 0) ::close(folder_);
  }

  size_t read(char* dst, size_t capacity) override {
    for (;;) {
      const ssize_t got = ::read(fd_, dst, capacity);
      if (got >= 0) {
        // The witness has to see every block in the order delivered, because changedWhileRead
        // checks the file against its record.
        witness_.saw(dst, static_cast<size_t>(got));
        return static_cast<size_t>(got);
      }
      // A signal that arrives before any byte was read is no failure; the same read is tried
      // again.
      if (errno == EINTR) continue;
      raiseSystemError(kDeviceIoError, Operation::kRead, static_cast<unsigned long>(errno));
    }
  }

  // Goes from the cheapest test to the dearest: the identity at the name, then size and time, then
  // the bytes. A log of 1000 bytes that now has 1100 fails the size test and goes to the witness;
  // if that finds nothing rewritten, the answer is kAppended. A change of the time alone takes the
  // same road.
  ReadChange changedWhileRead() override {
    struct stat now;
    if (::fstat(fd_, &now) != 0) return ReadChange::kRewritten;
    // A save that renames a new file over the name leaves fd_ on the old one, whose size and time
    // may stay as they were, so the name itself is looked up.
    if (identityAt(folder_, name_) != identityOf(fd_)) return ReadChange::kRewritten;
    const bool changed = now.st_size != atOpening_.st_size ||
                         now.st_mtim.tv_sec != atOpening_.st_mtim.tv_sec ||
                         now.st_mtim.tv_nsec != atOpening_.st_mtim.tv_nsec;
    if (!changed) return ReadChange::kNone;
    waitForTheWritingToEnd([this] { return size(); }, witness_.read());
    // The size is asked for anew, as the writer may have added bytes since `now` was taken.
    const bool rewritten =
        witness_.rewritten(size(), [this](std::uint64_t offset, char* dst, size_t n) {
          // pread leaves the descriptor's position alone; a failure counts as 0 bytes, as at the
          // end of the file.
          const ssize_t got = ::pread(fd_, dst, n, static_cast<off_t>(offset));
          return got < 0 ? size_t{0} : static_cast<size_t>(got);
        });
    return rewritten ? ReadChange::kRewritten : ReadChange::kAppended;
  }

  std::string identity() const override { return identityOf(fd_); }

 private:
  std::uint64_t size() const {
    struct stat info;
    return ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }

  int fd_;
  int folder_;
  std::string name_;
  // Filled in the constructor, before the first read, so that a change during any read shows
  // against it.
  struct stat atOpening_ {};
  ReadWitness witness_;
};

// Only a regular file is read: a FIFO would wait in open for a writer and a device may never
// end. The test comes before the open, because opening some devices acts on them, and again
// after it, on what was opened.
std::unique_ptr<InputFile> openRegularFile(int folder, const std::string& name,
                                           const WalkRights& rights, const std::string& where) {
  struct stat info;
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) raiseOpenInputError(errno);
  // Links were followed before this call, so a link found here is refused like a device: its own
  // mode is not that of a regular file.
  if (!S_ISREG(info.st_mode)) raiseError(kPathFileAccessError, Operation::kOpenInput, kNotRegular);
  // O_NONBLOCK keeps the open from waiting if the name has become a FIFO since the test, and
  // O_NOFOLLOW refuses a link put there since.
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) raiseOpenInputError(errno);
  // The object owns `fd` from here on, so a refusal below closes it through the destructor.
  auto file = std::make_unique<HostInputFile>(fd, folder, name);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    raiseError(kPathFileAccessError, Operation::kOpenInput, kNotRegular);
  }
  rights.read(fd, where);
  return file;
}

}  // namespace

std::unique_ptr<InputFile> openHostInput(std::string_view dosPath,
                                         const EnvironmentLookup& environment,
                                         std::string& hostPath) {
  return describingFailures(dosPath, hostPath, [&]() -> std::unique_ptr<InputFile> {
    WalkRights rights = WalkRights::ofThisProcess();
    DosPlace<OpenFolder> place = placeDosPath(dosPath, environment, Operation::kOpenInput, rights);
    // Set before the refusals below, so that the host path is known once the place is.
    hostPath = hostPathOf(place);
    // The name is empty when the path leads to a folder itself, which leaves no file to read.
    if (place.name.empty()) raiseError(kPathFileAccessError, Operation::kOpenInput, kNotRegular);
    std::optional<FolderEntry> entry = followLinks(std::move(place.folder), place.name, rights);
    if (!entry) raiseOpenInputError(ENOENT);
    // The rights are applied to the folder the links led to, which need not be the one the DOS
    // path named.
    rights.actIn(entry->folder.fd(), entry->folder.reachedAs(), Operation::kOpenInput);
    return openRegularFile(entry->folder.fd(), entry->name, rights,
                           pathInFolder(entry->folder.reachedAs(), entry->name));
  });
}

std::unique_ptr<OutputFile> openHostOutput(std::string_view dosPath,
                                           std::string_view keepReplacedAs,
                                           const EnvironmentLookup& environment,
                                           std::string& hostPath) {
  // Serves the target and the backup alike; each gets walk rights of its own and its own host path
  // for messages.
  const auto place = [&](std::string_view path, std::string& placedPath) {
    WalkRights rights = WalkRights::ofThisProcess();
    DosPlace<OpenFolder> placed = placeDosPath(path, environment, Operation::kOpenOutput, rights);
    placedPath = hostPathOf(placed);
    if (placed.name.empty()) {
      raiseError(kPathFileAccessError, Operation::kOpenOutput, kNotRegular);
    }
    rights.actIn(placed.folder.fd(), placed.folder.reachedAs(), Operation::kOpenOutput);
    return placed;
  };
  // The target is placed first, so a refusal of it comes before the backup's name is looked at.
  DosPlace<OpenFolder> target =
      describingFailures(dosPath, hostPath, [&] { return place(dosPath, hostPath); });
  std::optional<DosPlace<OpenFolder>> keptAs;
  if (!keepReplacedAs.empty()) {
    std::string keptPath;
    keptAs = describingFailures(keepReplacedAs, keptPath, [&] {
      DosPlace<OpenFolder> placed = place(keepReplacedAs, keptPath);
      // The replaced file goes onto the backup's name, which, as every output name, is left as
      // it is where it is a directory, a device, a FIFO or a socket: say so of that name.
      struct stat info;
      // A backup name where nothing stands yet passes, and so does a link, which is examined
      // itself and not followed.
      if (::fstatat(placed.folder.fd(), placed.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        raiseError(kPathFileAccessError, Operation::kOpenOutput, kNotRegular);
      }
      return placed;
    });
  }
  return describingFailures(dosPath, hostPath, [&]() -> std::unique_ptr<OutputFile> {
    // Descriptor -1 with an empty name stands for no backup.
    const FolderName kept =
        keptAs ? FolderName{keptAs->folder.fd(), keptAs->name} : FolderName{-1, ""};
    return std::make_unique<ReplacementFile>(FolderName{target.folder.fd(), target.name}, kept);
  });
}

EnvironmentLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    // An unset variable gives nullopt, while one set to nothing gives an empty string, so a caller
    // can tell them apart. The value is copied at once, since getenv returns a pointer into
    // storage that a later change of the environment may alter.
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace mosswick
