/*
 * Keeps the drives of a test in maps by normalised path and hands out readers and writers that
 * work on them. A writer gathers its bytes apart and puts them in the file map only when it
 * commits, so until then readers and lookups see the old file. A reader works on a copy taken at
 * opening and compares it with the map when asked whether the file changed. Opening, reading,
 * writing and committing first pass through one shared counter, which is where a planted failure
 * strikes. Readers and writers hold a reference to the file system, so it must outlive them.
 */
#include "support/memory_file_system.h"

#include <algorithm>

#include "base/error.h"
#include "base/read_witness.h"

namespace mosswick::testing {

class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& fileSystem, std::string key, std::string keptAs)
      : fileSystem_(fileSystem), key_(std::move(key)), keptAs_(std::move(keptAs)) {
    ++fileSystem_.openOutputs_;
  }
  // Dropping an uncommitted output gives its bytes back to the disk and leaves the standing file
  // alone. After a commit the buffer is empty, so nothing is subtracted twice.
  ~MemoryOutputFile() override {
    fileSystem_.pending_ -= bytes_.size();
    if (!committed_) --fileSystem_.openOutputs_;
  }

  void write(const char* src, size_t n) override {
    fileSystem_.operate(Operation::kWrite);
    // The old file and other unfinished outputs count too: with a capacity of 100 and 90 bytes
    // used, 10 more fit and 11 raise the error with nothing appended.
    if (fileSystem_.used() + n > fileSystem_.capacity_) {
      raiseError(kDiskFull, Operation::kWrite);
    }
    bytes_.append(src, n);
    fileSystem_.pending_ += n;
  }

  void commit() override {
    fileSystem_.operate(Operation::kClose);
    // The planted save must come before the lookup, so that the file kept as backup is the one the
    // save left. An empty or absent file is not kept, and an earlier backup then stays.
    saveOfTheSysop();
    const auto replaced = fileSystem_.files_.find(key_);
    if (!keptAs_.empty() && replaced != fileSystem_.files_.end() && !replaced->second.empty()) {
      keepReplaced();
    }
    place();
  }

  bool commitInPlaceOf(const FileAsRead& read) override {
    fileSystem_.operate(Operation::kClose);
    saveOfTheSysop();
    const auto standing = fileSystem_.files_.find(key_);
    // An empty identity means that the reader found no file, so there must still be none.
    // Otherwise the number reveals a new file even with equal bytes, and the bytes reveal a save
    // in place, which keeps the number.
    const bool asRead = read.identity.empty()
                            ? standing == fileSystem_.files_.end()
                            : standing != fileSystem_.files_.end() &&
                                  identity(fileSystem_.identities_[key_]) == read.identity &&
                                  standing->second == read.bytes;
    if (!asRead) {
      // A refusal drops the new bytes and leaves the standing file as it is. Setting the flag here
      // keeps the destructor from lowering the count of open outputs a second time.
      fileSystem_.pending_ -= bytes_.size();
      bytes_.clear();
      committed_ = true;
      --fileSystem_.openOutputs_;
      return false;
    }
    if (!keptAs_.empty() && !read.identity.empty()) keepReplaced();
    place();
    return true;
  }

  // The text is never empty, which leaves the empty identity free to mean that no file was there.
  static std::string identity(unsigned long number) { return "memory:" + std::to_string(number); }

 private:
  MemoryFileSystem& fileSystem_;
  std::string key_;
  std::string keptAs_;
  std::string bytes_;
  bool committed_ = false;

  void saveOfTheSysop() {
    const auto step = fileSystem_.beforeCommit_.find(key_);
    if (step == fileSystem_.beforeCommit_.end()) return;
    // The step is taken out of the map before it runs, so it runs once and may itself plant
    // another step for the same file.
    const std::function<void()> save = std::move(step->second);
    fileSystem_.beforeCommit_.erase(step);
    save();
  }
  // The number goes along with the bytes, as in a rename. The entry at the old key is left moved
  // from, so place() has to follow at once.
  void keepReplaced() {
    fileSystem_.files_[keptAs_] = std::move(fileSystem_.files_[key_]);
    fileSystem_.identities_[keptAs_] = fileSystem_.identities_[key_];
  }
  void place() {
    // The bytes leave the pending total before they join the files; otherwise used() would count
    // them twice.
    fileSystem_.pending_ -= bytes_.size();
    fileSystem_.files_[key_] = std::move(bytes_);
    fileSystem_.renew(key_);
    bytes_.clear();
    committed_ = true;
    --fileSystem_.openOutputs_;
  }
};

