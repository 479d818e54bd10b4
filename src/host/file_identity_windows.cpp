/*
 * Tells whether a path still leads to the file that was read before. Volume serial number and file
 * index are compared first, then the bytes, since a save in place keeps the first two. The
 * functions that take a path open a handle of their own and close it before they return.
 */
#include "host/file_identity_windows.h"

#include "host/wide_text_windows.h"

namespace mosswick {

std::string identityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  if (::GetFileInformationByHandle(file, &information) == 0) return "";
  return std::to_string(information.dwVolumeSerialNumber) + ":" +
         std::to_string(information.nFileIndexHigh) + ":" +
         std::to_string(information.nFileIndexLow);
}

std::string identityAt(const std::string& path) {
  // An access of 0 asks for no right to the data, so this open also succeeds while another program
  // holds the file without sharing it.
  const HANDLE file = ::CreateFileW(wideText(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string identity = identityOf(file);
  ::CloseHandle(file);
  return identity;
}

void waitWhileAWriterHoldsIt(const std::string& path) {
  constexpr DWORD kLookMilliseconds = 50;
  constexpr int kLooks = 100;
  const std::wstring wide = wideText(path);
  // At most 100 looks with 50 ms of sleep after each refused one: 100 x 50 ms = 5 s. After that it
  // returns as if the file were free.
  for (int look = 0; look < kLooks; ++look) {
    // An open that shares no writing fails while a writer holds the file.
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file);
      return;
    }
    // Waiting helps against a sharing violation alone; a missing file or a denied access ends the
    // wait at once.
    if (::GetLastError() != ERROR_SHARING_VIOLATION) return;
    ::Sleep(kLookMilliseconds);
  }
}

bool holdsAsRead(const std::string& path, const FileAsRead& read) {
  const HANDLE file = ::CreateFileW(wideText(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD refusal = ::GetLastError();
    // A failed open confirms a file read as missing just when the cause is absence; a sharing
    // violation, say, proves nothing and gives false.
    return read.identity.empty() &&
           (refusal == ERROR_FILE_NOT_FOUND || refusal == ERROR_PATH_NOT_FOUND);
  }
  bool same = !read.identity.empty() && identityOf(file) == read.identity;
  std::string held;
  char block[65536];
  for (DWORD got = 0;
       same && ::ReadFile(file, block, sizeof block, &got, nullptr) != 0 && got > 0;) {
    held.append(block, got);
    // Stops as soon as the file holds more than was read: with 10 bytes expected, a first block of
    // 12 settles it. A shorter file is caught by the comparison at the end.
    same = held.size() <= read.bytes.size();
  }
  ::CloseHandle(file);
  return same && held == read.bytes;
}

}  // namespace mosswick
