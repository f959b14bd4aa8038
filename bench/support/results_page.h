// A synthetic search results page for benchmarks: mostly ASCII markup, style
// sheets and scripts with Chinese titles and abstracts mixed in, and the
// series card near the end, where the real page has it.
#ifndef TVCHECK_BENCH_SUPPORT_RESULTS_PAGE_H_
#define TVCHECK_BENCH_SUPPORT_RESULTS_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/code_page.h"

namespace tvcheck::bench {

// The markers that cut the card out of the page.
inline constexpr std::string_view kCardStartMarker =
    ".op-zx-new-tvideo-poster,.op-zx-new-tvideo-poster img{height:161px;}";
// Card emits the start marker inside its style block and this marker after the card's markup, so
// the piece cut between them holds the status and episode spans.
inline constexpr std::string_view kCardEndMarker =
    "<script data-compress=\"off\">";

namespace results_page_internal {

// Deterministic, so every run measures the same bytes.
class Random {
 public:
  // Linear congruential step; the uint32 wraparound is the modulus 2^32, and the low 8 bits are
  // dropped before the reduction. Returns a value in [0, bound), so bound must not be 0. All
  // callers here pass an array size or a small constant.
  std::uint32_t Next(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  // A fixed seed, and a fresh Random per page, so every MakeResultsPage call draws the same
  // sequence.
  std::uint32_t state_ = 20240601u;
};

// UTF-8 literals; MakeResultsPage converts them to GBK along with the rest of the page when asked.
inline constexpr std::string_view kPhrases[] = {
    "电视剧",   "全集在线观看", "高清",     "最新一集", "剧情介绍", "演员表",
    "分集剧情", "豆瓣评分",     "播出时间", "更新时间", "腾讯视频", "爱奇艺",
    "优酷",     "芒果TV",       "第一季",   "第二季",   "大结局",   "预告片",
    "花絮",     "主题曲",       "百度百科", "相关搜索", "为您推荐", "网友评论",
    "古装",     "都市",         "爱情",     "悬疑",     "动漫",     "国语",
    "粤语",     "中字"};

inline constexpr std::string_view kStyleRules[] = {
    ".c-container{position:relative;margin-bottom:20px;width:560px;}",
    ".c-title{font-size:18px;line-height:26px;font-weight:400;}",
    ".c-abstract{color:#333;word-wrap:break-word;word-break:break-all;}",
    ".c-showurl{color:#626675;font-size:13px;text-decoration:none;}",
    "#content_left .result-op{margin-bottom:14px;}",
    ".c-gap-top-small{margin-top:4px}.c-gap-bottom{margin-bottom:8px}",
    "a:hover .c-title-text{text-decoration:underline;color:#315efb;}"};

inline constexpr std::string_view kScriptLines[] = {
    "var s_domain={\"base\":\"home\",\"staticUrl\":\"//www.baidu.com/cache/"
    "static/protocol/https/\"};",
    "window.__async_strategy=2;bds.comm.qid=\"c1f2e3d4a5b6c7d8\";",
    "function ns_c(e){var t=[];for(var n in e)t.push(n+\"=\"+"
    "encodeURIComponent(e[n]));return t.join(\"&\")}",
    "bds.comm.ishome=0;bds.comm.sid=\"36543_38642_38831_39027_39024\";",
    "if(typeof window.performance!==\"undefined\"){bds.se.mon.log(1)}"};

// Each phrase is followed, one time in four, by a separator chosen from a full-width comma or " -
// ". The two Next calls per separator are part of the fixed sequence, so reordering them changes
// the page.
inline std::string Phrases(Random& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += kPhrases[random.Next(std::size(kPhrases))];
    if (random.Next(4) == 0) text += random.Next(2) ? "，" : " - ";
  }
  return text;
}

inline std::string ResultEntry(Random& random, int index) {
  std::string entry = "<div class=\"result c-container new-pmd\" id=\"";
  entry += std::to_string(index);
  entry +=
      "\" srcid=\"1599\" tpl=\"se_com_default\" data-click=\"{'rsv_bdr':'0',"
      "'p5':";
  entry += std::to_string(index);
  entry +=
      "}\"><h3 class=\"c-title t t tts-title\"><a href=\"http://www.baidu.com/"
      "link?url=Xq8v2Kd0Lm5pR7tY3wZ1bN4cF6gH9jA0sD2fG4hJ6kL8zX0cV2bN4m\" "
      "target=\"_blank\">";
  // A title of 3 to 6 phrases; the abstract below takes 8 to 19.
  entry += Phrases(random, 3 + static_cast<int>(random.Next(4)));
  entry +=
      "</a></h3><div class=\"c-abstract\"><span class=\" newTimeFactor_"
      "before_abs c-color-gray2\">2024-05-";
  entry += std::to_string(10 + index % 20);
  entry += "&nbsp;</span>";
  entry += Phrases(random, 8 + static_cast<int>(random.Next(12)));
  entry +=
      "</div><div class=\"f13 c-gap-top-xsmall se_st_footer user-avatar\">"
      "<a target=\"_blank\" href=\"http://www.baidu.com/link?url=Xq8v2Kd0L\" "
      "class=\"c-showurl c-color-gray\" style=\"text-decoration:none;\">"
      "www.example.com/tv/";
  entry += std::to_string(1000 + index);
  entry += ".html</a></div></div>\n";
  return entry;
}

// The status lands in the span of class "small" and the episode in the plain span right after it,
// the pair the check's pattern reads.
inline std::string Card(std::string_view status, std::string_view episode) {
  std::string card = "<style>";
  card += kCardStartMarker;
  card +=
      ".op-zx-new-tvideo-title{font-size:18px;}</style>\n"
      "<div class=\"result-op c-container xpath-log\" srcid=\"28239\" "
      "tpl=\"zx_new_tvideo\"><div class=\"op-zx-new-tvideo-main\">"
      "<div class=\"op-zx-new-tvideo-poster\"><a href=\"http://v.baidu.com/"
      "tv/12345.htm\" target=\"_blank\"><img src=\"https://t10.baidu.com/it/"
      "u=123456789,987654321&fm=58\" /></a></div><div class=\"op-zx-new-"
      "tvideo-info\"><p class=\"op-zx-new-tvideo-p\"><span class=\"small\">";
  card += status;
  card += "</span><span>";
  card += episode;
  card +=
      "</span></p><p class=\"op-zx-new-tvideo-p\">导演：张三 主演：李四 "
      "王五</p><p class=\"op-zx-new-tvideo-p\">类型：古装 / 爱情</p></div>"
      "</div></div>\n";
  card += kCardEndMarker;
  card += "bds.comm.cardRendered=1;</script>\n";
  return card;
}

}  // namespace results_page_internal

// About `bytes` bytes of page, in UTF-8 or in GBK. The card reports "更新至"
// "第12集"; nothing before it holds the card's start marker.
inline std::string MakeResultsPage(std::size_t bytes, bool utf8) {
  using namespace results_page_internal;
  // Local, so the UTF-8 and GBK pages are built from the same draws; the GBK page is the UTF-8
  // page converted at the end.
  Random random;
  std::string page =
      "<!DOCTYPE html><html><head><meta http-equiv=\"content-type\" "
      "content=\"text/html;charset=utf-8\"><title>";
  page += "电视剧_百度搜索</title>\n<style data-for=\"result\">";
  // 60 rules taken in turn from the 7 entries.
  for (int i = 0; i < 60; ++i) page += kStyleRules[i % std::size(kStyleRules)];
  page += "</style></head><body><div id=\"wrapper\"><div id=\"content_left\">";

  const std::string card = Card("更新至", "第12集");
  const std::string tail =
      "</div></div><script>bds.comm.pageEnd=1;</script></body></html>\n";
  int index = 1;
  // Entries are added until page, card and tail together reach bytes. The last entry, and its
  // script block, can overshoot, so the UTF-8 page is at least bytes long. The GBK page is
  // shorter, since each Chinese character takes 3 bytes in UTF-8 and 2 in GBK.
  while (page.size() + card.size() + tail.size() < bytes) {
    page += ResultEntry(random, index);
    // Every sixth entry is followed by a script of 8 random lines.
    if (index % 6 == 0) {
      page += "<script>";
      for (int i = 0; i < 8; ++i) {
        page += kScriptLines[random.Next(std::size(kScriptLines))];
      }
      page += "</script>\n";
    }
    ++index;
  }
  // The card goes after all entries, so the start marker appears nowhere before it.
  page += card;
  page += tail;
  return utf8 ? page : FromUtf8(page);
}

}  // namespace tvcheck::bench

#endif  // TVCHECK_BENCH_SUPPORT_RESULTS_PAGE_H_
