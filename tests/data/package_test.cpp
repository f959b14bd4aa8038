// The Debian package, made by scripts/package.sh from this build (CPack on
// the built tree, so that no second build is needed): its control fields,
// what it holds, lintian's verdict, and the programs, manuals and
// completions as extracted from it. The extracted program asks the real
// search host, so a loopback server stands in as the http_proxy that every
// request goes through.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/check/page_fixtures.h"
#include "tests/cli/program_run.h"
#include "tests/support/scripted_server.h"
#include "version.h"

namespace tvcheck {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using testing::RunShell;
using testing::ShellRun;

// For sh: the text in single quotes (the paths here hold none).
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool :
         {"cpack", "dpkg-deb", "dpkg-shlibdeps", "lintian"}) {
      if (RunShell(std::string("command -v ") + tool + " >/dev/null").status !=
          0) {
        missing_ = tool;
        return;
      }
    }
    scratch_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(scratch_->isValid());
    made_ = RunShell(std::string(TVCHECK_SOURCE_DIR) +
                     "/scripts/package.sh --from " + TVCHECK_BUILD_DIR +
                     " --out " + Quoted(Scratch("out")) + " 2>&1");
    deb_ = testing::Lines(made_.output).empty()
               ? ""
               : testing::Lines(made_.output).back();
    root_ = Scratch("root");
    extracted_ =
        RunShell("dpkg-deb -x " + Quoted(deb_) + " " + Quoted(root_) + " 2>&1");
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  void SetUp() override {
    if (!missing_.empty()) GTEST_SKIP() << missing_ << " is not installed";
    ASSERT_EQ(made_.status, 0) << made_.output;
    ASSERT_EQ(extracted_.status, 0) << extracted_.output;
  }

  static std::string Scratch(const std::string& name) {
    return scratch_->filePath(QString::fromStdString(name)).toStdString();
  }
  static std::string Field(const std::string& name) {
    return Trimmed(RunShell("dpkg-deb -f " + Quoted(deb_) + " " + name).output);
  }

  static std::string missing_;
  static std::unique_ptr<QTemporaryDir> scratch_;
  static ShellRun made_;
  static ShellRun extracted_;
  static std::string deb_;
  static std::string root_;
};

std::string PackageTest::missing_;
std::unique_ptr<QTemporaryDir> PackageTest::scratch_;
ShellRun PackageTest::made_;
ShellRun PackageTest::extracted_;
std::string PackageTest::deb_;
std::string PackageTest::root_;

TEST_F(PackageTest, NamedForItsVersionAndArchitecture) {
  const std::string arch =
      Trimmed(RunShell("dpkg --print-architecture").output);
  EXPECT_EQ(QFileInfo(QString::fromStdString(deb_)).fileName().toStdString(),
            "tvcheck_" + std::string(kVersion) + "_" + arch + ".deb");
}

