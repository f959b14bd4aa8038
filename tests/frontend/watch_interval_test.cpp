// The tray's interval from the settings file: a whole number and a unit, at
// least 30 minutes; anything else is warned about and 6 hours is used.
#include "frontend/watch_interval.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <optional>

namespace tvcheck {
namespace {

using namespace std::chrono_literals;

// Accepts only ASCII digits followed by one lowercase m, h or d, with no sign, space or fraction.
// The result must lie between 30 minutes and 365 days. A number too big to hold is refused rather
// than wrapped.
TEST(WatchIntervalTest, AWholeNumberAndAUnitOfAtLeastHalfAnHour) {
  struct Case {
    const char* text;
    std::optional<std::chrono::seconds> interval;
  };
  const Case cases[] = {
      {"30m", 30min},
      {"45m", 45min},
      {"6h", 6h},
      {"1h", 1h},
      {"1d", 24h},
      {"365d", 365 * 24h},
      {"0030m", 30min},       // leading zeros are still the number
      {"29m", std::nullopt},  // less than half an hour
      {"0h", std::nullopt},
      {"366d", std::nullopt},
      {"6", std::nullopt},
      {"h", std::nullopt},
      {"", std::nullopt},
      {"6H", std::nullopt},
      {"6 h", std::nullopt},
      {" 6h", std::nullopt},
      {"+6h", std::nullopt},
      {"-6h", std::nullopt},
      {"1.5h", std::nullopt},
      {"6s", std::nullopt},
      {"6hh", std::nullopt},
      {"99999999999999999999h", std::nullopt},
      {"６h", std::nullopt},  // a full-width digit
  };
  // The input text is streamed with each failure so the broken case is named.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseWatchInterval(QString::fromUtf8(c.text)), c.interval)
        << c.text;
  }
}

// Writes the text to the same tvcheck.conf in the temporary folder, replacing it on each call. The
// file is closed when the QFile leaves scope, before the path is returned.
class ReadWatchIntervalTest : public ::testing::Test {
 protected:
  QString Write(const QByteArray& text) {
    const QString path = dir_.filePath(QStringLiteral("tvcheck.conf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  QTemporaryDir dir_;
};

// 2d reads as 48 hours. A missing file, or a file without a [watch] interval key, quietly gives
// the 6-hour default with no warning.
TEST_F(ReadWatchIntervalTest, TheFilesValueOrSixHours) {
  EXPECT_EQ(ReadWatchInterval(Write("[watch]\ninterval=2d\n")).interval, 48h);
  const ConfiguredInterval none =
      ReadWatchInterval(dir_.filePath(QStringLiteral("missing.conf")));
  EXPECT_EQ(none.interval, 6h);
  EXPECT_FALSE(none.warning);
  const ConfiguredInterval otherKeys =
      ReadWatchInterval(Write("[check]\nsources=search\n"));
  EXPECT_EQ(otherKeys.interval, 6h);
  EXPECT_FALSE(otherKeys.warning);
}

// Each bad value, the empty one included, falls back to 6 hours with a warning naming the file
// path, the key as "[watch] interval", and the default used.
TEST_F(ReadWatchIntervalTest, ABadValueIsWarnedAboutNamingFileAndKey) {
  for (const QByteArray& value : {QByteArray("10m"), QByteArray("6 hours"),
                                  QByteArray("1,2h"), QByteArray("")}) {
    const QString path = Write("[watch]\ninterval=" + value + "\n");
    const ConfiguredInterval read = ReadWatchInterval(path);
    EXPECT_EQ(read.interval, 6h) << value.constData();
    ASSERT_TRUE(read.warning) << value.constData();
    EXPECT_THAT(read.warning->toStdString(),
                ::testing::AllOf(::testing::HasSubstr(path.toStdString()),
                                 ::testing::HasSubstr("[watch] interval"),
                                 ::testing::HasSubstr("使用默认值 6h")));
  }
}

}  // namespace
}  // namespace tvcheck
