// The notice TMDB's terms ask of every program that uses its API, shown
// where the program says what it is (--version, the README).
#ifndef TVCHECK_TMDB_NOTICE_H_
#define TVCHECK_TMDB_NOTICE_H_

#include <string_view>

namespace tvcheck::tmdb {

inline constexpr std::string_view kNotice =
    "This product uses the TMDB API but is not endorsed or certified by TMDB.";

}  // namespace tvcheck::tmdb

#endif  // TVCHECK_TMDB_NOTICE_H_
