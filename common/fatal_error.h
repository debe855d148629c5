#pragma once

#include <stdexcept>
#include <string>

/// A failure that ends the program: the text to print and the exit code to end with.
/// Library code throws it; only main prints the message, so output keeps its order.
class fatal_error : public std::runtime_error {
 public:
  fatal_error(std::string message, int exit_code)
      : std::runtime_error(std::move(message)), exit_code_(exit_code) {}

  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};
