/*
 * Connects the DOS-path interface to the platform's file functions and makes failures name the
 * file they concern. The platform's opening call fills in the host path, and the file it returns
 * is wrapped together with both paths, so that a later failing read, write or commit is described
 * as a failed opening is. An output name is checked against the lock file's name before anything
 * is opened.
 */
#include "host/host_file_system.h"

#include "host/described_failure.h"
#include "host/dos_path_components.h"
#include "host/run_lock.h"
#include "host/signal_cleanup.h"

namespace mosswick {
namespace {

// Owns the file it forwards to. The DOS path is copied into a string, because the view given at
// the opening need not live as long as the file.
class DescribedInputFile : public InputFile {
 public:
  DescribedInputFile(std::unique_ptr<InputFile> file, std::string_view dosPath,
                     std::string hostPath)
      : file_(std::move(file)), dosPath_(dosPath), hostPath_(std::move(hostPath)) {}

  size_t read(char* dst, size_t capacity) override {
    return describingFailures(dosPath_, hostPath_, [&] { return file_->read(dst, capacity); });
  }
  ReadChange changedWhileRead() override { return file_->changedWhileRead(); }
  std::string identity() const override { return file_->identity(); }

 private:
  std::unique_ptr<InputFile> file_;
  std::string dosPath_;
  std::string hostPath_;
};

// The commits are wrapped like the writes, since a replacement can still fail after every byte was
// accepted.
class DescribedOutputFile : public OutputFile {
 public:
  DescribedOutputFile(std::unique_ptr<OutputFile> file, std::string_view dosPath,
                      std::string hostPath)
      : file_(std::move(file)), dosPath_(dosPath), hostPath_(std::move(hostPath)) {}

  void write(const char* src, size_t n) override {
    describingFailures(dosPath_, hostPath_, [&] { file_->write(src, n); });
  }
  void commit() override {
    describingFailures(dosPath_, hostPath_, [&] { file_->commit(); });
  }
  bool commitInPlaceOf(const FileAsRead& read) override {
    return describingFailures(dosPath_, hostPath_, [&] { return file_->commitInPlaceOf(read); });
  }

 private:
  std::unique_ptr<OutputFile> file_;
  std::string dosPath_;
  std::string hostPath_;
};

// A file written in the place of the board's lock would leave the runs of the board no turn to
// take: no output takes the lock file's name.
void refuseTheLockFileName(std::string_view dosPath) {
  // The last component alone decides, so the name is refused in whatever folder it stands. A path
  // without components goes on to the opening.
  const std::vector<std::string_view> names = componentsOf(dosPath);
  if (names.empty()) return;
  const std::string_view last = names.back();
  const std::string_view lock = kLockFileName;
  if (last.size() != lock.size()) return;
  for (size_t i = 0; i < last.size(); ++i) {
    // Just the output's name is folded to upper case, so kLockFileName itself has to be in upper
    // case to match.
    if (upperAscii(last[i]) != lock[i]) return;
  }
  // The host path is empty because nothing has been mapped at this point.
  describingFailures(dosPath, "", [] {
    raiseError(kPathFileAccessError, Operation::kOpenOutput,
               "that is the name of the board's lock, which no run writes over");
  });
}

}  // namespace

HostFileSystem::HostFileSystem(EnvironmentLookup environment)
    : environment_(std::move(environment)) {
  SignalCleanup::install();
}

std::unique_ptr<InputFile> HostFileSystem::openInput(std::string_view dosPath) {
  std::string path;
  // This call has to come before the wrapping: it fills `path`, which is then moved into the
  // wrapper.
  std::unique_ptr<InputFile> file = openHostInput(dosPath, environment_, path);
  return std::make_unique<DescribedInputFile>(std::move(file), dosPath, std::move(path));
}

std::string HostFileSystem::hostPathOf(std::string_view dosPath) {
  // A path that cannot be mapped gives an empty string instead of a numbered error; an exception
  // of another type still reaches the caller.
  try {
    return hostPath(dosPath, environment_, Operation::kOpenInput);
  } catch (const NumberedError&) {
    return "";
  }
}

std::unique_ptr<OutputFile> HostFileSystem::openOutput(std::string_view dosPath,
                                                       std::string_view keepReplacedAs) {
  refuseTheLockFileName(dosPath);
  std::string path;
  std::unique_ptr<OutputFile> file = openHostOutput(dosPath, keepReplacedAs, environment_, path);
  return std::make_unique<DescribedOutputFile>(std::move(file), dosPath, std::move(path));
}

}  // namespace mosswick
