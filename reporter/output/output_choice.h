#pragma once

#include <memory>
#include <string>

#include "reporter/command_line.h"
#include "reporter/output/records_output.h"
#include "reporter/report/report_output.h"

/// The output of the reports in the format asked for, on standard output; `heading` names
/// the period on the HTML page.
std::unique_ptr<report_output> make_report_output(output_format format, const std::string& heading);

/// The output of --records in the format asked for, on standard output (text is CSV).
std::unique_ptr<records_output> make_records_output(output_format format,
                                                    const std::string& heading);
