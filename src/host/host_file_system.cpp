#include "host/host_file_system.h"

#include "base/text.h"
#include "host/replacement_file.h"
#include "host/signal_cleanup.h"

namespace mosswick {
namespace {

// The line of a refusal for the sysop: the DOS path, the host path it maps to where it maps,
// and why, in the system's words where the system gave them.
std::string describedFailure(const NumberedError& error, std::string_view dosPath,
                             const std::string& hostPath) {
  const std::string cause =
      error.detail().empty() ? lowerFirst(errorMessage(error.code())) : error.detail();
  const std::string& host = error.hostPath().empty() ? hostPath : error.hostPath();
  return std::string(dosPath) + (host.empty() ? "" : " (" + host + ")") + ": " + cause;
}

// Runs the step, raising its refusal again with the line that describes it.
template <class Step>
auto describingFailures(std::string_view dosPath, const std::string& hostPath, Step step) {
  try {
    return step();
  } catch (const NumberedError& error) {
    raiseError(error.code(), error.operation(), describedFailure(error, dosPath, hostPath));
  }
}

class DescribedInputFile : public InputFile {
 public:
  DescribedInputFile(std::unique_ptr<InputFile> file, std::string_view dosPath,
                     std::string hostPath)
      : file_(std::move(file)), dosPath_(dosPath), hostPath_(std::move(hostPath)) {}

  size_t read(char* dst, size_t capacity) override {
    return describingFailures(dosPath_, hostPath_, [&] { return file_->read(dst, capacity); });
  }
  bool cutShortWhileRead() override { return file_->cutShortWhileRead(); }

 private:
  std::unique_ptr<InputFile> file_;
  std::string dosPath_;
  std::string hostPath_;
};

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

 private:
  std::unique_ptr<OutputFile> file_;
  std::string dosPath_;
  std::string hostPath_;
};

}  // namespace

HostFileSystem::HostFileSystem(EnvironmentLookup environment)
    : environment_(std::move(environment)) {
  SignalCleanup::install();
}

std::unique_ptr<InputFile> HostFileSystem::openInput(std::string_view dosPath) {
  const std::string path = describingFailures(
      dosPath, {}, [&] { return hostPath(dosPath, environment_, Operation::kOpenInput); });
  std::unique_ptr<InputFile> file =
      describingFailures(dosPath, path, [&] { return openHostInput(path); });
  return std::make_unique<DescribedInputFile>(std::move(file), dosPath, path);
}

std::unique_ptr<OutputFile> HostFileSystem::openOutput(std::string_view dosPath,
                                                       std::string_view keepReplacedAs) {
  std::string target = describingFailures(
      dosPath, {}, [&] { return hostPath(dosPath, environment_, Operation::kOpenOutput); });
  std::string keptAs;
  if (!keepReplacedAs.empty()) {
    keptAs = describingFailures(keepReplacedAs, {}, [&] {
      return hostPath(keepReplacedAs, environment_, Operation::kOpenOutput);
    });
  }
  std::unique_ptr<OutputFile> file = describingFailures(dosPath, target, [&] {
    return std::unique_ptr<OutputFile>(std::make_unique<ReplacementFile>(target, keptAs));
  });
  return std::make_unique<DescribedOutputFile>(std::move(file), dosPath, std::move(target));
}

}  // namespace mosswick
