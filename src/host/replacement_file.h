#pragma once

#include <string>
#include <string_view>

#include "base/file_system.h"

namespace mosswick {

#ifndef _WIN32
// A name in an opened folder (POSIX): the folder's handle, -1 for no name at all.
struct FolderName {
  int folder;
  std::string name;
};
#endif

// A file written beside its target under a hidden name of the program's own and put in the
// target's place at commit, so that the target is either the old file or the whole new one.
// It is noted for the cleanup after a signal (or a console event) before one can come between
// its creation and the note, and removed unless committed. What a run killed outright (SIGKILL,
// a power cut) left beside the same target is removed before it is made: the runs of a board
// take turns, so no other run is writing there.
class ReplacementFile : public OutputFile {
 public:
  // Makes the file beside the target, refusing a target that may not be replaced (a
  // directory, a device, a file that may not be written). When `keptAs` is given, the file
  // that stands at the target is moved there at commit, as it is (a link stays a link), and
  // the replacement is a new file; otherwise it takes the replaced file's owner, where it may,
  // and its permissions. Raises the numbered error of a refusal. On POSIX the target and
  // `keptAs` are names in opened folders, which the file keeps open while it lives; on Windows
  // they are host paths, `keptAs` empty for none.
#ifdef _WIN32
  ReplacementFile(std::string target, std::string keptAs);
#else
  ReplacementFile(const FolderName& target, const FolderName& keptAs);
#endif
  ~ReplacementFile() override;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write(const char* src, size_t n) override;
  void commit() override;
  bool commitInPlaceOf(const FileAsRead& read) override;

 private:
  // Makes what was written whole on the disk and closes it.
  void finishWriting();
#ifdef _WIN32
  void letTheFileGo();
#endif
#ifndef _WIN32
  void make();
  // Puts the file in place where no file stands at the target.
  bool takeTheFreeName();
  // Exchanges the file with the target, and back where what came out is not the file as read.
  bool exchangeWith(const FileAsRead& read);
  // Puts the file in place where the target is the file as read, without an exchange of names.
  bool placeAfterALook(const FileAsRead& read);
  // Moves the file as read, now at the temporary's name, to the backup's name, or removes it.
  void putAsideTheFileRead();
  // A second handle of the file being written, held until it is in place: its lock tells a
  // sweep of another run that the file is no stale one.
  int lockHolder_ = -1;
  // The device and index of the file being written.
  std::string identity_;
#endif
  int fd_ = -1;
  int slot_ = -1;
  std::string temporary_;
  std::string target_;
  std::string keptAs_;
#ifndef _WIN32
  // The folders of the target and of keptAs, held open; -1 for none.
  int targetFolder_ = -1;
  int keptFolder_ = -1;
#endif
  bool committed_ = false;
};

// Removes every replacement file not yet committed; called by the cleanup when the program is
// ending. On POSIX it is safe in a signal handler; on Windows, where the console's handler has
// a thread of its own, no replacement file is made or committed after it began.
void removeUnfinishedReplacements();

// The program's mark in front of a temporary's name: hidden on POSIX, "~" as DOS tools do.
#ifdef _WIN32
inline constexpr std::string_view kTemporaryMark = "~";
#else
inline constexpr std::string_view kTemporaryMark = ".";
#endif
inline constexpr std::string_view kTemporarySuffix = ".mosswick-";
inline constexpr size_t kTemporaryUniqueBytes = 6;

// The pattern of a temporary beside the target: in the target's directory (the part up to the
// last of the separators), the mark, the target's name, the suffix and six bytes to fill.
inline std::string temporaryPatternBeside(const std::string& target, const char* separators) {
  const size_t at = target.find_last_of(separators);
  const size_t nameStart = at == std::string::npos ? 0 : at + 1;
  return target.substr(0, nameStart) + std::string(kTemporaryMark) + target.substr(nameStart) +
         std::string(kTemporarySuffix) + std::string(kTemporaryUniqueBytes, 'X');
}

// Whether a directory entry's name is one of the program's temporaries for the target name.
inline bool isTemporaryNameFor(std::string_view entry, std::string_view targetName) {
  const size_t stem = kTemporaryMark.size() + targetName.size() + kTemporarySuffix.size();
  if (entry.size() != stem + kTemporaryUniqueBytes) return false;
  if (entry.substr(0, kTemporaryMark.size()) != kTemporaryMark ||
      entry.substr(kTemporaryMark.size(), targetName.size()) != targetName ||
      entry.substr(stem - kTemporarySuffix.size(), kTemporarySuffix.size()) != kTemporarySuffix) {
    return false;
  }
  for (const char c : entry.substr(stem)) {
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric) return false;
  }
  return true;
}

}  // namespace mosswick
