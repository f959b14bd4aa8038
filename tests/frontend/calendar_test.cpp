/*
 * Checks CalendarDocument, which turns entries of title, episode and air date into an iCalendar
 * text stamped with a given time. PhysicalLines splits the output on CRLF and Unfolded rejoins
 * folded continuation lines, so the tests can look for whole properties. The cases cover one
 * all-day event per entry with a valid date, an empty list, folding long lines at 75 octets
 * without cutting a UTF-8 character, escaping of text, and UIDs that stay the same when only the
 * air date moves.
 */
#include "frontend/calendar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvcheck {
namespace {

using ::testing::HasSubstr;

// Fixed UTC stamp, so DTSTAMP must come out as 20261213T083005Z in every run.
const QDateTime kStamp(QDate(2026, 12, 13), QTime(8, 30, 5), Qt::UTC);

// Returns each CRLF-terminated piece without its terminator. Text after the last CRLF is never
// returned, so the EXPECT below fails any document that does not end in CRLF.
std::vector<std::string> PhysicalLines(const std::string& document) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // For "A\r\nB\r\n", end finds 1 and then 4, start becomes 3 and then 6, the loop stops, and
  // start equals the size.
  for (std::size_t end;
       (end = document.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(document.substr(start, end - start));
  }
  EXPECT_EQ(start, document.size()) << "the document ends in CRLF";
  return lines;
}

// Undoes the folding: a line starting with a space continues the previous.
std::vector<std::string> Unfolded(const std::string& document) {
  std::vector<std::string> lines;
  for (const std::string& line : PhysicalLines(document)) {
    // The empty check keeps a space-led first line as a line of its own, since there is nothing to
    // join it to.
    if (line.starts_with(' ') && !lines.empty()) {
      lines.back() += line.substr(1);
    } else {
      lines.push_back(line);
    }
  }
  return lines;
}

// Of the four entries, the empty date and the impossible 2026-02-30 give no event, so only two
// VEVENTs remain.
TEST(Calendar, OneAllDayEventPerDatedEntry) {
  const std::string document =
      CalendarDocument({{"海贼王", "第1090集", "2026-12-20"},
                        {"没有日期", "第1集", ""},
                        {"坏日期", "第1集", "2026-02-30"},
                        {"年末", "第2集", "2026-12-31"}},
                       kStamp);
  const std::vector<std::string> lines = Unfolded(document);
  EXPECT_EQ(lines.front(), "BEGIN:VCALENDAR");
  EXPECT_EQ(lines.back(), "END:VCALENDAR");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "BEGIN:VEVENT"), 2);
  EXPECT_THAT(lines, ::testing::Contains("SUMMARY:海贼王 第1090集"));
  EXPECT_THAT(lines, ::testing::Contains("DTSTART;VALUE=DATE:20261220"));
  EXPECT_THAT(lines, ::testing::Contains("DTEND;VALUE=DATE:20261221"));
  // DTEND is the day after DTSTART. For 2026-12-31 it rolls over into the next year.
  EXPECT_THAT(lines, ::testing::Contains("DTEND;VALUE=DATE:20270101"));
  EXPECT_THAT(lines, ::testing::Contains("DTSTAMP:20261213T083005Z"));
  EXPECT_THAT(document, ::testing::Not(HasSubstr("没有日期")));
  EXPECT_THAT(document, ::testing::Not(HasSubstr("坏日期")));
}

TEST(Calendar, EmptyListIsAValidDocument) {
  EXPECT_EQ(Unfolded(CalendarDocument({}, kStamp)).back(), "END:VCALENDAR");
  EXPECT_THAT(CalendarDocument({}, kStamp),
              ::testing::Not(HasSubstr("VEVENT")));
}

TEST(Calendar, LongLinesFoldAt75OctetsWithoutSplittingCharacters) {
  // 40 ASCII octets plus 40 three-octet characters make a 160-octet title. With "SUMMARY:" in
  // front, the line must be folded more than once.
  const std::string title(40, 'a');
  std::string chinese;
  for (int i = 0; i < 40; ++i) chinese += "剧";  // 3 octets each
  const std::string document =
      CalendarDocument({{title + chinese, "第1集", "2026-12-20"}}, kStamp);
  for (const std::string& line : PhysicalLines(document)) {
    EXPECT_LE(line.size(), 75u) << line;
    // No piece starts inside a character.
    const std::string body = line.starts_with(' ') ? line.substr(1) : line;
    // Each piece must carry text after the fold space, which also keeps body[0] in range.
    ASSERT_FALSE(body.empty());
    // UTF-8 continuation octets match 10xxxxxx, so masking with 0xC0 gives 0x80 only when a piece
    // starts inside a character.
    EXPECT_NE(static_cast<unsigned char>(body[0]) & 0xC0, 0x80) << line;
  }
  EXPECT_THAT(Unfolded(document),
              ::testing::Contains("SUMMARY:" + title + chinese + " 第1集"));
}

TEST(Calendar, TextIsEscapedAndUidsAreStable) {
  const std::string document =
      CalendarDocument({{"a,b;c\\d", "第1集", "2026-12-20"}}, kStamp);
  // Comma, semicolon and backslash each gain a leading backslash, and "\\\\" in the C++ literal is
  // two backslashes.
  EXPECT_THAT(Unfolded(document),
              ::testing::Contains("SUMMARY:a\\,b\\;c\\\\d 第1集"));

  // Builds a one-event document and returns its whole UID line, or an empty string if there is
  // none.
  const auto uid = [](const CalendarEvent& event) {
    for (const std::string& line :
         Unfolded(CalendarDocument({event}, kStamp))) {
      if (line.starts_with("UID:")) return line;
    }
    return std::string();
  };
  const std::string first = uid({"海贼王", "第1090集", "2026-12-20"});
  EXPECT_FALSE(first.empty());
  // A moved air date is the same event; another episode or title is not.
  EXPECT_EQ(uid({"海贼王", "第1090集", "2026-12-27"}), first);
  EXPECT_NE(uid({"海贼王", "第1091集", "2026-12-27"}), first);
  EXPECT_NE(uid({"海贼", "第1090集", "2026-12-20"}), first);
}

}  // namespace
}  // namespace tvcheck
