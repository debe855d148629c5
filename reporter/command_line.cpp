#include "reporter/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "common/inert_text.h"
#include "common/version.h"
#include "reporter/read/folded_compare.h"

namespace {

// Sets the flag of an option; false when the argument is none. Only the first three
// characters count: '-' or '/', then one of the five letter pairs in either case.
bool read_option(const std::string& argument, report_flags& flags) {
  // The length test comes first, so the three characters read below exist: "/D" fails here, while
  // "/DPX" counts as /DP.
  if (argument.size() < 3 || (argument[0] != '-' && argument[0] != '/')) return false;
  const auto first = fold_byte(static_cast<unsigned char>(argument[1]));
  const auto second = fold_byte(static_cast<unsigned char>(argument[2]));
  // The assignment is also the result: it sets the flag and returns true. Repeating an option
  // changes nothing.
  if (first == 'd' && second == 'p') return flags.daily_programs = true;
  if (first == 'd' && second == 't') return flags.daily_tasks = true;
  if (first == 's' && second == 'y') return flags.system_usage = true;
  if (first == 'o' && second == 'p') return flags.overall_programs = true;
  if (first == 'o' && second == 't') return flags.overall_tasks = true;
  return false;
}

// Names match exactly, in lower case: "CSV" gives nullopt, unlike the classic options, which take
// either case.
std::optional<output_format> format_named(std::string_view name) {
  if (name == "text") return output_format::text;
  if (name == "csv") return output_format::csv;
  if (name == "json") return output_format::json;
  if (name == "html") return output_format::html;
  return std::nullopt;
}

std::optional<row_sort> sort_named(std::string_view name) {
  if (name == "name") return row_sort::name;
  if (name == "time") return row_sort::time;
  if (name == "runs") return row_sort::runs;
  return std::nullopt;
}

// The N of --top: decimal digits, at least 1; a count beyond the largest that a table can
// hold keeps every row all the same.
std::optional<std::uint32_t> top_count(std::string_view word) {
  if (word.empty()) return std::nullopt;
  std::uint64_t count = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    count = std::min<std::uint64_t>(count * 10 + static_cast<unsigned>(c - '0'), UINT32_MAX);
  }
  if (count == 0) return std::nullopt;
  return static_cast<std::uint32_t>(count);
}

// The long options that take the place of the reports; no two of these go together.
bool is_action_option(std::string_view name) { return name == "--records" || name == "--check"; }

// The long options that take a value, as --opt=VALUE or --opt VALUE.
bool takes_value(std::string_view name) {
  return name == "--since" || name == "--until" || name == "--format" || name == "--sort" ||
         name == "--top";
}

// "WEXA: " and the text of a misuse, with the word typed shown inert.
std::string misuse(const std::string& text, std::string_view word = {}) {
  std::string message = "WEXA: " + text;
  append_inert(message, word.data(), word.size());
  return message + "\n";
}

// Makes the request a refusal with the message given; true, as the command line was read.
bool refuse(reporter_request& request, std::string message) {
  request.what = reporter_request::action::refused;
  request.error = std::move(message);
  return true;
}

