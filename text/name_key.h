// The key under which two names of one series compare equal: what a user
// types and what a database lists differ in width, case, spacing and
// punctuation far more often than in the words themselves.
#ifndef TVCHECK_TEXT_NAME_KEY_H_
#define TVCHECK_TEXT_NAME_KEY_H_

#include <string>
#include <string_view>

namespace tvcheck {

// The UTF-8 name after Unicode NFKC normalization with case folding
// (NFKC_Casefold), with every code point of the categories Z* (separators),
// P* (punctuation) and S* (symbols) and all other white space removed:
// "进击的巨人 第二季" and "进击的巨人第二季", "Ｆａｔｅ" and "fate",
// "少女☆歌剧" and "少女歌剧" share a key. Ill-formed bytes count as U+FFFD,
// a symbol, and so vanish. A name of nothing but such code points has the
// empty key.
std::string NameKey(std::string_view utf8);

// The same with only white space (Z* and the other white space) removed,
// punctuation and symbols kept: "进击的巨人 第二季" and "进击的巨人第二季"
// share it, "けいおん!" and "けいおん!!" do not.
std::string ExactNameKey(std::string_view utf8);

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_NAME_KEY_H_
