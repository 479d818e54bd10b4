#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace mosswick::testing {

// Entries that are neither a regular file nor a link, for the refusals of the host file system.
// A device node is a node of its own with a device's numbers (1, 3 the null device, 1, 5 the
// zero device), so that a program that wrongly opened it for writing would write to that
// device, not to a file elsewhere.
inline void makeFifo(const std::filesystem::path& path) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

inline void makeCharacterDevice(const std::filesystem::path& path, int major, int minor) {
  ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0644, ::makedev(major, minor)), 0) << path;
}

inline void makeSocket(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);
}

}  // namespace mosswick::testing
