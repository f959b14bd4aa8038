// An entry's "relations" in the watch list file: kept through a write and a
// read, refused with its place when a hand left it unreadable, and never
// written in a form the reader would refuse.
#include "frontend/sequel_format.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <variant>

#include "frontend/watch_list_format.h"

namespace tvcheck {
namespace {

// On a parse error, records a non-fatal failure with the message and returns an empty list, so the
// callers' size checks fail next.
WatchList ParsedOk(const QByteArray& bytes) {
  auto parsed = ParseWatchList(bytes, "f.json");
  if (auto* error = std::get_if<WatchListError>(&parsed)) {
    ADD_FAILURE() << error->message.toStdString();
    return {};
  }
  return std::get<WatchList>(std::move(parsed));
}

// A list of one entry whose "relations" is the JSON given.
QByteArray WithRelations(const std::string& relations) {
  // Splices the relations text in raw, so any JSON value can be tried. The entry itself is always
  // a valid version 1 entry pinned to subject 8.
  return QByteArray::fromStdString(
      R"({"version": 1, "entries": [{"title": "甲", "subjectId": 8, )"
      R"("relations": )" +
      relations + "}]}");
}

TEST(SequelFormatTest, RecordsRoundTripThroughTheFile) {
  WatchList list;
  for (const char* title : {"甲", "乙", "丙"}) list.Add(title);
  // The first entry fills every field. The second uses 2^53−1, the largest integer a JSON double
  // holds exactly, and the earliest QDate of year 1. The third has a sequel with only a Chinese
  // name and no asked date.
  list.entries[0].relations = SequelRecord{
      .subjectId = 8,
      .asked = QDate(2026, 12, 13),
      .sequel = SubjectInfo{9, "S2", "第二季", "https://bgm.tv/subject/9"},
      .notified = true};
  list.entries[1].relations =
      SequelRecord{.subjectId = 9007199254740991, .asked = QDate(1, 1, 1)};
  list.entries[2].relations = SequelRecord{
      .subjectId = 8,
      .sequel = SubjectInfo{9, "", "第二季", "https://bgm.tv/subject/9"}};
  // Serializing, reading and serializing again must give the same bytes, so the writer is
  // deterministic and loses nothing.
  const QByteArray bytes = SerializeWatchList(list);
  const WatchList read = ParsedOk(bytes);
  ASSERT_EQ(read.entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read.entries[i].relations, list.entries[i].relations) << i;
  }
  EXPECT_EQ(SerializeWatchList(read), bytes);
  // Digs the first entry's relations object out of the raw JSON to check the stored form.
  const QJsonObject stored = QJsonDocument::fromJson(bytes)
                                 .object()["entries"][0]["relations"]
                                 .toObject();
  // Keys come out sorted by QJsonObject. The sequel's URL is not stored: the reader rebuilds it
  // from the id, as the cases below show.
  EXPECT_EQ(QJsonDocument(stored).toJson(QJsonDocument::Compact),
            R"({"asked":"2026-12-13","notified":true,"sequel":{"id":9,)"
            R"("name":"S2","name_cn":"第二季"},"subjectId":8})");
}

// A null relations reads as no record. A null or missing asked or sequel reads as unset. A sequel
// with only name_cn gets an empty name and a URL built from its id.
TEST(SequelFormatTest, WhatAHandMayLeaveOut) {
  const struct {
    std::string relations;
    std::optional<SequelRecord> read;
  } kCases[] = {
      {"null", std::nullopt},
      {R"({"subjectId": 8})", SequelRecord{.subjectId = 8}},
      {R"({"subjectId": 8, "asked": null, "sequel": null})",
       SequelRecord{.subjectId = 8}},
      {R"({"subjectId": 8, "sequel": {"id": 9, "name_cn": "第二季"}})",
       SequelRecord{
           .subjectId = 8,
           .sequel = SubjectInfo{9, "", "第二季", "https://bgm.tv/subject/9"}}},
  };
  // Each case must parse cleanly and give exactly the expected record.
  for (const auto& [relations, read] : kCases) {
    const WatchList list = ParsedOk(WithRelations(relations));
    ASSERT_EQ(list.entries.size(), 1u) << relations;
    EXPECT_EQ(list.entries[0].relations, read) << relations;
  }
}

// Each malformed relations value must make the whole file fail to parse, with a message naming the
// file and the place.
TEST(SequelFormatTest, AnUnreadableRecordIsSaidWithItsPlace) {
  // The place names the entry both by its 1-based position and by entries[0].
  const std::string place = "第 1 项（entries[0]）的 \"relations\" ";
  // subjectId must be a positive JSON integer: 0, 1.5, the string "8" and 2^53 are all refused.
  // asked must be a zero-padded YYYY-MM-DD date. Unlike asked and sequel, notified may not be
  // null.
  const struct {
    std::string relations;
    std::string problem;
  } kCases[] = {
      {"3", "应为 null 或对象"},
      {"[]", "应为 null 或对象"},
      {"{}", "中的 \"subjectId\" 应为正整数"},
      {R"({"subjectId": 0})", "中的 \"subjectId\" 应为正整数"},
      {R"({"subjectId": 1.5})", "中的 \"subjectId\" 应为正整数"},
      {R"({"subjectId": "8"})", "中的 \"subjectId\" 应为正整数"},
      {R"({"subjectId": 9007199254740992})", "中的 \"subjectId\" 应为正整数"},
      {R"({"subjectId": 8, "asked": "2026-13-01"})",
       "中的 \"asked\" 应为 null 或日期"},
      {R"({"subjectId": 8, "asked": "2026-2-3"})",
       "中的 \"asked\" 应为 null 或日期"},
      {R"({"subjectId": 8, "asked": "2026-12-13T00:00:00Z"})",
       "中的 \"asked\" 应为 null 或日期"},
      {R"({"subjectId": 8, "asked": 20261213})",
       "中的 \"asked\" 应为 null 或日期"},
      {R"({"subjectId": 8, "sequel": 9})", "中的 \"sequel\" 应为 null 或对象"},
      {R"({"subjectId": 8, "sequel": {"name": "S2"}})",
       "中的 \"sequel\" 的 \"id\" 应为正整数"},
      {R"({"subjectId": 8, "sequel": {"id": -9, "name": "S2"}})",
       "中的 \"sequel\" 的 \"id\" 应为正整数"},
      {R"({"subjectId": 8, "sequel": {"id": 9, "name": 2}})",
       "中的 \"sequel\" 的 \"name\" 应为字符串"},
      {R"({"subjectId": 8, "sequel": {"id": 9, "name_cn": null}})",
       "中的 \"sequel\" 的 \"name_cn\" 应为字符串"},
      {R"({"subjectId": 8, "sequel": {"id": 9}})",
       "中的 \"sequel\" 应有 \"name\" 或 \"name_cn\""},
      {R"({"subjectId": 8, "sequel": {"id": 9, "name": "", "name_cn": ""}})",
       "中的 \"sequel\" 应有 \"name\" 或 \"name_cn\""},
      {R"({"subjectId": 8, "notified": "yes"})",
       "中的 \"notified\" 应为 true 或 false"},
      {R"({"subjectId": 8, "notified": null})",
       "中的 \"notified\" 应为 true 或 false"},
  };
  // The whole message is searched, so extra wording around the place and problem does not matter.
  for (const auto& [relations, problem] : kCases) {
    const auto parsed = ParseWatchList(WithRelations(relations), "f.json");
    ASSERT_TRUE(std::holds_alternative<WatchListError>(parsed)) << relations;
    const std::string message =
        std::get<WatchListError>(parsed).message.toStdString();
    // The file name passed to ParseWatchList must appear in the message.
    EXPECT_NE(message.find("f.json"), std::string::npos) << message;
    EXPECT_NE(message.find(place + problem), std::string::npos)
        << relations << ": " << message;
  }
}

// A record that could only come from a fault is written as null, so that
// the file always reads again: its relations are then asked once more.
TEST(SequelFormatTest, WhatTheReaderRefusesIsNeverWritten) {
  const SubjectInfo sequel{9, "S2", "第二季", "https://bgm.tv/subject/9"};
  // Each record breaks one of the reader's rules: subjectId 0 or above 2^53−1, an invalid date, a
  // year that does not fit four digits, a sequel id of 0, or a sequel with neither name.
  const SequelRecord kRefused[] = {
      {.subjectId = 0},
      {.subjectId = 9007199254740992},
      {.subjectId = 8, .asked = QDate()},
      {.subjectId = 8, .asked = QDate(10000, 1, 1)},
      {.subjectId = 8, .asked = QDate(-5, 1, 1)},
      {.subjectId = 8, .sequel = SubjectInfo{0, "S2", "", ""}},
      {.subjectId = 8, .sequel = SubjectInfo{9, "", "", ""}},
  };
  for (const SequelRecord& record : kRefused) {
    // StorableSequelRecord must reject the record. After a write and a read, the entry then has no
    // relations, rather than the file failing to parse.
    EXPECT_FALSE(StorableSequelRecord(record));
    WatchList list;
    list.Add("甲");
    list.entries[0].relations = record;
    const WatchList read = ParsedOk(SerializeWatchList(list));
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_FALSE(read.entries[0].relations.has_value());
  }
  // Year 9999's last day is still storable, the upper edge of the four-digit date form.
  EXPECT_TRUE(StorableSequelRecord(
      {.subjectId = 8, .asked = QDate(9999, 12, 31), .sequel = sequel}));
}

// The reader's set of known entry keys must include relations.
TEST(SequelFormatTest, RelationsIsAKnownKey) {
  EXPECT_TRUE(KnownEntryKeys().contains(QStringLiteral("relations")));
}

}  // namespace
}  // namespace tvcheck
