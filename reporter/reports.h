#pragma once

/// Usage per task over the whole master log (/OT).
void report_overall_tasks();
/// Usage per program over the whole master log (/OP).
void report_overall_programs();
/// Usage per task, day by day (/DT).
void report_daily_tasks();
/// Usage per program, day by day (/DP).
void report_daily_programs();
/// Time the system was on, per day and in total (/SY).
void report_system_usage();
