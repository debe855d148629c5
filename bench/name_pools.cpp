/*
 * Builds the pools of program names and argument strings from fixed word lists and a seeded
 * generator. Both builders start with fixed entries, then compose random candidates and keep those
 * not seen before, until the pool has the size asked for. A position in the result serves as a
 * popularity rank, so the order matters as much as the content. Every random choice advances the
 * shared generator, so a change to a list or to the order of draws changes what a seed produces
 * from there on.
 */
#include "bench/name_pools.h"

#include <set>

namespace {

// Commands of a working machine, roughly in the order of how often they run.
const char* const common_programs[] = {
    "ls",
    "make",
    "vi",
    "git",
    "gcc",
    "EDIT",
    "cat",
    "grep",
    "cd",
    "cp",
    "python3",
    "less",
    "rm",
    "mv",
    "edit",
    "ssh",
    "WP",
    "tar",
    "man",
    "find",
    "sed",
    "awk",
    "diff",
    "cc",
    "emacs",
    "LOTUS",
    "latex",
    "g++",
    "cmake",
    "ninja",
    "ctest",
    "gdb",
    "FORMAT",
    "CHKDSK",
    "XCOPY",
    "BACKUP",
    "tc",
    "MASM",
    "LINK",
    "dbase",
    "perl",
    "sort",
    "uniq",
    "wc",
    "head",
    "tail",
    "du",
    "df",
    "ps",
    "top",
    "kill",
    "curl",
    "wget",
    "rsync",
    "scp",
    "gzip",
    "zip",
    "unzip",
    "lpr",
    "dvips",
    "bibtex",
    "pdflatex",
    "Edit",
    "wp",
    "lotus",
    "date",
    "cal",
    "bc",
    "ping",
    "mount",
    "chmod",
    "ln",
    "mkdir",
    "touch",
    "xargs",
    "patch",
    "valgrind",
    "strace",
    "objdump",
    "nm",
    "./configure",
    "./run_tests",
    "../bin/tool",
    "/usr/bin/env",
    "C:\\DOS\\EDLIN",
    "/usr/local/bin/render_thumbnails",
    "/opt/tools/bin/export_spreadsheet",
};

const char* const syllables[] = {"pro", "gen",  "dat",  "sync", "conv", "calc", "fmt",  "lint",
                                 "mk",  "test", "view", "zip",  "dump", "scan", "plot", "mail",
                                 "chk", "run",  "img",  "db",   "net",  "log",  "rep",  "stat"};

const char* const flags[] = {"-l", "-la", "-v", "-rf", "--help", "-O2", "-c", "-n", "-x", "-q"};
const char* const folders[] = {"", "src/", "docs/", "../", "/home/ann/", "C:\\DATA\\", "tmp/"};
const char* const bases[] = {"report", "letter", "main",   "notes",    "budget",  "thesis", "data",
                             "index",  "setup",  "config", "chapter1", "invoice", "todo"};
const char* const extensions[] = {".txt", ".c",   ".cpp", ".h",  ".tex",
                                  ".doc", ".csv", ".py",  ".md", ".wk1"};

// The array length is deduced, so a list can grow without a change here; the result points to a
// string literal and is never null.
template <typename T, std::size_t n>
const char* pick(random_source& random, T (&list)[n]) {
  return list[random.below(n)];
}

// Each draw is its own statement, so the stream does not depend on the order in which a
// compiler evaluates the operands of one expression.
std::string file_name(random_source& random) {
  // An empty folder gives a bare name such as "report.txt"; 7 folders, 13 bases and 10 extensions
  // allow 910 names.
  std::string name = pick(random, folders);
  name += pick(random, bases);
  name += pick(random, extensions);
  return name;
}

}  // namespace

std::vector<std::string> make_program_names(random_source& random, std::size_t count) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const char* name : common_programs) {
    // A small count returns a prefix of the fixed list and draws nothing from the generator.
    if (names.size() == count) return names;
    names.push_back(name);
    seen.insert(name);
  }
  // Repeats are drawn again, so count has to stay below the number of distinct names: 24 * 24
  // syllable pairs, each bare or with one digit, in lower or upper case, are 12672 at most.
  while (names.size() < count) {
    std::string name = pick(random, syllables);
    name += pick(random, syllables);
    if (random.chance(0.3)) name += std::to_string(random.below(10));
    if (random.chance(0.1)) {
      // Lowercase ASCII letters lie 32 above their capitals; digits stay as they are, so "mkdb7"
      // becomes "MKDB7".
      for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    // The comparison is exact, so names that differ only in letter case both stay.
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

std::vector<std::string> make_argument_strings(random_source& random, std::size_t count) {
  // These four are returned even for a smaller count. The empty string has to stay first, since
  // rank 0 is the one drawn most often.
  std::vector<std::string> strings = {"", "-l", "status", "."};
  std::set<std::string> seen(strings.begin(), strings.end());
  while (strings.size() < count) {
    std::string text;
    // Eight equally likely shapes; a single file name takes two of them and so comes up twice as
    // often as the others.
    switch (random.below(8)) {
      case 0: text = pick(random, flags); break;
      case 1:
      case 2: text = file_name(random); break;
      case 3:
        text = pick(random, flags);
        text += " ";
        text += file_name(random);
        break;
      case 4:
        text = "-O2 -o ";
        text += pick(random, bases);
        text += " ";
        text += file_name(random);
        break;
      case 5:
        text = "commit -m \"";
        text += pick(random, bases);
        text += " updated\"";
        break;
      case 6:
        text = file_name(random);
        text += " ";
        text += file_name(random);
        break;
      // Seven files of up to 22 characters, each after a space, make 9 + 7 * 23 = 170 characters
      // at most, so some of these lines exceed the limit below and are drawn anew.
      default: {
        // A long command line: several options and files.
        const std::int64_t words = random.between(3, 7);
        text = "--verbose";
        for (std::int64_t i = 0; i < words; ++i) {
          text += " ";
          text += file_name(random);
        }
        break;
      }
    }
    // The logger runs nothing, and so logs nothing, for a longer argument string.
    if (text.size() > 124) continue;
    if (seen.insert(text).second) strings.push_back(text);
  }
  return strings;
}
