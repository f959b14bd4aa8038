// What a desktop notification says of an entry's news.
#include "frontend/watch_news.h"

#include <string>

#include "check/source_check.h"
#include "frontend/watch_progress.h"

namespace tvcheck {

QString NewsSummary(const WatchRunItem& item) {
  return QString::fromStdString(item.result.title);
}

QString NewsBody(const WatchRunItem& item) {
  std::string body = ShownText(item.result);
  // With value_or(0), an unknown count and zero add nothing. Three waiting episodes append "（未看 3
  // 集）".
  if (item.unseen.value_or(0) > 0) {
    body += "（" + UnseenText(item.unseen) + "）";
  }
  body += "\n" + item.change;
  const AnswerDetails& details = item.result.details;
  // Search answers are not named. Any other known source adds SourceDescription's line.
  if (details.source && *details.source != Source::kSearch) {
    body += "\n" + SourceDescription(details);
  }
  return QString::fromStdString(body);
}

}  // namespace tvcheck
