#pragma once

namespace mosswick {

// What a signal or console event that ends the program (an interrupt, a hang-up, a kill,
// closing the console window) must not leave behind: the replacement files not yet committed,
// and a terminal in the status screen's colours with its cursor hidden.
class SignalCleanup {
 public:
  // On POSIX makes SIGINT, SIGTERM, SIGHUP and SIGQUIT clean up before they end the program,
  // each only when it was not ignored at start (under nohup a hang-up stays ignored); SIGPIPE
  // and SIGXFSZ are ignored, so that a closed standard output or a file size limit is a failed
  // write (the file size limit is then the disk full error) and not an end without a report.
  // On Windows installs the console control handler.
  static void install();

  // Notes that the terminal shows the status screen, so that the cleanup gives the terminal its
  // own colours and its cursor back.
  static void terminalInUse();

  // The status the program ends with: the run's, unless the cleanup has begun. On Windows its
  // handler runs on a thread of its own and ends the process with the console's interrupt
  // status; a run that gets here meanwhile waits for that end.
  static int exitStatus(int runStatus);
};

}  // namespace mosswick
