/*
 * Checks numbered channels for reading and writing files, on a disk held in memory. An output
 * gathers its bytes apart from its target, which takes the new content when the channel is closed
 * and keeps the old when it is abandoned. The tests follow that path through normal writes, a full
 * disk and a file open for input and output at once. The rest covers the numbered errors for bad
 * channels, modes and paths.
 */
#include "base/channel_table.h"

#include <gtest/gtest.h>

#include "support/error_matchers.h"
#include "support/memory_file_system.h"

namespace mosswick {
namespace {

using testing::MemoryFileSystem;

class ChannelTableTest : public ::testing::Test {
 protected:
  void SetUp() override { disk.addDirectory("C:\\SF\\WORK"); }

  MemoryFileSystem disk;
  ChannelTable channels{disk};
};

TEST_F(ChannelTableTest, OutputOpenedAndClosedWithoutWritingLeavesAnEmptyFile) {
  disk.setFile("C:\\SF\\WORK\\A.TXT", "old contents");
  channels.openOutput("C:\\SF\\WORK\\A.TXT", 1);
  channels.closeAll();
  EXPECT_EQ(disk.file("C:\\SF\\WORK\\A.TXT"), "");
}

TEST_F(ChannelTableTest, LinesAreNeverBrokenAndNothingIsAppended) {
  // At 120 characters the line is wider than an 80-column screen, so wrapping would show as an
  // extra line end.
  const Text line(120, 'x');
  channels.openOutput("C:\\SF\\WORK\\A.TXT", 2);
  channels.writeLine(2, line);
  // The number is written with a space on each side, then the line end.
  channels.writeNumberLine(2, 9600);
  // writeText adds no line end, and closing adds nothing either, so the file stops at this text.
  channels.writeText(2, "\x1b[0m\xB3");
  channels.closeAll();
  EXPECT_EQ(disk.file("C:\\SF\\WORK\\A.TXT"), line + "\r\n 9600 \r\n\x1b[0m\xB3");
}

TEST_F(ChannelTableTest, TheTargetChangesOnlyWhenTheChannelIsClosed) {
  disk.setFile("C:\\SF\\WORK\\A.TXT", "old");
  channels.openOutput("C:\\SF\\WORK\\A.TXT", 1);
  channels.writeLine(1, Text(2000, 'n'));
  EXPECT_EQ(disk.file("C:\\SF\\WORK\\A.TXT"), "old");
  channels.abandonAll();
  EXPECT_EQ(disk.file("C:\\SF\\WORK\\A.TXT"), "old");
  // Only the three bytes of the old file are left, so abandoning the output also gives its space
  // back.
  EXPECT_EQ(disk.used(), 3u);
}

TEST_F(ChannelTableTest, ADiskThatFillsUpRaisesError61AndKeepsTheOldFile) {
  disk.setFile("C:\\SF\\WORK\\A.TXT", "old");
  disk.setCapacity(600);
  channels.openOutput("C:\\SF\\WORK\\A.TXT", 1);
  // The error comes from the write itself, not from a later close, and the output then has to be
  // abandoned.
  EXPECT_RAISES(channels.writeLine(1, Text(1200, 'n')), kDiskFull);
  channels.abandonAll();
  EXPECT_EQ(disk.file("C:\\SF\\WORK\\A.TXT"), "old");
}

TEST_F(ChannelTableTest, RefusesBadChannelsModesAndPaths) {
  disk.setFile("C:\\SF\\WORK\\IN.TXT", "x\r\n");
  // Channel 0 and channel 256 are both refused, although the file exists and could be opened.
  EXPECT_RAISES(channels.openInput("C:\\SF\\WORK\\IN.TXT", 0), kBadFileNameOrNumber);
  EXPECT_RAISES(channels.openInput("C:\\SF\\WORK\\IN.TXT", 256), kBadFileNameOrNumber);
  EXPECT_RAISES(channels.openInput("C:\\SF\\WORK\\MISSING.TXT", 1), kFileNotFound);
  EXPECT_RAISES(channels.openInput("C:\\SF\\NOWHERE\\IN.TXT", 1), kPathNotFound);
  EXPECT_RAISES(channels.openInput("C:\\SF\\WORK", 1), kPathFileAccessError);
  EXPECT_RAISES(channels.openOutput("C:\\SF\\NOWHERE\\OUT.TXT", 1), kPathNotFound);
  // A channel that was never opened gives the same error as a number out of range.
  EXPECT_RAISES(channels.writeText(3, "x"), kBadFileNameOrNumber);
  EXPECT_RAISES(channels.readTextItem(3), kBadFileNameOrNumber);

  channels.openInput("C:\\SF\\WORK\\IN.TXT", 1);
  // Here it is the channel that is taken: the same path may be open for input while another
  // channel writes it.
  EXPECT_RAISES(channels.openInput("C:\\SF\\WORK\\IN.TXT", 1), kFileAlreadyOpen);
  EXPECT_RAISES(channels.writeLine(1, "x"), kBadFileMode);
  channels.openOutput("C:\\SF\\WORK\\OUT.TXT", 2);
  EXPECT_RAISES(channels.readTextItem(2), kBadFileMode);
  // Channel 3 is free, but the path names the file open on channel 2: letter case and the kind of
  // slash make no difference.
  EXPECT_RAISES(channels.openOutput("c:/sf/work/out.txt", 3), kFileAlreadyOpen);
  channels.closeAll();
  // Closing again with nothing open must not raise an error.
  channels.closeAll();
}

TEST_F(ChannelTableTest, APathOpenForInputDoesNotStopItsOutput) {
  disk.setFile("C:\\SF\\WORK\\CFG", "a\r\n");
  channels.openInput("C:\\SF\\WORK\\CFG", 1);
  channels.openOutput("C:\\SF\\WORK\\CFG", 2);
  channels.writeLine(2, "b");
  // The reader still gets the old content after the write, since the target changes only on
  // closing.
  EXPECT_EQ(channels.readTextItem(1), "a");
  channels.closeAll();
  EXPECT_EQ(disk.file("C:\\SF\\WORK\\CFG"), "b\r\n");
}

TEST_F(ChannelTableTest, ReadsItemsAndNumbersOfAnInputChannel) {
  disk.setFile("C:\\SF\\WORK\\IN.TXT", "Quillfen 808\r\n 9600 \r\n");
  channels.openInput("C:\\SF\\WORK\\IN.TXT", 1);
  EXPECT_EQ(channels.readTextItem(1), "Quillfen 808");
  EXPECT_EQ(channels.readNumberItem(1), 9600);
  // Both items have been read, so a third read runs past the end.
  EXPECT_RAISES(channels.readTextItem(1), kInputPastEndOfFile);
}

TEST_F(ChannelTableTest, AReadFailureOfTheDiskIsItsNumberedError) {
  disk.setFile("C:\\SF\\WORK\\IN.TXT", "abc\r\n");
  disk.failReadsAfter("C:\\SF\\WORK\\IN.TXT", 0, kDeviceIoError);
  // Opening succeeds even though the first read will fail; the error belongs to the read below.
  channels.openInput("C:\\SF\\WORK\\IN.TXT", 1);
  EXPECT_RAISES(channels.readTextItem(1), kDeviceIoError);
}

}  // namespace
}  // namespace mosswick
