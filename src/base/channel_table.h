#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "base/byte_source.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/number.h"
#include "base/text.h"

namespace mosswick {

// The numbered file channels 1 to 255, each open for input or output or closed.
class ChannelTable {
 public:
  static constexpr int kChannels = 255;
  static constexpr size_t kOutputBufferSize = 512;
  static constexpr size_t kInputBlockSize = size_t{64} * 1024;

  explicit ChannelTable(FileSystem& fileSystem);
  ~ChannelTable();

  // Opens an existing file for reading on the channel (kBadFileNameOrNumber, kFileAlreadyOpen,
  // kFileNotFound, kPathFileAccessError, kPathNotFound, ...).
  void openInput(std::string_view path, int channel);
  // Creates or empties the file for writing on the channel (kBadFileNameOrNumber, kFileAlreadyOpen,
  // kPathFileAccessError, kPathNotFound, ...); with keepReplacedAs, the file it replaces is moved
  // there when the channel is closed.
  void openOutput(std::string_view path, int channel, std::string_view keepReplacedAs = {});
  // Writes out and closes every open channel.
  void closeAll();
  // Closes every channel, dropping each unfinished output so that its target stays as it was.
  void abandonAll();

  // The byte stream of an input channel (kBadFileNameOrNumber when closed, kBadFileMode when open
  // for output).
  ByteSource& input(int channel);
  // How the file of the input channel changed while it was read; kNone for a channel that is
  // not open for input.
  ReadChange changedWhileRead(int channel) const;
  Text readTextItem(int channel);
  Single readNumberItem(int channel);
  Text readNumberItemText(int channel);

  // Writes the bytes of t (kBadFileNameOrNumber when closed, kBadFileMode when open for input).
  void writeText(int channel, std::string_view t);
  void writeLine(int channel, std::string_view t);
  // Writes the printed number of x and a line end.
  void writeNumberLine(int channel, Single x);

 private:
  struct Channel;
  Channel& requireOpen(int channel, bool forOutput);
  void checkFree(int channel, Operation operation) const;
  void flush(Channel& channel);

  FileSystem& fileSystem_;
  std::array<std::unique_ptr<Channel>, kChannels + 1> channels_;
};

}  // namespace mosswick
