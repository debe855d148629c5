// Placeholders that keep the tree building while the reporter is being written. Each section
// goes away as its real definitions arrive.
#include "common/fatal_error.h"
#include "reporter/calendar.h"
#include "reporter/log_readers.h"
#include "reporter/reports.h"
#include "reporter/tables.h"

// --- calendar and log readers ---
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
bool system_log_at_end() { return true; }
void close_system_log() {}
void out_of_memory_exit() { throw fatal_error("WEXA: Out of Memory\n", 2); }
double elapsed_seconds(const logged_reading&, const logged_reading&) { return 0.0; }
void reset_log_readers() {}