class MemoryInputFile : public InputFile {
 public:
  // The initialisers build on one another in the order of the fields: the key finds the bytes and
  // the identity, and the opening copy is made from those bytes.
  MemoryInputFile(MemoryFileSystem& fileSystem, std::string key, size_t failAfter, int error)
      : fileSystem_(fileSystem),
        key_(std::move(key)),
        bytes_(fileSystem.files_[key_]),
        identity_(MemoryOutputFile::identity(fileSystem.identities_[key_])),
        atOpening_(bytes_),
        failAfter_(failAfter),
        error_(error) {}

  size_t read(char* dst, size_t capacity) override {
    fileSystem_.operate(Operation::kRead);
    rewriteWhenPlanted();
    // With a failure after 10 bytes and reads of 4, the reads give 4, 4 and 2 bytes, and the
    // fourth raises the error. A failure planted past the end of the file is not reached.
    if (position_ >= failAfter_) raiseError(error_, Operation::kRead);
    const size_t n =
        std::min({capacity, fileSystem_.readLimit_,
                  bytes_.size() - std::min(position_, bytes_.size()), failAfter_ - position_});
    std::copy_n(bytes_.data() + position_, n, dst);
    witness_.saw(dst, n);
    position_ += n;
    fileSystem_.bytesRead_ += n;
    return n;
  }

  std::string identity() const override { return identity_; }

  ReadChange changedWhileRead() override {
    // A new number settles it without comparing bytes. With the same number, equal bytes mean no
    // change, and otherwise the witness of the bytes handed out tells a rewrite from an append.
    if (MemoryOutputFile::identity(fileSystem_.identities_[key_]) != identity_) {
      return ReadChange::kRewritten;
    }
    const std::string& now = fileSystem_.files_[key_];
    if (now == atOpening_) return ReadChange::kNone;
    const bool rewritten =
        witness_.rewritten(now.size(), [&now](std::uint64_t offset, char* dst, size_t n) {
          const size_t at = std::min<size_t>(offset, now.size());
          const size_t got = std::min(n, now.size() - at);
          std::copy_n(now.data() + at, got, dst);
          return got;
        });
    return rewritten ? ReadChange::kRewritten : ReadChange::kAppended;
  }

 private:
  // A file rewritten in place: what is read from now on is the new file; one rewrite a reading.
  void rewriteWhenPlanted() {
    const auto rewrite = fileSystem_.rewrites_.find(key_);
    if (rewritten_ || rewrite == fileSystem_.rewrites_.end() || position_ < rewrite->second.after) {
      return;
    }
    fileSystem_.files_[rewrite->second.file] = rewrite->second.now;
    // The position stays where it was: after 4 bytes of AAAABBBB, a rewrite to CCCCDDDD makes the
    // next read go on with DDDD.
    if (rewrite->second.file == key_) bytes_ = rewrite->second.now;
    // Only another file gets a new number. The file being read keeps its own, so its rewrite has
    // to be found by its bytes.
    if (rewrite->second.file != key_) fileSystem_.renew(rewrite->second.file);
    fileSystem_.rewrites_.erase(rewrite);
    rewritten_ = true;
  }

  MemoryFileSystem& fileSystem_;
  std::string key_;
  std::string bytes_;
  std::string identity_;
  std::string atOpening_;
  size_t position_ = 0;
  ReadWitness witness_;
  bool rewritten_ = false;
  size_t failAfter_;
  int error_;
};

void MemoryFileSystem::rewriteAfterReading(const std::string& dosPath, size_t bytes,
                                           std::string now) {
  rewrites_.emplace(key(dosPath), Rewrite{bytes, key(dosPath), std::move(now)});
}

void MemoryFileSystem::replaceAfterReading(const std::string& dosPath, size_t bytes,
                                           const std::string& other, std::string now) {
  rewrites_.emplace(key(dosPath), Rewrite{bytes, key(other), std::move(now)});
}