TEST_F(PackageTest, ControlFields) {
  EXPECT_EQ(Field("Package"), "tvcheck");
  EXPECT_EQ(Field("Version"), std::string(kVersion));
  EXPECT_EQ(Field("Section"), "utils");
  EXPECT_THAT(Field("Maintainer"), MatchesRegex(".+ <.+@.+>"));
  // Computed from the binaries: libraries the two programs link.
  const std::string depends = Field("Depends");
  for (const char* library : {"libqt6core6", "libqt6widgets6", "libcurl4",
                              "libicu", "libpcre2-16-0", "libc6"}) {
    EXPECT_THAT(depends, HasSubstr(library)) << depends;
  }
  // The synopsis: one line under 80 columns, no full stop.
  const std::vector<std::string> description =
      testing::Lines(Field("Description"));
  ASSERT_GE(description.size(), 2u);
  EXPECT_LT(description[0].size(), 80u);
  EXPECT_FALSE(description[0].ends_with("."));
  for (const std::string& line : description) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST_F(PackageTest, HoldsTheProgramsAndTheirFilesUnderUsr) {
  const std::vector<std::string> listed = testing::Lines(
      RunShell("dpkg-deb -c " + Quoted(deb_) + " | awk '{print $6}'").output);
  for (const char* file :
       {"./usr/bin/tvcheck", "./usr/libexec/tvcheck/tvcheck-window",
        "./usr/share/applications/tvcheck.desktop",
        "./usr/share/metainfo/tvcheck.metainfo.xml",
        "./usr/share/icons/hicolor/scalable/apps/tvcheck.svg",
        "./usr/share/man/man1/tvcheck.1.gz",
        "./usr/share/man/zh_CN/man1/tvcheck.1.gz",
        "./usr/share/bash-completion/completions/tvcheck",
        "./usr/share/zsh/vendor-completions/_tvcheck",
        "./usr/share/fish/vendor_completions.d/tvcheck.fish",
        "./usr/lib/systemd/user/tvcheck-watch.service",
        "./usr/lib/systemd/user/tvcheck-watch.timer",
        "./usr/share/doc/tvcheck/copyright",
        "./usr/share/doc/tvcheck/changelog.gz"}) {
    EXPECT_THAT(listed, Contains(file));
  }
  for (const std::string& path : listed) {
    EXPECT_TRUE(path.starts_with("./usr/")) << path;
    EXPECT_THAT(path, Not(HasSubstr("test"))) << path;
  }
  QFile unit(QString::fromStdString(
      root_ + "/usr/lib/systemd/user/tvcheck-watch.service"));
  ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
  EXPECT_THAT(unit.readAll().toStdString(),
              HasSubstr("\nExecStart=/usr/bin/tvcheck watch run --notify\n"));
}

TEST_F(PackageTest, LintianFindsNoErrorOrWarning) {
  const ShellRun lintian =
      RunShell("lintian --fail-on error,warning " + Quoted(deb_) + " 2>&1");
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  for (const std::string& line : testing::Lines(lintian.output)) {
    EXPECT_FALSE(line.starts_with("E: ")) << line;
    EXPECT_FALSE(line.starts_with("W: ")) << line;
  }
}

// The words of a text, white space folded to single spaces.
std::string Folded(const std::string& text) {
  std::string folded;
  bool space = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') {
      space = !folded.empty();
      continue;
    }
    if (space) folded += ' ';
    space = false;
    folded += c;
  }
  return folded;
}

std::string ReadAll(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "";
}

