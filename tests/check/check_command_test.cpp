#include "check/check_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/check/page_fixtures.h"
#include "tests/support/recording_view.h"
#include "tests/support/scripted_server.h"

namespace tvcheck {
namespace {

using ::testing::ElementsAreArray;
using testing::RecordingView;
using testing::ScriptedServer;

const char kNotFound[] = "message 请输入正确的电视剧/动漫名";
const char kRefused[] =
    "message 检测失败：无法连接到搜索服务，请检查网络连接。\n连接被拒绝";

struct Case {
  const char* name;
  std::string title;                // UTF-8, as typed
  std::optional<std::string> page;  // body served; none: nothing listens
  std::string requestTarget;
  std::vector<std::string> calls;  // after "fetch"
  std::string status;              // labels afterwards, UTF-8
  std::string episode;
  std::string statusLine = "HTTP/1.1 200 OK";
};

// The kind of outcome that what the view was shown stands for.
CheckOutcomeKind KindShown(const std::vector<std::string>& calls) {
  if (calls.back() == "status 已完结：") return CheckOutcomeKind::kFinished;
  if (calls.back().starts_with("episode ")) return CheckOutcomeKind::kAiring;
  if (calls.back() == kNotFound) return CheckOutcomeKind::kNoCard;
  return CheckOutcomeKind::kFailed;
}

std::vector<Case> Cases() {
  using testing::CardSpans;
  using testing::PageWithCard;
  const std::string upperStart =
      ".OP-ZX-NEW-TVIDEO-POSTER,.op-zx-new-tvideo-poster IMG{HEIGHT:161PX;}";
  return {
      {"Airing",
       "海贼王",
       PageWithCard(CardSpans("更新至", "第1089集")),
       "/s?wd=%E6%B5%B7%E8%B4%BC%E7%8E%8B",
       {"status 更新至：", "episode 第1089集"},
       "更新至：",
       "第1089集"},
      {"Finished",
       "灌篮高手",
       PageWithCard(CardSpans("已完结", "共101集")),
       "/s?wd=%E7%81%8C%E7%AF%AE%E9%AB%98%E6%89%8B",
       {"status 更新至：", "episode 共101集", "status 已完结："},
       "已完结：",
       "共101集"},
      {"NoCard",
       "abc",
       testing::PageWithoutCard(),
       "/s?wd=abc",
       {kNotFound},
       "更新至：",
       ""},
      {"EndMarkerRightAfterStart",
       "abc",
       "<style>" + std::string(testing::kCardStart) +
           std::string(testing::kCardEnd) + "</script>" +
           CardSpans("更新至", "第1集"),
       "/s?wd=abc",
       {kNotFound},
       "更新至：",
       ""},
      {"ClosedPort", "abc", std::nullopt, "", {kRefused}, "更新至：", ""},
      {"ServiceErrorWithoutCard",
       "abc",
       testing::PageWithoutCard(),
       "/s?wd=abc",
       {"message 检测失败：搜索服务返回错误（HTTP 503）。"},
       "更新至：",
       "",
       "HTTP/1.1 503 Service Unavailable"},
      {"ForbiddenWithoutCard",
       "abc",
       "<html>denied</html>",
       "/s?wd=abc",
       {"message 检测失败：搜索服务返回错误（HTTP 403）。"},
       "更新至：",
       "",
       "HTTP/1.1 403 Forbidden"},
      {"NotFoundStatusWithCardShowsTheCard",
       "abc",
       PageWithCard(CardSpans("更新至", "第4集")),
       "/s?wd=abc",
       {"status 更新至：", "episode 第4集"},
       "更新至：",
       "第4集",
       "HTTP/1.1 404 Not Found"},
      {"AcceptedWithoutCardIsNotAFailure",
       "abc",
       testing::PageWithoutCard(),
       "/s?wd=abc",
       {kNotFound},
       "更新至：",
       "",
       "HTTP/1.1 202 Accepted"},
      {"EmptyTitleSentAsIs",
       "",
       testing::PageWithoutCard(),
       "/s?wd=",
       {kNotFound},
       "更新至：",
       ""},
      {"CardWithoutMatch",
       "abc",
       PageWithCard("<div>no status here</div>"),
       "/s?wd=abc",
       {"status 更新至：", "episode "},
       "更新至：",
       ""},
      {"MarkersInOtherCase",
       "abc",
       PageWithCard(CardSpans("更新至", "第3集"), upperStart,
                    "<SCRIPT DATA-COMPRESS=\"OFF\">"),
       "/s?wd=abc",
       {"status 更新至：", "episode 第3集"},
       "更新至：",
       "第3集"},
      {"PatternLiteralsInCapitals",
       "abc",
       PageWithCard("<SPAN CLASS=\"SMALL\">已完结</SPAN><SPAN>全52集</SPAN>"),
       "/s?wd=abc",
       {"status 更新至：", "episode 全52集", "status 已完结："},
       "已完结：",
       "全52集"},
      {"FinishedWordWithMoreIsNotFinished",
       "abc",
       PageWithCard(CardSpans("已完结了", "第8集")),
       "/s?wd=abc",
       {"status 更新至：", "episode 第8集"},
       "更新至：",
       "第8集"},
      {"OnlyFirstMatchRead",
       "abc",
       PageWithCard(CardSpans("连载中", "第5集") +
                    CardSpans("已完结", "第50集")),
       "/s?wd=abc",
       {"status 更新至：", "episode 第5集"},
       "更新至：",
       "第5集"},
      {"EmptyEpisode",
       "abc",
       PageWithCard(CardSpans("已完结", "")),
       "/s?wd=abc",
       {"status 更新至：", "episode ", "status 已完结："},
       "已完结：",
       ""},
      {"TitleWithSpacesPercentEncodedAsUtf8",
       " 海贼 王 One-Piece.2 ",
       PageWithCard(CardSpans("更新至", "第2集")),
       "/s?wd=%20%E6%B5%B7%E8%B4%BC%20%E7%8E%8B%20One-Piece.2%20",
       {"status 更新至：", "episode 第2集"},
       "更新至：",
       "第2集"},
  };
}

class CheckCommandTest : public ::testing::TestWithParam<Case> {};

TEST_P(CheckCommandTest, Outcome) {
  const Case& c = GetParam();
  std::unique_ptr<ScriptedServer> server;
  std::string prefix;
  if (c.page) {
    server = std::make_unique<ScriptedServer>(
        std::vector<std::string>{testing::HttpResponse(
            *c.page, {"Content-Type: text/html; charset=utf-8"},
            c.statusLine)});
    prefix = SearchAddressPrefix("127.0.0.1:" + std::to_string(server->Port()));
  } else {
    prefix = SearchAddressPrefix("127.0.0.1:" +
                                 std::to_string(testing::ClosedPort()));
  }

  RecordingView view(c.title);
  const CheckOutcome outcome = CheckCommand(view, prefix);

  if (server) {
    const std::vector<std::string> requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(testing::RequestLine(requests[0]),
              "GET " + c.requestTarget + " HTTP/1.1");
  }
  std::vector<std::string> expected = {"fetch"};
  expected.insert(expected.end(), c.calls.begin(), c.calls.end());
  EXPECT_THAT(view.calls, ElementsAreArray(expected));
  EXPECT_EQ(view.status, c.status);
  EXPECT_EQ(view.episode, c.episode);
  EXPECT_EQ(outcome.kind, KindShown(view.calls));
  EXPECT_EQ(outcome.title, c.title);
}

INSTANTIATE_TEST_SUITE_P(Pages, CheckCommandTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return param.param.name; });

// Labels carry over between checks: a finished series followed by an airing
// one sets the status back, and a failed check leaves both labels alone.
TEST(CheckCommandSequence, LabelsCarryOverBetweenChecks) {
  ScriptedServer server({
      testing::Utf8Page(
          testing::PageWithCard(testing::CardSpans("已完结", "共26集"))),
      testing::Utf8Page(
          testing::PageWithCard(testing::CardSpans("更新至", "第7集"))),
      testing::Utf8Page(testing::PageWithoutCard()),
  });
  const std::string prefix =
      SearchAddressPrefix("127.0.0.1:" + std::to_string(server.Port()));
  RecordingView view("a");

  CheckCommand(view, prefix);
  EXPECT_EQ(view.status, "已完结：");
  EXPECT_EQ(view.episode, "共26集");

  view.SetTitle("b");
  CheckCommand(view, prefix);
  EXPECT_EQ(view.status, "更新至：");
  EXPECT_EQ(view.episode, "第7集");

  view.SetTitle("c");
  view.calls.clear();
  CheckCommand(view, prefix);
  EXPECT_THAT(view.calls, ElementsAreArray({"fetch", kNotFound}));
  EXPECT_EQ(view.status, "更新至：");
  EXPECT_EQ(view.episode, "第7集");
  EXPECT_EQ(server.RequestCount(), 3);
}

TEST(SearchAddressPrefix, HostWithAndWithoutPort) {
  EXPECT_EQ(SearchAddressPrefix("www.baidu.com"), "http://www.baidu.com/s?wd=");
  EXPECT_EQ(SearchAddressPrefix("127.0.0.1:8080"),
            "http://127.0.0.1:8080/s?wd=");
}

}  // namespace
}  // namespace tvcheck