// Reads the command line into the request. False when it asks for the usage text, with
// `request.error` then naming the misuse of a long option, or empty for a classic argument
// that is no option.
bool read_arguments(const std::vector<std::string>& command_line, reporter_request& request) {
  std::string action;          // the first of --records and --check, as typed
  std::string other_action;    // the other one, when given too
  std::string first_classic;   // the first classic option, as typed
  std::string first_ordering;  // the first of --sort and --top, as typed
  std::optional<std::string> format_word;
  std::optional<std::string> sort_word;
  std::optional<std::string> top_word;
  for (std::size_t i = 1; i < command_line.size(); ++i) {
    const std::string& argument = command_line[i];
    if (argument.rfind("--", 0) != 0) {
      if (!read_option(argument, request.reports)) return false;
      if (first_classic.empty()) first_classic = argument;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (is_action_option(name)) {
      if (equals != std::string::npos) {
        request.error = misuse(name + " takes no value");
        return false;
      }
      if (action.empty()) {
        action = name;
      } else if (name != action) {
        other_action = name;
      }
      continue;
    }
    if (name == "--skip-invalid") {
      if (equals != std::string::npos) {
        request.error = misuse(name + " takes no value");
        return false;
      }
      request.skip_invalid = true;
      continue;
    }
    if (!takes_value(name)) {
      request.error = quoted_message("WEXA: unknown option ", argument);
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < command_line.size()) {
      value = command_line[++i];
    } else {
      request.error = misuse(name + " needs a value");
      return false;
    }
    if (name == "--since") request.since_word = value;
    if (name == "--until") request.until_word = value;
    if (name == "--format") format_word = value;
    if (name == "--sort") sort_word = value;
    if (name == "--top") top_word = value;
    if ((name == "--sort" || name == "--top") && first_ordering.empty()) first_ordering = argument;
  }
  // --records and --check take the place of the reports; none of the three goes with another.
  if (!action.empty() && (!other_action.empty() || request.reports.any())) {
    request.error = misuse(action + " cannot be combined with ",
                           other_action.empty() ? first_classic : other_action);
    return false;
  }
  // --sort and --top order the usage reports' rows, which the records and the check have not.
  if (!action.empty() && !first_ordering.empty()) {
    request.error = misuse(action + " cannot be combined with ", first_ordering);
    return false;
  }
  // The check lists the invalid lines that --skip-invalid would pass over.
  if (action == "--check" && request.skip_invalid) {
    request.error = misuse("--check cannot be combined with --skip-invalid");
    return false;
  }
  if (action.empty() && !request.reports.any()) {
    request.error = misuse("nothing asked for (a report, --records or --check)");
    return false;
  }
  request.what = action == "--records" ? reporter_request::action::records
                 : action == "--check" ? reporter_request::action::check
                                       : reporter_request::action::reports;
  if (format_word) {
    const std::optional<output_format> format = format_named(*format_word);
    if (!format) {
      request.what = reporter_request::action::refused;
      request.error = quoted_message("WEXA: bad format ", *format_word);
      return true;
    }
    request.format = *format;
  }
  if (sort_word) {
    const std::optional<row_sort> sort = sort_named(*sort_word);
    if (!sort) return refuse(request, quoted_message("WEXA: bad sort ", *sort_word));
    request.order.sort = *sort;
  }
  if (top_word) {
    const std::optional<std::uint32_t> top = top_count(*top_word);
    if (!top) return refuse(request, quoted_message("WEXA: bad top ", *top_word));
    request.order.top = *top;
  }
  return true;
}

}  // namespace

reporter_request read_command_line(const std::vector<std::string>& command_line) {
  reporter_request request;
  if (command_line.size() < 2) return request;
  // --help and --version keep their meaning wherever they stand; the first of them counts.
  for (std::size_t i = 1; i < command_line.size(); ++i) {
    if (command_line[i] == "--help") {
      request.what = reporter_request::action::help;
      return request;
    }
    if (command_line[i] == "--version") {
      request.what = reporter_request::action::version;
      return request;
    }
  }
  if (!read_arguments(command_line, request)) {
    reporter_request usage;
    usage.error = request.error;
    return usage;
  }
  return request;
}

void print_banner() {
  std::fputs("Tavrin's Program Log Reporter\n", stderr);
  std::fputs("Version 1.00 of 2 January 1988\n\n", stderr);
}

void print_usage() {
  const char* const lines[] = {
      "Usage:\n",
      "\tWEXA [/DP] [/DT] [/OP] [/OT] [/SY]\n",
      "\t\t/DP - Generates program listing by day",
      "\t\t/DT - Generates task listing by day",
      "\t\t/OP - Generates overall program listing",
      "\t\t/OT - Generates overall task listing",
      "\t\t/SY - Generates system usage report\n",
      "\t\t(options may appear in any order)",
  };
  // Each entry gets a newline here, so one that ends in its own leaves a blank line after it.
  for (const char* line : lines) std::printf("%s\n", line);
}

void print_help() {
  print_usage();
  std::fputs(
      "\nLong options (they mix with the options above):\n"
      "\t--since=DATE    Counts only runs from DATE on\n"
      "\t--until=DATE    Counts only runs up to DATE\n"
      "\t\t\tDATE is YYYY-MM-DD, today, yesterday or Nd (N days ago)\n"
      "\t--format=FORMAT Writes the reports as text (the default), csv, json or html\n"
      "\t--sort=ORDER    Orders the rows of /OT, /OP, /DT and /DP by name, time or runs\n"
      "\t\t\t(time and runs largest first; the page sorts by time)\n"
      "\t--top=N         Shows the first N rows of each table or day, the rest summed\n"
      "\t\t\tin one row \"other\" (not in text); totals cover every run\n"
      "\t--records       Writes the run records themselves instead of reports\n"
      "\t--check         Lists every line of the logs that is not a valid record\n"
      "\t--skip-invalid  Passes over invalid lines instead of stopping at the first\n"
      "\t--help          Shows this text\n"
      "\t--version       Shows the version\n"
      "\nThe manual page wexa(1) tells more.\n",
      stdout);
}

void print_version() { std::printf("wexa %s\n", project_version); }
