#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace mosswick {

// A file as a run read it: the file system's mark of which file it was (empty where none was
// there) and every byte it held.
struct FileAsRead {
  std::string identity;
  std::string bytes;
};

// How a file changed between its opening and the end of its reading.
enum class ReadChange {
  kNone,
  // It grew and holds what was read where it was read, as the host appends while it logs.
  kAppended,
  // Anything else: cut short, written again over itself, or another file saved in its place.
  kRewritten,
};

// A file opened for reading; read errors are raised as numbered errors.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Fills dst with up to capacity bytes; 0 at the end of the file.
  virtual size_t read(char* dst, size_t capacity) = 0;
  // How the file changed while it was read: any change of its size, its modification time or
  // of which file stands at its name counts, and what was read may then be of no state the file
  // ever had. A file found shorter than what was read is given a moment to come back before it
  // is taken as it is.
  virtual ReadChange changedWhileRead() = 0;
  // The file system's mark of the file opened: the same for as long as it is that file (on the
  // host its device and index there), another for a file saved in its place.
  virtual std::string identity() const = 0;
};

// A file being written in the place of its target; the target changes only at commit,
// and a file destroyed without commit leaves the target as it was and nothing behind.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes all n bytes or raises the numbered error (kDiskFull when the disk is full).
  virtual void write(const char* src, size_t n) = 0;
  // Puts what was written in the place of the target.
  virtual void commit() = 0;
  // Puts what was written in the place of the target where the target is still the file as
  // read (that file, holding those bytes; no file, where none was read), and gives true; the
  // file read goes to the backup's name, where one was given. Where another file stands there
  // by then (a save of the sysop's while the run went on, by a rename or in place), that file
  // is left as it is, what was written is dropped, and it gives false: no file the run did not
  // read is removed.
  virtual bool commitInPlaceOf(const FileAsRead& read) = 0;
};

// The files of the DOS drives, addressed by DOS paths; refusals are raised as numbered errors.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file (kFileNotFound, kPathFileAccessError, kPathNotFound and the rest of the
  // error table).
  virtual std::unique_ptr<InputFile> openInput(std::string_view dosPath) = 0;
  // Opens a file to create or replace (kPathFileAccessError, kPathNotFound and the rest of the
  // error table). When keepReplacedAs is not empty, the file that stands at dosPath is moved to
  // that path at commit, as it is, and the new one takes its place as a new file; at a plain
  // commit an empty file is not worth keeping and is just replaced, what stood at keepReplacedAs
  // staying as it was.
  virtual std::unique_ptr<OutputFile> openOutput(std::string_view dosPath,
                                                 std::string_view keepReplacedAs) = 0;
  std::unique_ptr<OutputFile> openOutput(std::string_view dosPath) {
    return openOutput(dosPath, {});
  }
  // The host's name of the file at a DOS path, for the lines that tell the sysop of it; empty
  // where the host has no other name for it, or the path leads nowhere.
  virtual std::string hostPathOf(std::string_view /*dosPath*/) { return ""; }
};

}  // namespace mosswick
