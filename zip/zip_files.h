// File helpers of the ZIP package storage: time stamps, folders and the
// check that keeps entry names inside their folder.
#pragma once
#include <cstdint>
#include <ctime>

#include "platform/types.h"


// A C time value as a TIMEDATE, through the local time of the process: the
// calendar fields of the local time with hundredths 0, in the zone and
// daylight-saving setting then in force.
void TimeToTimedate(std::time_t time, plat::TIMEDATE* timedate);

// Sets the existing file's modification time from a DOS date and time (local
// time; the date in the high 16 bits, the time in the low 16), keeping its
// access time: 0, or nonzero when the file cannot be changed.
int SetFileTimeFromDos(const char* path, uint32_t dos_date_time);
