// Time stamps, folders and entry names for the files of ZIP packages.
#include "zip/zip_files.h"

#include <cstring>

#include "platform/disk_files.h"
#include "platform/timedate.h"
#include "session/session.h"
#include "zip/zip.h"

// Converts time stamps between C time, DOS date words and the platform's TIMEDATE, and judges
// entry names by their text alone, without looking at the disk. The functions share no state and
// need no order of calls.
void TimeToTimedate(std::time_t time, plat::TIMEDATE* timedate) {
  std::tm local{};
  localtime_r(&time, &local);
  plat::TimeFields fields;
  fields.year = local.tm_year + 1900;
  fields.month = local.tm_mon + 1;
  fields.day = local.tm_mday;
  fields.weekday = local.tm_wday + 1;
  fields.hour = local.tm_hour;
  fields.minute = local.tm_min;
  fields.second = local.tm_sec;
  fields.hundredth = 0;
  *timedate = plat::TIMEDATE{};
  (void)plat::TimeFromLocalFields(&fields, timedate);  // fields out of range leave the zero time
}

int SetFileTimeFromDos(const char* path, uint32_t dos_date_time) {
  const uint32_t date = dos_date_time >> 16;
  const uint32_t time = dos_date_time & 0xFFFF;
  std::tm local{};
  // DOS years count from 1980 and tm_year from 1900: a field of 44 gives 124, the year 2024.
  local.tm_year = int((date >> 9) & 0x7F) + 80;
  // A zero month or day is not refused: mktime normalizes it, so a zero date becomes 30 November
  // 1979.
  local.tm_mon = int((date >> 5) & 0x0F) - 1;
  local.tm_mday = int(date & 0x1F);
  local.tm_hour = int((time >> 11) & 0x1F);
  local.tm_min = int((time >> 5) & 0x3F);
  local.tm_sec = int(time & 0x1F) * 2;
  // Lets mktime work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  if (when == std::time_t(-1)) return 1;
  return plat::SetFileModifiedTime(path, when);
}

bool EntryNameStaysInside(const char* name) {
  if (!name) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (IsAsciiLetter(name[0]) && name[1] == ':') return false;
  for (const char* part = name; *part;) {
    const size_t length = std::strcspn(part, "/\\");
    // Only a whole part of two dots is refused: "a/../b" fails at its second part, while "a..b"
    // and "..." pass.
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    part += length;
    if (*part) ++part;
  }
  return true;
}
