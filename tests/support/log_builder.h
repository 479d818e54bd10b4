#pragma once

#include <cstdio>
#include <string>

namespace mosswick::testing {

// Lines of a callers log in the host's layout, each ended by CR LF.
class LogBuilder {
 public:
  LogBuilder& line(const std::string& text) {
    bytes_ += text + "\r\n";
    return *this;
  }
  // The log's first line, with the starting date in columns 49 to 56.
  LogBuilder& opening(const std::string& date = "03-14-94") {
    return line(std::string("SpitFire v3.30 Callers Log").append(22, ' ') + date + " 23:59:58");
  }
  LogBuilder& separator() { return line(std::string(70, '-')); }
  LogBuilder& header(long number) {
    char text[40];
    std::snprintf(text, sizeof text, "Caller #%7ld   Node 1", number);
    return line(text);
  }
  // A name line; the speed field stands in columns P+47 to P+51.
  LogBuilder& name(const std::string& user, const std::string& time, const std::string& date,
                   const std::string& speed) {
    char field[8];
    std::snprintf(field, sizeof field, "%5s", speed.c_str());
    return line(user + " called at " + time + " on " + date + " - connected at  " + field + " bps");
  }
  LogBuilder& logOff(const std::string& user, const std::string& time) {
    return line(user + " logged off at " + time);
  }
  // A whole visit with a name line and a log-off line.
  LogBuilder& visit(long number, const std::string& user, const std::string& date = "03-15-94",
                    const std::string& speed = "2400") {
    separator().header(number).name(user, "21:14:07", date, speed);
    return logOff(user, "21:40:55");
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace mosswick::testing
