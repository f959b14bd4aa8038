// Importing the series a Bangumi user is watching (在看) into the watch list,
// all or nothing: the whole collection is read before the file is touched,
// and the file is written once.
#ifndef TVCHECK_FRONTEND_COLLECTION_IMPORT_H_
#define TVCHECK_FRONTEND_COLLECTION_IMPORT_H_

#include <string>

#include "bangumi/look_up.h"
#include "frontend/watch_list_file.h"

namespace tvcheck {

struct ImportOutcome {
  enum class Kind {
    kImported,   // the list holds every subject of the collection
    kNoUser,     // Bangumi has no such user (404)
    kFailed,     // Bangumi could not be asked, or its answer not used
    kWatchList,  // the watch list could not be used
  };
  Kind kind = Kind::kFailed;
  // kImported: a line for each subject ("已加入：X" or "已在列表中：X") and
  // the count ("共 3 部：新加入 2 部，已在列表中 1 部"), each ending in "\n";
  // else why not, in Chinese, one line without "\n".
  std::string message;
};

// Reads username's public 在看 collection of anime and live action and
// merges it into the list. Each subject ends in exactly one entry, and each
// entry holds at most one subject. A subject joins the entry pinned to it,
// else an unpinned entry holding its title (its Chinese name, its original
// name when it has none); such an entry keeps its result, is pinned, and
// its seen is raised to the collection's when that is greater. Otherwise it
// becomes a new entry, pinned to it, titled by the first of its title, its
// original name and its title with its id ("同名剧（810004）") that no entry
// holds. seen is the number of the episode the collection's count of
// watched episodes reaches. Nothing is written unless the whole collection
// was read. An empty username is the user settings.token belongs to, whose
// private entries Bangumi answers too.
ImportOutcome ImportWatching(const WatchListFile& file,
                             const std::string& username,
                             const bangumi::Settings& settings);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_COLLECTION_IMPORT_H_
