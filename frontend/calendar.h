// The watch list's next episodes as an iCalendar document (RFC 5545), for a
// calendar program to subscribe to.
#ifndef TVCHECK_FRONTEND_CALENDAR_H_
#define TVCHECK_FRONTEND_CALENDAR_H_

#include <QDateTime>
#include <string>
#include <vector>

namespace tvcheck {

struct CalendarEvent {
  std::string title;    // the watch-list entry's title, UTF-8
  std::string episode;  // "第13集"
  std::string date;     // "YYYY-MM-DD"; events with another form are left out
};

// One all-day VEVENT per event: SUMMARY "<title> <episode>", DTSTART and
// DTEND as dates, a UID made from the title and the episode (so a moved air
// date updates the same event), and DTSTAMP stamp. Lines end in CRLF and
// are folded at 75 octets without splitting a UTF-8 character.
std::string CalendarDocument(const std::vector<CalendarEvent>& events,
                             const QDateTime& stamp);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_CALENDAR_H_
