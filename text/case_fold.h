// Loose matching of UTF-8 names typed by a user against names a service
// gives: white space at the ends dropped and case folded, per code point.
#ifndef TVCHECK_TEXT_CASE_FOLD_H_
#define TVCHECK_TEXT_CASE_FOLD_H_

#include <string>
#include <string_view>

namespace tvcheck {

// The UTF-8 text without Unicode White_Space code points at either end, so
// that the ideographic space (U+3000) of a Chinese input method goes too.
std::string_view TrimUtf8Space(std::string_view utf8);

// The UTF-8 text with Unicode's simple case folding applied to every code
// point (CaseFolding.txt, statuses C and S): one code point stays one, so
// "ÉTÉ" folds to "été" and fullwidth "ＡＢ" to "ａｂ", while CJK text is left
// as it is. Ill-formed bytes pass through unchanged.
std::string FoldUtf8Case(std::string_view utf8);

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_CASE_FOLD_H_
