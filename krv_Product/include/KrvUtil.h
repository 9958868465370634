// Small text and time utilities used throughout the framework.
#ifndef KRV_UTIL_H
#define KRV_UTIL_H

#include <cstdint>
#include <string>

// The wall clock as asctime text with ":mmm" milliseconds after the seconds,
// ending with a line end: "Mon Dec 14 09:29:42:123 2026\n".
std::string get_Date_Str();

#endif
