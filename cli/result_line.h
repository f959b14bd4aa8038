// How the command line prints one checked title: a tab-separated line, or
// one JSON object per line.
#ifndef TVCHECK_CLI_RESULT_LINE_H_
#define TVCHECK_CLI_RESULT_LINE_H_

#include <QJsonObject>
#include <cstdio>
#include <optional>
#include <string>

#include "check/title_result.h"
#include "frontend/json_text.h"

namespace tvcheck::cli {

// Writes text to the stream at once, so that a pipe sees each line as it
// comes. When standard output cannot be written, the first failure is said
// on stderr (a reader that went away is not) and later text is dropped.
void Print(std::FILE* stream, const std::string& text);

// False once a write to standard output has failed or found no reader.
bool StdoutWritable();

// Closes standard output, at the end of a command that ended with status;
// the status to exit with: kExitIoError when standard output could not be
// written, said on stderr.
int CloseStdout(int status);

// A Bangumi subject: {"id", "name", "name_cn", "url"}, or null.
QJsonValue SubjectJson(const std::optional<SubjectInfo>& subject);

// title, outcome, status, episode, message (null without one), source
// ("search", "bangumi" or null), subject ({"id", "name", "name_cn", "url"} or
// null), nextEpisode and nextAirDate (or null), and sources: one object per
// source asked, in order, with source, outcome ("answered", "unknown",
// "failed", "blocked") and message (null when it answered), Bangumi's with
// candidates (subjects as in subject).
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
