/*
 * Builds the local date text in asctime form, with the milliseconds of the current time inserted
 * after the seconds.
 */
#include "KrvUtil.h"

#include <cstdio>
#include <ctime>

std::string get_Date_Str() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[64];
  asctime_r(&local, text);  // "Mon Dec 14 09:29:42 2026\n"
  std::string date(text);
  char millis[8];
  std::snprintf(millis, sizeof millis, ":%03u", static_cast<unsigned>(now.tv_nsec / 1000000));
  // The last six characters are the blank, the year and the newline, so ":123" lands right after
  // the seconds.
  if (date.size() >= 6) date.insert(date.size() - 6, millis);
  return date;
}
