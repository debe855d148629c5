// Placeholders that keep the tree building while the reporter is being written. Each section
// goes away as its real definitions arrive.
#include "common/fatal_error.h"
#include "reporter/calendar.h"
#include "reporter/log_readers.h"
#include "reporter/reports.h"
#include "reporter/tables.h"

// --- calendar and log readers ---
const std::int16_t days_in_month[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
std::int16_t days_before_month[12];
const char* const month_name[13] = {"", "January", "February", "March", "April", "May", "June",
                                    "July", "Augst", "September", "October", "November",
                                    "December"};
void build_days_before_month() {}
std::uint32_t day_number(std::int16_t, std::int16_t, std::int16_t) { return 0; }
std::uint32_t min_day(std::uint32_t a, std::uint32_t b) { return a <= b ? a : b; }
std::uint32_t max_day(std::uint32_t a, std::uint32_t b) { return a >= b ? a : b; }
std::string format_date(std::uint32_t) { return {}; }
void print_date(std::uint32_t) {}
std::string format_duration(double) { return {}; }
void print_duration(double) {}
const char* plural_suffix(std::uint32_t count) { return count == 1 ? "" : "s"; }

run_record current_run;
std::uint32_t first_day = 0xffffffffu;
std::uint32_t last_day = 0;
logged_reading on_reading;
logged_reading off_reading;
std::string master_log_path;
std::string system_log_path;
void open_master_log() {}
bool read_run_record() { return false; }
void close_master_log() {}
void open_system_log() {}
int read_power_record() { return 0; }
void close_system_log() {}
void out_of_memory_exit() { throw fatal_error("WEXA: Out of Memory\n", 2); }
double elapsed_seconds(const logged_reading&, const logged_reading&) { return 0.0; }
void reset_log_readers() {}

// --- tables and reports ---
void report_overall_tasks() {}
void report_overall_programs() {}
void report_daily_tasks() {}
void report_daily_programs() {}
void report_system_usage() {}
