// The real program with both of its sources on loopback: a search service
// without a card unless a test says otherwise, and the Bangumi stand-in; its
// files in temporary XDG_DATA_HOME and XDG_CONFIG_HOME, on a fixed day.
#ifndef TVCHECK_TESTS_CLI_BANGUMI_CLI_FIXTURE_H_
#define TVCHECK_TESTS_CLI_BANGUMI_CLI_FIXTURE_H_

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "tests/check/page_fixtures.h"
#include "tests/cli/program_run.h"
#include "tests/support/bangumi_stand_in.h"
#include "tests/support/scripted_server.h"

namespace tvcheck::testing {

inline constexpr char kCliToday[] = "2026-12-13";

// A JSON value as text for comparisons: strings bare, null as "null".
inline std::string Text(const QJsonValue& value) {
  if (value.isNull() || value.isUndefined()) return "null";
  if (value.isString()) return value.toString().toStdString();
  if (value.isDouble()) return std::to_string(value.toInteger());
  if (value.isBool()) return value.toBool() ? "true" : "false";
  if (value.isArray()) {
    return QJsonDocument(value.toArray())
        .toJson(QJsonDocument::Compact)
        .toStdString();
  }
  return QJsonDocument(value.toObject())
      .toJson(QJsonDocument::Compact)
      .toStdString();
}

class CliWithBothSources : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    ASSERT_TRUE(config_.isValid());
  }

  std::map<std::string, std::string> Env() const {
    return {{"XDG_DATA_HOME", data_.path().toStdString()},
            {"XDG_CONFIG_HOME", config_.path().toStdString()},
            {"TVCHECK_TEST_SEARCH_HOST",
             "127.0.0.1:" + std::to_string(search_.Port())},
            {"TVCHECK_TEST_BANGUMI_BASE", bangumi_.Base()},
            {"TVCHECK_TEST_TODAY", today_},
            {"LC_ALL", "C"}};
  }

  ProgramRun Tvcheck(const std::vector<std::string>& args,
                     const std::string& input = {}) const {
    return RunProgramWith(args, Env(), input);
  }

  QString SettingsFile() const {
    return config_.path() + QStringLiteral("/tvcheck/tvcheck.conf");
  }
  void WriteSettings(const std::string& text) const {
    QDir().mkpath(config_.path() + QStringLiteral("/tvcheck"));
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(text));
  }

  QString ListPath() const {
    return data_.path() + QStringLiteral("/tvcheck/watchlist.json");
  }
  // The entries as the file holds them, keys and all.
  QJsonArray StoredEntries() const {
    QFile file(ListPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value("entries")
        .toArray();
  }
  void WriteList(const QJsonArray& entries) const {
    QDir().mkpath(data_.path() + QStringLiteral("/tvcheck"));
    QFile file(ListPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"version", 1}, {"entries", entries}})
                   .toJson());
  }

  // The stand-in's requests from the index on, as "METHOD target".
  std::vector<std::string> BangumiRequestsFrom(std::size_t first) const {
    std::vector<std::string> lines;
    const auto requests = bangumi_.Requests();
    for (std::size_t i = first; i < requests.size(); ++i) {
      lines.push_back(requests[i].method + " " + requests[i].target);
    }
    return lines;
  }

  std::string today_ = kCliToday;
  QTemporaryDir data_;
  QTemporaryDir config_;
  // No card unless a test says otherwise, so that Bangumi is asked.
  ScriptedServer search_{{Utf8Page(PageWithoutCard())},
                         ScriptedServer::Always()};
  BangumiStandIn bangumi_;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_CLI_BANGUMI_CLI_FIXTURE_H_
