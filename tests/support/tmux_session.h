#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace mosswick::testing {

// A command running in a detached tmux session of 80 x 25 cells (or another size), read back
// with its colours.
class TmuxSession {
 public:
  static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25)
      : socket_("mosswick-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count())) {
    tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " -s main " + quoted(command));
  }
  ~TmuxSession() { tmux("kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  void type(const std::string& keys) { tmux("send-keys -t main " + quoted(keys) + " Enter"); }
  // Sends one key by its tmux name, such as C-c.
  void press(const std::string& key) { tmux("send-keys -t main " + key); }

  // The pane's rows with their SGR sequences.
  std::string capture() { return output("capture-pane -p -e -t main"); }
  // The pane's text, the lines the terminal wrapped joined again.
  std::string text() { return output("capture-pane -p -J -t main"); }

  // Waits until the plain pane shows the text.
  bool waitFor(const std::string& text, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (output("capture-pane -p -t main").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The cursor's row and column, counted from 1.
  std::pair<int, int> cursor() {
    const std::string at = output("display -p -t main '#{cursor_y} #{cursor_x}'");
    int row = 0;
    int column = 0;
    std::sscanf(at.c_str(), "%d %d", &row, &column);
    return {row + 1, column + 1};
  }

 private:
  static int& count() {
    static int sessions = 0;
    return sessions;
  }
  static std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  void tmux(const std::string& arguments) {
    const std::string command =
        "LANG=C.UTF-8 tmux -L " + socket_ + " " + arguments + " >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
  }
  std::string output(const std::string& arguments) {
    std::string text;
    FILE* pipe = ::popen(("LANG=C.UTF-8 tmux -L " + socket_ + " " + arguments).c_str(), "r");
    if (pipe == nullptr) return text;
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) text.append(block, got);
    ::pclose(pipe);
    return text;
  }

  std::string socket_;
};

// One cell of a captured pane: its UTF-8 glyph and SGR colours (-1 for the default).
struct PaneCell {
  std::string glyph;
  int foreground = -1;
  int background = -1;
};

// Splits a capture with SGR sequences into rows of cells.
inline std::vector<std::vector<PaneCell>> paneCells(const std::string& capture) {
  std::vector<std::vector<PaneCell>> rows(1);
  int foreground = -1;
  int background = -1;
  for (size_t i = 0; i < capture.size();) {
    const unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      const size_t end = capture.find('m', i);
      std::string parameters = capture.substr(i + 2, end - i - 2);
      if (parameters.empty()) parameters = "0";
      size_t at = 0;
      while (at <= parameters.size()) {
        const size_t next = parameters.find(';', at);
        const int p = std::atoi(parameters.substr(at, next - at).c_str());
        if (p == 0) foreground = background = -1;
        if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) foreground = p;
        if (p == 39) foreground = -1;
        if (p >= 40 && p <= 47) background = p;
        if (p == 49) background = -1;
        if (next == std::string::npos) break;
        at = next + 1;
      }
      i = end + 1;
    } else {
      size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back({capture.substr(i, length), foreground, background});
      i += length;
    }
  }
  return rows;
}

}  // namespace mosswick::testing
