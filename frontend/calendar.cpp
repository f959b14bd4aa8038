// The watch list's next episodes as an iCalendar document (RFC 5545), for a
// calendar program to subscribe to.
#include "frontend/calendar.h"

#include <QCryptographicHash>
#include <QDate>

#include "version.h"

namespace tvcheck {
namespace {

constexpr std::size_t kMaxLineOctets = 75;

// TEXT values escape backslashes, semicolons, commas and line breaks.
std::string EscapeText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\' || c == ';' || c == ',') {
      escaped += '\\';
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c != '\r') {
      escaped += c;
    }
  }
  return escaped;
}

// The line with CRLF, folded: every piece but the first starts with a space,
// and no piece is longer than 75 octets or cuts a UTF-8 sequence.
std::string Folded(const std::string& line) {
  std::string out;
  std::size_t start = 0;
  std::size_t room = kMaxLineOctets;
  while (line.size() - start > room) {
    std::size_t cut = start + room;
    // Back up to the start of a character: continuation bytes are 10xxxxxx.
    while (cut > start &&
           (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
      --cut;
    }
    out.append(line, start, cut - start);
    out += "\r\n ";
    start = cut;
    room = kMaxLineOctets - 1;  // the leading space counts
  }
  out.append(line, start, std::string::npos);
  return out + "\r\n";
}

std::string Uid(const CalendarEvent& event) {
  const QByteArray key =
      QByteArray::fromStdString(event.title + '\n' + event.episode);
  return QCryptographicHash::hash(key, QCryptographicHash::Sha1)
             .toHex()
             .toStdString() +
         "@tvcheck";
}

}  // namespace

std::string CalendarDocument(const std::vector<CalendarEvent>& events,
                             const QDateTime& stamp) {
  std::string out =
      Folded("BEGIN:VCALENDAR") + Folded("VERSION:2.0") +
      Folded("PRODID:-//tvcheck//tvcheck " + std::string(kVersion) + "//ZH") +
      Folded("CALSCALE:GREGORIAN");
  const std::string dtstamp =
      stamp.toUTC()
          .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
          .toStdString();
  for (const CalendarEvent& event : events) {
    const QDate date =
        QDate::fromString(QString::fromStdString(event.date), Qt::ISODate);
    if (!date.isValid() || event.date.size() != 10) continue;
    const auto dateText = [](const QDate& d) {
      return d.toString(QStringLiteral("yyyyMMdd")).toStdString();
    };
    out += Folded("BEGIN:VEVENT");
    out += Folded("UID:" + Uid(event));
    out += Folded("DTSTAMP:" + dtstamp);
    out += Folded("DTSTART;VALUE=DATE:" + dateText(date));
    out += Folded("DTEND;VALUE=DATE:" + dateText(date.addDays(1)));
    out += Folded("SUMMARY:" + EscapeText(event.title + " " + event.episode));
    out += Folded("TRANSP:TRANSPARENT");
    out += Folded("END:VEVENT");
  }
  return out + Folded("END:VCALENDAR");
}

}  // namespace tvcheck
