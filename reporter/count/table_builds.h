#pragma once

#include "reporter/count/tables.h"
#include "reporter/read/master_log_reader.h"

/// Fills an empty task table from the whole master log and sorts it; a filled table is
/// kept. When `programs` is given and empty, the same pass fills it too, so that the
/// program reports need no pass of their own; a program table that would not fit, or find
/// no memory, is emptied again, and build_program_table then reads the log itself and ends
/// the reporter at the same record, in its own place after the task reports. `with_facts`
/// counts the runs' facts into the entries' costs as well.
void build_task_table(master_log_reader& log, task_table& tasks, program_table* programs,
                      bool with_facts = false);

/// Fills an empty program table from the whole master log and sorts it; a filled table is
/// kept; `with_facts` as for build_task_table.
void build_program_table(master_log_reader& log, program_table& programs, bool with_facts = false);
