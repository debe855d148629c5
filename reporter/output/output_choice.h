#pragma once

#include <memory>
#include <string>

#include "reporter/command_line.h"
#include "reporter/output/records_output.h"
#include "reporter/read/period.h"
#include "reporter/report/report_output.h"
#include "reporter/report/row_order.h"

/// The output of the reports in the format asked for, on standard output, with the usage
/// tables' rows in `order`; the HTML page's heading names the period's days, and its tables
/// are sorted by time where no sort is asked for.
std::unique_ptr<report_output> make_report_output(output_format format, const report_period& period,
                                                  row_order order);

/// The output of --records in the format asked for, on standard output (text is CSV).
std::unique_ptr<records_output> make_records_output(output_format format,
                                                    const report_period& period);
