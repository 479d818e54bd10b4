#include "base/channel_table.h"

#include "base/error.h"
#include "base/item_reader.h"
#include "base/number_text.h"

namespace mosswick {
namespace {

class InputChannelSource : public ByteSource {
 public:
  explicit InputChannelSource(std::unique_ptr<InputFile> file)
      : ByteSource(ChannelTable::kInputBlockSize), file_(std::move(file)) {}

  ReadChange changedWhileRead() const { return file_->changedWhileRead(); }

 protected:
  size_t readBlock(char* dst, size_t capacity) override { return file_->read(dst, capacity); }

 private:
  std::unique_ptr<InputFile> file_;
};

// The same text for every spelling of a DOS path: DOS names ignore case, and "/" and "\\" both
// separate, two in a row counting as one.
std::string sameFileKey(std::string_view path) {
  // Only ASCII letters change case, so "c:/logs//a.txt" becomes "C:\LOGS\A.TXT". The key serves
  // for comparison; files are opened by the path as given.
  std::string key;
  for (char c : path) {
    const char separator = '\\';
    if (c == '/' || c == separator) {
      if (!key.empty() && key.back() == separator) continue;
      c = separator;
    }
    key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return key;
}

}  // namespace

// Exactly one of input and output is set, and forOutput tells which. The pending bytes have been
// accepted by writeText() but not yet given to the output.
struct ChannelTable::Channel {
  bool forOutput = false;
  std::string file;  // sameFileKey of the output's path
  std::unique_ptr<InputChannelSource> input;
  std::unique_ptr<OutputFile> output;
  std::string pending;
};

ChannelTable::ChannelTable(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

ChannelTable::~ChannelTable() = default;

void ChannelTable::checkFree(int channel, Operation operation) const {
  // The range is checked before the number is used as an index. Slot 0 of the array exists but is
  // never filled.
  if (channel < 1 || channel > kChannels) raiseError(kBadFileNameOrNumber, operation);
  if (channels_[channel]) raiseError(kFileAlreadyOpen, operation);
}

void ChannelTable::openInput(std::string_view path, int channel) {
  checkFree(channel, Operation::kOpenInput);
  auto opened = std::make_unique<Channel>();
  opened->input = std::make_unique<InputChannelSource>(fileSystem_.openInput(path));
  channels_[channel] = std::move(opened);
}

void ChannelTable::openOutput(std::string_view path, int channel, std::string_view keepReplacedAs) {
  checkFree(channel, Operation::kOpenOutput);
  std::string file = sameFileKey(path);
  // Two outputs to one file would each replace it at commit and the later would win, so the second
  // is refused. Channels open for input are not compared.
  for (const auto& other : channels_) {
    if (other && other->forOutput && other->file == file) {
      raiseError(kFileAlreadyOpen, Operation::kOpenOutput);
    }
  }
  auto opened = std::make_unique<Channel>();
  opened->output = fileSystem_.openOutput(path, keepReplacedAs);
  opened->forOutput = true;
  opened->file = std::move(file);
  channels_[channel] = std::move(opened);
}

ChannelTable::Channel& ChannelTable::requireOpen(int channel, bool forOutput) {
  const Operation operation = forOutput ? Operation::kWrite : Operation::kRead;
  // A closed channel gives error 52 and one open the other way gives 54, so the closed case has to
  // be tested before the channel is dereferenced.
  if (channel < 1 || channel > kChannels || !channels_[channel]) {
    raiseError(kBadFileNameOrNumber, operation);
  }
  Channel& open = *channels_[channel];
  if (open.forOutput != forOutput) raiseError(kBadFileMode, operation);
  return open;
}

void ChannelTable::flush(Channel& channel) {
  if (channel.pending.empty()) return;
  std::string block;
  // The buffer is emptied before the write, so if the write raises an error the same bytes are not
  // sent again by a later flush.
  block.swap(channel.pending);
  channel.output->write(block.data(), block.size());
}

void ChannelTable::closeAll() {
  for (auto& channel : channels_) {
    if (!channel) continue;
    // The channel leaves the table before anything can fail. If the flush or commit raises an
    // error, this one is closed uncommitted and the channels after it stay open.
    std::unique_ptr<Channel> closing = std::move(channel);
    if (closing->forOutput) {
      flush(*closing);
      closing->output->commit();
    }
  }
}

void ChannelTable::abandonAll() {
  for (auto& channel : channels_) channel.reset();
}

ByteSource& ChannelTable::input(int channel) {
  return *requireOpen(channel, false).input;
}

ReadChange ChannelTable::changedWhileRead(int channel) const {
  if (channel < 1 || channel > kChannels || !channels_[channel] || channels_[channel]->forOutput) {
    return ReadChange::kNone;
  }
  return channels_[channel]->input->changedWhileRead();
}

Text ChannelTable::readTextItem(int channel) {
  // The namespace is spelled out because the member of the same name would otherwise hide the free
  // function.
  return mosswick::readTextItem(input(channel));
}

Single ChannelTable::readNumberItem(int channel) {
  return mosswick::readNumberItem(input(channel));
}

Text ChannelTable::readNumberItemText(int channel) {
  return mosswick::readNumberItemText(input(channel));
}

void ChannelTable::writeText(int channel, std::string_view t) {
  Channel& open = requireOpen(channel, true);
  while (!t.empty()) {
    // There is always room here, since a full buffer is flushed at once. With 510 bytes pending
    // and 5 to write, 2 fill the block, it is flushed, and 3 stay pending.
    const size_t room = kOutputBufferSize - open.pending.size();
    const size_t part = std::min(room, t.size());
    open.pending.append(t.substr(0, part));
    t.remove_prefix(part);
    if (open.pending.size() == kOutputBufferSize) flush(open);
  }
}

void ChannelTable::writeLine(int channel, std::string_view t) {
  writeText(channel, t);
  writeText(channel, "\r\n");
}

void ChannelTable::writeNumberLine(int channel, Single x) {
  writeLine(channel, printedNumber(x));
}

}  // namespace mosswick
