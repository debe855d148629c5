#pragma once

// A time zone that a test sets for its own process, as TZ names it.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

/// Sets TZ while it lives and puts back what was there before, so that the host's rules
/// (mktime) read that zone.
class time_zone_setting {
 public:
  explicit time_zone_setting(const char* zone) {
    if (const char* before = std::getenv("TZ")) before_ = before;
    set(zone);
  }
  ~time_zone_setting() { set(before_ ? before_->c_str() : nullptr); }
  time_zone_setting(const time_zone_setting&) = delete;
  time_zone_setting& operator=(const time_zone_setting&) = delete;

 private:
  static void set(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone != nullptr ? zone : "");
    _tzset();
#else
    if (zone != nullptr) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
#endif
  }

  std::optional<std::string> before_;
};
