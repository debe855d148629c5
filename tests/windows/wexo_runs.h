#pragma once

#include <string>
#include <vector>

#include "windows/windows_runner.h"

/// The built programs, in Windows form.
std::string wexo_exe();
std::string wexa_exe();
std::string probe_exe();  ///< the child probe built as .exe
std::string probe_com();  ///< the same child built as .com

/// Runs the logger with the command line "wexo " + rest.
windows_result run_wexo(const std::string& rest, const windows_options& options = {});

/// A pattern of the run-facts field that ends a run record, its blank in front: how the
/// command ended and what it used, figures that differ from run to run.
extern const char run_facts_pattern[];

/// A record without its line end, split into its classic part and its run facts.
struct split_record {
  std::string classic;  ///< the record up to its run-facts field
  std::string facts;    ///< the field, or "" when the record ends in none
};

/// Splits a record at the run-facts field that ends it.
split_record split_at_run_facts(const std::string& record);

/// What the child probe printed (child_probe.cpp).
struct probe_report {
  std::string module;  ///< the program file that was loaded
  std::string line;    ///< the command line it got
  std::vector<std::string> arguments;
  std::string wexo;  ///< the value of WEXO it inherited, "(unset)" when none
};

/// Reads the probe's lines out of the logger's output; the run report after them is skipped.
probe_report read_probe_report(const std::string& out);

/// The text in lower case, for comparing Windows file names.
std::string lower(std::string text);

/// Whether the tests run under wine rather than on Windows itself.
bool under_wine();

/// A drive letter with nothing behind it on this machine, such as "Q:".
std::string free_drive();

/// The text with every "{root}" replaced by root.
std::string with_root(std::string text, const std::string& root);
