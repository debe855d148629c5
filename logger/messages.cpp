#include "logger/messages.h"

#include <cerrno>

#include "common/host.h"
#include "common/version.h"

namespace {

// A text printed as a line gets a line end of its own.
std::string as_line(const std::string& text) { return text + "\n"; }

}  // namespace

std::string usage_text() {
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

std::string run_failure_message(int error_kind) {
  std::string reason;
  switch (error_kind) {
    case ENOENT: reason = "Bad command or file name\n"; break;
    case E2BIG: reason = "Environment or command line too big"; break;
    case ENOEXEC: reason = "Not an executable file\n"; break;
    case ENOMEM: reason = "Not enough memory\n"; break;
    case EINVAL: reason = "Internal error\n"; break;
    default: reason = host::describe_error(error_kind); break;
  }
  return fatal_prefix + as_line(reason);
}

std::string open_failure_message(const char* what, const std::string& path) {
  return std::string(fatal_prefix) + "Couldn't open " + what + ".  File is \"" + path + "\"\n\n";
}

std::string write_failure_message(const char* what, const std::string& path) {
  return std::string(fatal_prefix) + "Couldn't write " + what + ".  File is \"" + path + "\"\n\n";
}

std::string report_failure_message(int error_kind) {
  return std::string(error_prefix) + "Couldn't write run report to standard output (" +
         host::describe_error(error_kind) + ")\n";
}
