// The list window's two questions.
#include "window/watch_list_dialogs.h"

#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QStringList>
#include <algorithm>

namespace tvcheck {
namespace {

// QString::fromStdString reads the bytes as UTF-8, which is how titles and names are held here.
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// QInputDialog offers no text format of its own; its label would read a
// title holding tags as markup.
void PlainLabels(QInputDialog& dialog) {
  // Only labels that exist at the call are switched to plain text, so each caller runs this after
  // setLabelText.
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    label->setTextFormat(Qt::PlainText);
  }
}

}  // namespace

std::optional<std::string> AskSubjectReference(
    QWidget* parent, const std::string& title,
    const std::vector<SubjectInfo>& candidates) {
  QStringList offered;
  for (const SubjectInfo& candidate : candidates) {
    // Each line reads 《name》 followed by the address, using nameCn when it is not empty and name
    // otherwise; line i of offered stands for candidates[i], which the index lookup below relies
    // on.
    offered << QStringLiteral("《%1》 %2")
                   .arg(Utf8(candidate.nameCn.empty() ? candidate.name
                                                      : candidate.nameCn),
                        Utf8(candidate.url));
  }
  QInputDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("PinDialog"));
  dialog.setWindowTitle(QStringLiteral("关联 Bangumi 条目"));
  dialog.setLabelText(
      QStringLiteral("“%1”的 Bangumi 条目（编号，或 https://bgm.tv/subject/"
                     "编号 这样的地址）或 TMDB 剧集（tmdb:编号，或 "
                     "https://www.themoviedb.org/tv/编号）：")
          .arg(Utf8(title)));
  PlainLabels(dialog);
  // Without candidates the dialog stays a plain text field; with them the combo box is editable,
  // so a number or address that is not offered can still be typed.
  if (!offered.isEmpty()) {
    dialog.setComboBoxItems(offered);
    dialog.setComboBoxEditable(true);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QString chosen = dialog.textValue().trimmed();
  // Only trimmed text that matches an offered line exactly maps back, by its index, to that
  // candidate's url; edited or typed text is returned as it is, trimmed.
  const qsizetype at = offered.indexOf(chosen);
  if (at >= 0) return candidates[static_cast<std::size_t>(at)].url;
  return chosen.toStdString();
}

std::optional<long long> AskSeenEpisode(QWidget* parent,
                                        const std::string& title,
                                        long long current) {
  QInputDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("SeenDialog"));
  dialog.setWindowTitle(QStringLiteral("看到第几集"));
  dialog.setLabelText(
      QStringLiteral("“%1”看到第几集（0 为还没开始看）：").arg(Utf8(title)));
  PlainLabels(dialog);
  dialog.setInputMode(QInputDialog::IntInput);
  // The dialog holds an int, so current is clamped before the cast: -3 starts at 0 and 2000000
  // starts at 1000000. The answer never leaves 0..kMostEpisodes.
  constexpr int kMostEpisodes = 1000000;
  dialog.setIntRange(0, kMostEpisodes);
  dialog.setIntValue(
      static_cast<int>(std::clamp<long long>(current, 0, kMostEpisodes)));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.intValue();
}

}  // namespace tvcheck