void MemoryFileSystem::failOperation(size_t n, int error) {
  operations_ = 0;
  failingOperation_ = n;
  failingError_ = error;
}

void MemoryFileSystem::operate(Operation operation) {
  // The count rises before the comparison, so 0 matches no operation. It goes on past the failure,
  // so later operations succeed again.
  if (++operations_ == failingOperation_) raiseError(failingError_, operation);
}

// Makes one spelling of each path: c:/sf//work/ and \SF\WORK both become C:\SF\WORK. Only the
// letters a to z are raised; other bytes stay as they are.
std::string MemoryFileSystem::key(std::string_view dosPath) const {
  std::string path(dosPath);
  if (path.size() < 2 || path[1] != ':') path = "C:" + path;
  std::string normal;
  for (char c : path) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : (c == '/' ? '\\' : c);
    if (upper == '\\' && (normal.empty() || normal.back() == '\\')) continue;
    normal += upper;
  }
  if (!normal.empty() && normal.back() == '\\') normal.pop_back();
  return normal;
}

std::string MemoryFileSystem::parentOf(const std::string& key) const {
  const size_t slash = key.rfind('\\');
  return slash == std::string::npos ? key.substr(0, 2) : key.substr(0, slash);
}

void MemoryFileSystem::checkParent(const std::string& key) const {
  if (!directories_.count(parentOf(key))) raiseError(kPathNotFound, Operation::kOpenInput);
}

void MemoryFileSystem::addDirectory(const std::string& dosPath) {
  // The loop ends at the bare drive, two characters long: C:\SF\WORK adds itself and C:\SF.
  for (std::string path = key(dosPath); path.size() > 2; path = parentOf(path)) {
    directories_.insert(path);
  }
}

void MemoryFileSystem::setFile(const std::string& dosPath, std::string bytes) {
  files_[key(dosPath)] = std::move(bytes);
  renew(key(dosPath));
}

void MemoryFileSystem::saveInPlace(const std::string& dosPath, std::string bytes) {
  files_[key(dosPath)] = std::move(bytes);
}

void MemoryFileSystem::beforeNextCommit(const std::string& dosPath, std::function<void()> step) {
  beforeCommit_[key(dosPath)] = std::move(step);
}

std::optional<std::string> MemoryFileSystem::file(const std::string& dosPath) const {
  const auto found = files_.find(key(dosPath));
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

void MemoryFileSystem::failReadsAfter(const std::string& dosPath, size_t bytes, int error) {
  readFailures_[key(dosPath)] = {bytes, error};
}

std::unique_ptr<InputFile> MemoryFileSystem::openInput(std::string_view dosPath) {
  // The operation is counted before the path is checked, so a planted error comes ahead of a
  // missing directory or file.
  operate(Operation::kOpenInput);
  const std::string path = key(dosPath);
  checkParent(path);
  if (directories_.count(path)) raiseError(kPathFileAccessError, Operation::kOpenInput);
  const auto found = files_.find(path);
  if (found == files_.end()) raiseError(kFileNotFound, Operation::kOpenInput);
  const auto failure = readFailures_.find(path);
  if (failure == readFailures_.end()) {
    return std::make_unique<MemoryInputFile>(*this, path, static_cast<size_t>(-1), 0);
  }
  return std::make_unique<MemoryInputFile>(*this, path, failure->second.first,
                                           failure->second.second);
}

std::unique_ptr<OutputFile> MemoryFileSystem::openOutput(std::string_view dosPath,
                                                         std::string_view keepReplacedAs) {
  operate(Operation::kOpenOutput);
  const std::string path = key(dosPath);
  checkParent(path);
  if (directories_.count(path)) raiseError(kPathFileAccessError, Operation::kOpenOutput);
  // The backup's directory is checked now, so a wrong one fails at opening and not after the bytes
  // are written.
  std::string keptAs;
  if (!keepReplacedAs.empty()) {
    keptAs = key(keepReplacedAs);
    checkParent(keptAs);
  }
  return std::make_unique<MemoryOutputFile>(*this, path, std::move(keptAs));
}

size_t MemoryFileSystem::used() const {
  size_t total = pending_;
  for (const auto& [path, bytes] : files_) total += bytes.size();
  return total;
}

}  // namespace mosswick::testing
