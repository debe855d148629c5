#pragma once

#include <functional>

#include "reporter/count/tables.h"
#include "reporter/read/master_log_reader.h"
#include "reporter/read/period.h"
#include "reporter/read/system_log_reader.h"
#include "reporter/report/report_output.h"

// The five reports. Each reads what it needs through the readers and tables it is given and
// hands what it finds to the output.

/// Usage per task over the whole master log (/OT). When `programs` is given, the pass over
/// the log fills that empty program table as well (see build_task_table).
void report_overall_tasks(master_log_reader& log, task_table& tasks, program_table* programs,
                          report_output& out);
/// Usage per program over the whole master log (/OP).
void report_overall_programs(master_log_reader& log, program_table& programs, report_output& out);
/// Usage per task, day by day (/DT); empties the task table first.
void report_daily_tasks(master_log_reader& log, task_table& tasks, report_output& out);
/// Usage per program, day by day (/DP); builds the program table first when it is empty.
void report_daily_programs(master_log_reader& log, program_table& programs, report_output& out);
/// Time the system was on, per day and in total (/SY), of the intervals whose "on" lies in
/// the period; `after_day`, when given, is called after each day handed to the output.
void report_system_usage(system_log_reader& log, const report_period& period, report_output& out,
                         const std::function<void()>& after_day = {});
