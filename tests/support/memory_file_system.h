#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/error.h"
#include "base/file_system.h"

namespace mosswick::testing {

// DOS drives in memory: files by upper-cased path, directories that exist, a disk that can
// fill up, reads and file operations that fail where a test plants the failure, and a count
// of the outputs not yet committed.
class MemoryFileSystem : public FileSystem {
 public:
  // Makes a directory (and its parents) exist.
  void addDirectory(const std::string& dosPath);
  // Makes a file exist with these bytes; its directory must exist.
  void setFile(const std::string& dosPath, std::string bytes);
  std::optional<std::string> file(const std::string& dosPath) const;
  // Every file, by upper-cased path.
  const std::map<std::string, std::string>& files() const { return files_; }
  // Makes every read give at most this many bytes, as a pipe or a network share may.
  void limitReads(size_t bytes) { readLimit_ = bytes; }
  // Limits the bytes that all files together may hold; writes past it fail with error 61.
  void setCapacity(size_t bytes) { capacity_ = bytes; }
  // Makes reading this file fail with the error after the given number of bytes.
  void failReadsAfter(const std::string& dosPath, size_t bytes, int error);

  // Rewrites the file in place once a reader has read the given number of bytes of it: it then
  // holds the new bytes, for that reader too. Rewrites planted one after another each come in
  // a reading of their own, in turn.
  void rewriteAfterReading(const std::string& dosPath, size_t bytes, std::string now);
  // Replaces another file once a reader has read the given number of bytes of this one, as a
  // sysop saving an edited file while a run reads the log.
  void replaceAfterReading(const std::string& dosPath, size_t bytes, const std::string& other,
                           std::string now);

  // Runs the step once, just before the next output to this file is put in its place: a save of
  // the sysop's between the run's last look and its rename. A step may call setFile (a new file,
  // as `mv` saves) or saveInPlace (the same file, new bytes, as an editor saving over it does).
  void beforeNextCommit(const std::string& dosPath, std::function<void()> step);
  // Gives the file new bytes in place: the same file, as the system tells it, with other bytes.
  void saveInPlace(const std::string& dosPath, std::string bytes);

  // Makes the n-th file operation from now on (counted from 1: opening, reading, writing,
  // committing) fail with the error; 0 makes none fail.
  void failOperation(size_t n, int error);
  // The file operations done since the last failOperation, the failed one included.
  size_t operations() const { return operations_; }
  // The bytes all reads have given since the file system was made.
  size_t bytesRead() const { return bytesRead_; }

  std::unique_ptr<InputFile> openInput(std::string_view dosPath) override;
  using FileSystem::openOutput;
  std::unique_ptr<OutputFile> openOutput(std::string_view dosPath,
                                         std::string_view keepReplacedAs) override;

  // Bytes held by every file, committed or being written.
  size_t used() const;
  // Files opened for output and neither committed nor dropped yet.
  int openOutputs() const { return openOutputs_; }

 private:
  friend class MemoryOutputFile;
  friend class MemoryInputFile;
  // Counts one file operation and raises the error planted for it.
  void operate(Operation operation);
  std::string key(std::string_view dosPath) const;
  std::string parentOf(const std::string& key) const;
  void checkParent(const std::string& key) const;

  // A new mark for a new file at the key.
  void renew(const std::string& key) { identities_[key] = ++lastIdentity_; }

  std::map<std::string, std::string> files_;
  // Which file stands at each key: a new number for each file made or moved there.
  std::map<std::string, unsigned long> identities_;
  unsigned long lastIdentity_ = 0;
  std::map<std::string, std::function<void()>> beforeCommit_;
  std::set<std::string> directories_{"C:"};
  std::map<std::string, std::pair<size_t, int>> readFailures_;
  // The rewrites planted by the file read: after how many bytes, which file, and its bytes then.
  struct Rewrite {
    size_t after;
    std::string file;
    std::string now;
  };
  std::multimap<std::string, Rewrite> rewrites_;
  size_t capacity_ = static_cast<size_t>(-1);
  size_t readLimit_ = static_cast<size_t>(-1);
  size_t pending_ = 0;
  int openOutputs_ = 0;
  size_t operations_ = 0;
  size_t bytesRead_ = 0;
  size_t failingOperation_ = 0;
  int failingError_ = 0;
};

}  // namespace mosswick::testing
