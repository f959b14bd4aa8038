// How the command line prints one checked title: a tab-separated line, or
// one JSON object per line.
#ifndef TVCHECK_CLI_RESULT_LINE_H_
#define TVCHECK_CLI_RESULT_LINE_H_

#include <QJsonObject>
#include <optional>
#include <string>

#include "check/title_result.h"

namespace tvcheck::cli {

// The status and episode labels, or the message with its lines joined by a
// single space.
std::string ResultText(const TitleResult& result);

// title, outcome, status, episode, message (null without one).
QJsonObject ResultJson(const TitleResult& result);

// "<title>\t<result>" plus "\t<change>" when change is not empty, and "\n".
std::string ResultLine(const TitleResult& result,
                       const std::string& change = {});

// The object as one compact line, with "\n".
std::string JsonLine(const QJsonObject& object);

// The exit status for a run whose worst outcome was this.
int ExitStatusFor(bool anyNoCard, bool anyFailed);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_RESULT_LINE_H_
