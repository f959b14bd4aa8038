// Calendar dates as the services write them ("YYYY-MM-DD"), and today's date
// in China, the calendar their air dates are written in.
#ifndef TVCHECK_TEXT_CHINA_DATE_H_
#define TVCHECK_TEXT_CHINA_DATE_H_

#include <chrono>
#include <string>
#include <string_view>

namespace tvcheck {

// Whether text is a real calendar date written "YYYY-MM-DD".
bool IsDate(std::string_view text);

// The date at now in China Standard Time (UTC+8, no daylight saving):
// "YYYY-MM-DD".
std::string ChinaDate(std::chrono::system_clock::time_point now);

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_CHINA_DATE_H_
