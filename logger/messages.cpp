#include "logger/messages.h"

#include <cerrno>
#include <cstdio>

#include "common/host.h"
#include "common/inert_text.h"
#include "common/version.h"

namespace {

// A text printed as a line gets a line end of its own.
std::string as_line(const std::string& text) { return text + "\n"; }

// A text from outside (a path, a command name) with the bytes a terminal obeys made blanks.
std::string inert(const std::string& text) {
  std::string shown;
  append_inert(shown, text.data(), text.size());
  return shown;
}

// The line that tells why, after a failure message.
std::string reason_line(const std::string& reason) {
  return std::string(reason_prefix) + inert(reason) + "\n";
}

}  // namespace

std::string usage_text() {
  // A text that already ends in a line end gets a second from as_line, which leaves a blank line
  // after it.
  return as_line("Tavrin's Program Logger\nVersion 1.00 of 2 January 1988\n") +
         as_line("Usage\n\twexo [-t] <command line>\n\t[-t] specifies terse operation") +
         as_line("or\n\twexo [-on | -off]") +
         as_line("\t[-on] and [-off] record system turnon and turnoff time") +
         as_line("\tin the system record.\n");
}

std::string help_text() {
  return usage_text() +
         "Long options:\n"
         "\t--help        Shows this text\n"
         "\t--version     Shows the version\n"
         "\t--alive       Writes the time into SYSUSAGE.ALV beside the system log,\n"
         "\t              so that -on after a crash first records an off at it\n"
         "\nThe manual page wexo(1) tells more.\n";
}

std::string version_text() { return std::string("wexo ") + project_version + "\n"; }

std::string run_failure_message(int error_kind, const std::string& command_name,
                                const std::string& reason) {
  std::string message;
  switch (error_kind) {
    case ENOENT: message = "Bad command or file name\n"; break;
    case E2BIG: message = "Environment or command line too big"; break;
    case ENOEXEC: message = "Not an executable file\n"; break;
    case ENOMEM: message = "Not enough memory\n"; break;
    case EINVAL: message = "Internal error\n"; break;
    default: message = host::describe_error(error_kind); break;
  }
  // No command at all (a switch and nothing after it) has no name to put before the reason.
  return fatal_prefix + as_line(message) +
         reason_line(command_name.empty() ? std::string("no command given")
                                          : command_name + ": " + reason);
}

std::string open_failure_message(const char* what, const std::string& path,
                                 const std::string& reason) {
  return std::string(fatal_prefix) + "Couldn't open " + what + ".  File is \"" + inert(path) +
         "\"\n\n" + reason_line(reason);
}

std::string write_failure_message(const char* what, const std::string& path,
                                  const std::string& reason) {
  return std::string(fatal_prefix) + "Couldn't write " + what + ".  File is \"" + inert(path) +
         "\"\n\n" + reason_line(reason);
}

std::string run_report(const std::string& start, const std::string& end, double elapsed) {
  char seconds[400];
  std::snprintf(seconds, sizeof seconds, "%.2f", elapsed);
  return "Program started at " + start + "\nProgram  ended  at " + end + "\nProgram took " +
         seconds + " seconds to run\n";
}
