#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/file_identity.h"

namespace mosswick {
namespace {

std::string identityOf(const struct stat& info) {
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// Whether the rest of the file holds exactly the bytes.
bool readsAs(int fd, const std::string& bytes) {
  std::string held;
  char block[65536];
  for (ssize_t got; (got = ::read(fd, block, sizeof block)) != 0;) {
    if (got < 0) return false;
    held.append(block, static_cast<size_t>(got));
    if (held.size() > bytes.size()) return false;
  }
  return held == bytes;
}

// Whether another program holds the file open for writing: a read lease, which the owner (or
// root) may take, is refused then. Where no lease can be taken (another's file, a file system
// without leases) nothing is known, and no writer is waited for.
bool heldByAWriter(int folder, const std::string& name) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0 && errno == EAGAIN;
  if (!held) ::fcntl(fd, F_SETLEASE, F_UNLCK);
  ::close(fd);
  return held;
}

}  // namespace

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

void waitWhileAWriterHoldsIt(int folder, const std::string& name) {
  constexpr auto kLook = std::chrono::milliseconds(50);
  constexpr int kLooks = 100;
  for (int look = 0; look < kLooks && heldByAWriter(folder, name); ++look) {
    std::this_thread::sleep_for(kLook);
  }
}

std::string identityOf(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 ? identityOf(info) : std::string();
}

std::string identityAt(int folder, const std::string& name) {
  struct stat info;
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? identityOf(info)
                                                                          : std::string();
}

bool holdsAsRead(int folder, const std::string& name, const FileAsRead& read) {
  if (read.identity.empty()) return identityAt(folder, name).empty();
  // The file read may have been read through a link that stands at the name: what it leads to
  // is looked at, a regular file only, as the reading did.
  struct stat led;
  if (::fstatat(folder, name.c_str(), &led, 0) != 0 || !S_ISREG(led.st_mode)) return false;
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool same = identityOf(fd) == read.identity && readsAs(fd, read.bytes);
  ::close(fd);
  return same;
}

}  // namespace mosswick
