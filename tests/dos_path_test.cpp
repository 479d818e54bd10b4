/*
 * Checks how DOS paths are turned into paths on the host. Each test creates files on a test drive,
 * sets the variables that place the drives, and compares the path returned or the error raised.
 * Names are matched without regard to case but come back as the host spells them. Going up with
 * dots must never lead above the drive's root.
 */
#include "host/dos_path.h"

#include <gtest/gtest.h>

#include "support/drive_environment.h"
#include "support/error_matchers.h"
#include "support/files.h"

namespace mosswick {
namespace {

using testing::writeFile;

class DosPathTest : public testing::DriveTest {};

TEST_F(DosPathTest, MapsDrivesAndMatchesNamesIgnoringCase) {
  const auto c = drive.path();
  writeFile(c / "SF/WORK/CALLERS.LOG", "log");
  writeFile(c / "SF/display/bullet1.bbs", "old");
  EXPECT_EQ(hostPath("C:\\SF\\WORK\\CALLERS.LOG", environment(), Operation::kOpenInput),
            (c / "SF/WORK/CALLERS.LOG").string());
  EXPECT_EQ(hostPath("c:/sf/work/callers.log", environment(), Operation::kOpenInput),
            (c / "SF/WORK/CALLERS.LOG").string());
  // Without a drive letter the path is taken from drive C, and the doubled separator counts as
  // one.
  EXPECT_EQ(hostPath("\\SF\\\\WORK\\CALLERS.LOG", environment(), Operation::kOpenInput),
            (c / "SF/WORK/CALLERS.LOG").string());
  // The result has the lower-case names found on the disk, not those asked for.
  EXPECT_EQ(hostPath("C:\\SF\\DISPLAY\\BULLET1.BBS", environment(), Operation::kOpenInput),
            (c / "SF/display/bullet1.bbs").string());
  // A last name that doesn't exist is no error: it is kept as written, behind the directory's
  // spelling on the disk.
  EXPECT_EQ(hostPath("C:\\SF\\DISPLAY\\NEW.CLR", environment(), Operation::kOpenInput),
            (c / "SF/display/NEW.CLR").string());
  EXPECT_RAISES(hostPath("C:\\SF\\NONE\\X", environment(), Operation::kOpenInput), kPathNotFound);
  // A file in the place of a directory gives the same error as a missing directory.
  EXPECT_RAISES(hostPath("C:\\SF\\WORK\\CALLERS.LOG\\X", environment(), Operation::kOpenInput),
                kPathNotFound);
  EXPECT_RAISES(hostPath("D:\\X", environment(), Operation::kOpenInput), kDeviceUnavailable);
  // Drive D now starts inside drive C's SF directory, so the path below leaves SF out.
  variables["MOSSWICK_DRIVE_D"] = (c / "SF").string();
  EXPECT_EQ(hostPath("d:\\work\\callers.log", environment(), Operation::kOpenInput),
            (c / "SF/WORK/CALLERS.LOG").string());
}

TEST_F(DosPathTest, DriveCDefaultsToTheEmulatorsDirectory) {
  // Replaces the whole set of variables, so nothing but HOME is left to place drive C.
  variables = {{"HOME", drive.path().string()}};
  writeFile(drive.path() / ".dosemu/drive_c/SF/WORK/A", "x");
  EXPECT_EQ(hostPath("C:\\SF\\WORK\\A", environment(), Operation::kOpenInput),
            (drive.path() / ".dosemu/drive_c/SF/WORK/A").string());
}

TEST_F(DosPathTest, TheCaseMatchTakesTheFirstInByteOrder) {
  // Neither name is spelled WORK, so both match only without case. Upper-case W (0x57) sorts
  // before lower-case w (0x77), so Work is taken. The test needs a host file system that tells the
  // two apart.
  writeFile(drive.path() / "work/b", "lower");
  writeFile(drive.path() / "Work/b", "mixed");
  EXPECT_EQ(hostPath("C:\\WORK\\B", environment(), Operation::kOpenInput),
            (drive.path() / "Work/b").string());
}

TEST_F(DosPathTest, DotsStayInsideTheDrive) {
  const auto c = drive.path();
  writeFile(c / "SF/WORK/CALLERS.LOG", "log");
  writeFile(c / "SF/DISPLAY/BULLET1.BBS", "old");
  struct Case {
    const char* dosPath;
    std::string hostPath;  // empty: the path does not map
  };
  // The path is followed name by name, not shortened as text first: NONE\..\WORK fails because
  // NONE doesn't exist, and CALLERS.LOG\.. fails because a file can't be entered. Going up as far
  // as the root gives the drive's own directory, while one step more gives an error, whatever
  // names follow.
  const Case cases[] = {
      {"C:\\SF\\.\\WORK\\CALLERS.LOG", (c / "SF/WORK/CALLERS.LOG").string()},
      {"C:\\SF\\WORK\\..\\DISPLAY\\BULLET1.BBS", (c / "SF/DISPLAY/BULLET1.BBS").string()},
      {"C:\\SF\\..\\SF\\work\\callers.log", (c / "SF/WORK/CALLERS.LOG").string()},
      {"C:\\SF\\WORK\\..\\..", c.string()},
      {"C:\\..\\outdir", ""},
      {"C:\\..\\..\\..\\X", ""},
      {"\\SF\\..\\..\\X", ""},
      {"C:\\SF\\DISPLAY\\..\\..\\..\\X", ""},
      {"C:SF\\..\\..\\X", ""},
      {"C:\\SF\\NONE\\..\\WORK\\CALLERS.LOG", ""},
      {"C:\\SF\\WORK\\CALLERS.LOG\\..\\CALLERS.LOG", ""},
      // A path that ends in a separator names a folder: the last name too must be one.
      {"C:\\SF\\WORK\\", (c / "SF/WORK").string()},
      {"C:\\SF\\NONE\\", ""},
      {"C:\\SF\\WORK\\CALLERS.LOG\\", ""},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.dosPath);
    if (each.hostPath.empty()) {
      // These cases open for output, unlike the tests above, so the limit at the root is checked
      // for paths that would be written.
      EXPECT_RAISES(hostPath(each.dosPath, environment(), Operation::kOpenOutput), kPathNotFound);
    } else {
      EXPECT_EQ(hostPath(each.dosPath, environment(), Operation::kOpenOutput), each.hostPath);
    }
  }
}

}  // namespace
}  // namespace mosswick