// The copyright file is machine-readable (DEP-5): every file under the
// Expat licence, whose paragraph holds the terms of LICENSE word for word.
TEST_F(PackageTest, CopyrightNamesTheExpatLicenceWithItsText) {
  const std::string copyright =
      ReadAll(root_ + "/usr/share/doc/tvcheck/copyright");
  const std::vector<std::string> lines = testing::Lines(copyright);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(
      lines[0],
      "Format: "
      "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
  EXPECT_THAT(lines, Contains("Files: *"));
  EXPECT_THAT(lines, Contains(MatchesRegex("Copyright: 2026 .+")));
  EXPECT_THAT(lines, Contains("License: Expat"));

  // The stand-alone paragraph's text: its continuation lines, " ." for an
  // empty line.
  std::string terms;
  bool in_terms = false;
  for (const std::string& line : lines) {
    if (line == "License: Expat") {
      in_terms = true;
      terms.clear();
    } else if (in_terms && line.starts_with(" ")) {
      terms += (line == " ." ? "" : line) + "\n";
    } else {
      in_terms = false;
    }
  }
  const std::string licence =
      ReadAll(std::string(TVCHECK_SOURCE_DIR) + "/LICENSE");
  const size_t start = licence.find("Permission is hereby granted");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(Folded(terms), Folded(licence.substr(start)));
}

// The AppStream metadata passes the pedantic validator and names what the
// package holds: the desktop entry it launches, the commands it provides,
// this version, the licence of LICENSE, and both languages of the window.
TEST_F(PackageTest, AppStreamMetadataIsValidAndNamesWhatThePackageHolds) {
  if (RunShell("command -v appstreamcli >/dev/null").status != 0) {
    GTEST_SKIP() << "appstreamcli is not installed";
  }
  const std::string metainfo =
      root_ + "/usr/share/metainfo/tvcheck.metainfo.xml";
  // --no-net: nothing is fetched, the screenshot's address included.
  const ShellRun validate =
      RunShell("appstreamcli validate --pedantic --no-net " + Quoted(metainfo) +
               " 2>&1");
  EXPECT_EQ(validate.status, 0) << validate.output;
  for (const std::string& line : testing::Lines(validate.output)) {
    EXPECT_FALSE(line.starts_with("E: ")) << line;
    EXPECT_FALSE(line.starts_with("W: ")) << line;
  }

  // Each element's text (an attribute's value as "element@attribute"), keyed
  // by its xml:lang after a colon where it has one.
  std::multimap<std::string, std::string> said;
  QXmlStreamReader xml(QByteArray::fromStdString(ReadAll(metainfo)));
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const std::string element = xml.name().toString().toStdString();
    const std::string lang =
        xml.attributes().value("xml:lang").toString().toStdString();
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
      said.emplace(
          element + "@" + attribute.qualifiedName().toString().toStdString(),
          attribute.value().toString().toStdString());
    }
    if (element == "component" || element == "description" ||
        element == "provides" || element == "screenshots" ||
        element == "screenshot" || element == "releases") {
      continue;
    }
    said.emplace(lang.empty() ? element : element + ":" + lang,
                 xml.readElementText(QXmlStreamReader::SkipChildElements)
                     .simplified()
                     .toStdString());
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  const auto only = [&said](const std::string& key) {
    EXPECT_EQ(said.count(key), 1u) << key;
    const auto found = said.find(key);
    return found == said.end() ? std::string() : found->second;
  };

  EXPECT_EQ(only("component@type"), "desktop-application");
  EXPECT_EQ(only("launchable@type"), "desktop-id");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(
      root_ + "/usr/share/applications/" + only("launchable"))));
  const auto [first, last] = said.equal_range("binary");
  ASSERT_NE(first, last);
  for (auto binary = first; binary != last; ++binary) {
    EXPECT_TRUE(
        QFileInfo(QString::fromStdString(root_ + "/usr/bin/" + binary->second))
            .isExecutable())
        << binary->second;
  }
  EXPECT_EQ(only("release@version"), std::string(kVersion));
  EXPECT_THAT(only("release@date"), MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}"));
  EXPECT_EQ(only("project_license"), "MIT");
  EXPECT_THAT(only("image"), MatchesRegex("https://.+\\.png"));
  EXPECT_EQ(only("name:zh-CN"), "电视/动漫检测更新");
  for (const char* key :
       {"name", "summary", "summary:zh-CN", "developer_name"}) {
    EXPECT_THAT(only(key), Not(IsEmpty())) << key;
  }
}

// The extracted program: its version, and a check of the real search host,
// which reaches the loopback stand-in through http_proxy.
TEST_F(PackageTest, ExtractedProgramChecksThroughAProxy) {
  const std::string program = root_ + "/usr/bin/tvcheck";
  const testing::ProgramRun version =
      testing::RunProgramAt(program, {"--version"}, {});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out, "tvcheck " + std::string(kVersion) +
                             "\nThis product uses the TMDB API but is not "
                             "endorsed or certified by TMDB.\n");

  testing::ScriptedServer proxy({testing::Utf8Page(testing::PageWithCard(
                                    testing::CardSpans("更新至", "第12集")))},
                                testing::ScriptedServer::Always());
  const std::map<std::string, std::string> env = {
      {"http_proxy", proxy.Url("")},
      {"no_proxy", ""},
      {"NO_PROXY", ""},
      {"XDG_CONFIG_HOME", Scratch("config")},
      {"XDG_DATA_HOME", Scratch("data")}};
  const testing::ProgramRun check = testing::RunProgramAt(
      program, {"check", "--source", "search", "海贼王"}, env);
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.out, "海贼王\t更新至：第12集\n");
  ASSERT_EQ(proxy.RequestCount(), 1);
  EXPECT_EQ(testing::RequestLine(proxy.Requests()[0]),
            "GET http://" TVCHECK_SEARCH_HOST_OF_BUILD
            "/s?wd=%E6%B5%B7%E8%B4%BC%E7%8E%8B HTTP/1.1");
}

