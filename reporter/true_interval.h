#pragma once

#include "reporter/logged_reading.h"

/// Seconds from the earlier local reading to the later one as real time passes: the
/// calendar difference of the two readings, corrected by the change of the host's UTC
/// offset between the instants they name, so that a summer-time change neither adds nor
/// removes an hour. A reading in an hour that occurs twice names the earlier instant; one
/// in an hour that is skipped is taken as standard time. A reading whose fields are out of
/// range (a damaged log) gets no correction.
double true_interval_seconds(const logged_reading& later, const logged_reading& earlier);
