// The list window's two questions: which Bangumi subject a title is, and up
// to which episode the user has watched. Titles and names from outside are
// shown as the characters they are, never as markup.
#ifndef TVCHECK_WINDOW_WATCH_LIST_DIALOGS_H_
#define TVCHECK_WINDOW_WATCH_LIST_DIALOGS_H_

#include <optional>
#include <string>
#include <vector>

#include "check/check_outcome.h"

class QWidget;

namespace tvcheck {

// Asks for a subject's number or address for title, offering the candidates
// (the subjects its last check found closest); an offered one stands for
// its address. Nothing when the user cancels.
std::optional<std::string> AskSubjectReference(
    QWidget* parent, const std::string& title,
    const std::vector<SubjectInfo>& candidates);

// Asks up to which episode title was watched, starting from current.
// Nothing when the user cancels.
std::optional<long long> AskSeenEpisode(QWidget* parent,
                                        const std::string& title,
                                        long long current);

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_WATCH_LIST_DIALOGS_H_