// man finds the Chinese page under a zh_CN.UTF-8 locale and the English one
// otherwise. The locale is compiled into the scratch folder (LOCPATH), so
// that the test needs none installed.
TEST_F(PackageTest, ManShowsTheChineseManualUnderAChineseLocale) {
  if (RunShell("command -v man >/dev/null && command -v localedef "
               ">/dev/null && test -e /usr/share/i18n/locales/zh_CN")
          .status != 0) {
    GTEST_SKIP() << "man, localedef or the zh_CN locale source is missing";
  }
  const std::string locales = Scratch("locale");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(locales)));
  const ShellRun localedef =
      RunShell("localedef -i zh_CN -f UTF-8 " +
               Quoted(locales + "/zh_CN.UTF-8") + " 2>&1");
  ASSERT_EQ(localedef.status, 0) << localedef.output;
  const std::string man =
      "env -u LANGUAGE -u LC_ALL MANPATH=" + Quoted(root_ + "/usr/share/man") +
      " MANWIDTH=80 MAN_KEEP_FORMATTING= LOCPATH=" + Quoted(locales) + " ";
  const ShellRun chinese =
      RunShell(man + "LANG=zh_CN.UTF-8 man -P cat tvcheck 2>&1");
  EXPECT_EQ(chinese.status, 0) << chinese.output;
  EXPECT_THAT(chinese.output, HasSubstr("名称"));
  EXPECT_THAT(chinese.output, HasSubstr("tvcheck " + std::string(kVersion)));
  EXPECT_THAT(chinese.output, Not(HasSubstr("warning")));
  const ShellRun english =
      RunShell(man + "LANG=C.UTF-8 man -P cat tvcheck 2>&1");
  EXPECT_EQ(english.status, 0) << english.output;
  EXPECT_THAT(english.output, HasSubstr("SYNOPSIS"));
  EXPECT_THAT(english.output, Not(HasSubstr("名称")));
}

// Each shell finds the completion where the package puts it, as it finds
// those of any installed program: bash-completion and fish through
// XDG_DATA_DIRS (fish for a command on PATH), zsh in a folder on its default
// $fpath.
TEST_F(PackageTest, ShellsFindTheCompletions) {
  const std::string share = root_ + "/usr/share";
  const std::string env = "env PATH=" + Quoted(root_ + "/usr/bin") +
                          ":\"$PATH\" XDG_DATA_DIRS=" + Quoted(share) +
                          " HOME=" + Quoted(Scratch("home")) +
                          " XDG_CONFIG_HOME=" + Quoted(Scratch("config")) +
                          " XDG_DATA_HOME=" + Quoted(Scratch("data")) + " ";
  if (QFile::exists("/usr/share/bash-completion/bash_completion")) {
    const ShellRun bash = RunShell(
        env +
        "bash --norc --noprofile -c 'source "
        "/usr/share/bash-completion/bash_completion; __load_completion "
        "tvcheck && complete -p tvcheck' 2>&1");
    EXPECT_EQ(Trimmed(bash.output), "complete -F _tvcheck tvcheck");
  }
  if (RunShell("command -v fish >/dev/null").status == 0) {
    const ShellRun fish =
        RunShell(env + "fish -c 'complete -C \"tvcheck wat\"' 2>&1");
    EXPECT_THAT(testing::Lines(fish.output),
                Contains(MatchesRegex("watch\t.*")))
        << fish.output;
  }
  if (RunShell("command -v zsh >/dev/null").status == 0) {
    const ShellRun fpath = RunShell("zsh -fc 'print -rl -- $fpath'");
    EXPECT_THAT(testing::Lines(fpath.output),
                Contains("/usr/share/zsh/vendor-completions"));
    EXPECT_TRUE(QFile::exists(
        QString::fromStdString(share + "/zsh/vendor-completions/_tvcheck")));
  }
}

}  // namespace
}  // namespace tvcheck
