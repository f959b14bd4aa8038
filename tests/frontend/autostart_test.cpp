// The autostart entry: written into $XDG_CONFIG_HOME/autostart, its Exec
// runs the program given with "tray", quoted as the desktop entry rules
// want; removed again, and removing twice is no error.
#include "frontend/autostart.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "tests/support/environment_variable.h"

namespace tvcheck {
namespace {

using testing::EnvironmentVariable;
using ::testing::HasSubstr;

std::string ExecLine(const QByteArray& entry) {
  for (const QByteArray& line : entry.split('\n')) {
    if (line.startsWith("Exec=")) return line.mid(5).toStdString();
  }
  return {};
}

TEST(AutostartTest, ExecRunsTheProgramWithTray) {
  struct Case {
    const char* program;
    const char* exec;
  };
  const Case cases[] = {
      {"/usr/bin/tvcheck", "/usr/bin/tvcheck tray"},
      {"/opt/my apps/tvcheck", R"("/opt/my apps/tvcheck" tray)"},
      // Inside quotes ", `, $ and \ are escaped, and the value's own
      // escaping doubles the backslash again.
      {"/opt/a\"b$c/tvcheck", R"("/opt/a\\"b\\$c/tvcheck" tray)"},
      {"/opt/100%/tvcheck", "/opt/100%%/tvcheck tray"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExecLine(AutostartEntry(QString::fromUtf8(c.program))), c.exec)
        << c.program;
  }
  const QByteArray entry = AutostartEntry(QStringLiteral("/usr/bin/tvcheck"));
  EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\n"));
  EXPECT_THAT(entry.toStdString(), HasSubstr("\nIcon=tvcheck\n"));
}

TEST(AutostartTest, WrittenAndRemovedInTheConfigFolder) {
  QTemporaryDir config;
  const EnvironmentVariable home("XDG_CONFIG_HOME",
                                 config.path().toUtf8().constData());
  const QString path = config.path() + "/autostart/tvcheck.desktop";
  EXPECT_EQ(AutostartPath(), path);
  EXPECT_FALSE(AutostartEnabled());
  EXPECT_EQ(EnableAutostart(QStringLiteral("/usr/bin/tvcheck")), std::nullopt);
  EXPECT_TRUE(AutostartEnabled());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), AutostartEntry(QStringLiteral("/usr/bin/tvcheck")));
  EXPECT_EQ(DisableAutostart(), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(DisableAutostart(), std::nullopt);
}

TEST(AutostartTest, AFailureNamesTheFile) {
  QTemporaryDir config;
  // A file where the folder should be.
  QFile blocker(config.path() + "/autostart");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const EnvironmentVariable home("XDG_CONFIG_HOME",
                                 config.path().toUtf8().constData());
  const std::optional<QString> failed =
      EnableAutostart(QStringLiteral("/usr/bin/tvcheck"));
  ASSERT_TRUE(failed);
  EXPECT_THAT(
      failed->toStdString(),
      HasSubstr((config.path() + "/autostart/tvcheck.desktop").toStdString()));
  EXPECT_FALSE(AutostartEnabled());
}

}  // namespace
}  // namespace tvcheck
