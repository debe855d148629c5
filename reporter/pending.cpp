// Placeholders that keep the tree building while the reporter is being written.
#include "reporter/calendar.h"
#include "reporter/log_readers.h"
#include "reporter/reports.h"
#include "reporter/tables.h"
