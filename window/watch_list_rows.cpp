// The rows of the list window's table.
#include "window/watch_list_rows.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <optional>

#include "frontend/watch_entry_text.h"
#include "frontend/watch_progress.h"

namespace tvcheck {
namespace {

// What a row is sorted by in the columns whose text does not sort: the next
// episode's date, and how many episodes wait.
constexpr int kSortRole = Qt::UserRole + 1;
// Where a row keeps its title exactly as the file holds it.
constexpr int kTitleRole = Qt::UserRole;

// A row that sorts by kSortRole where a column has one, else by its text.
class Row : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;

  bool operator<(const QTreeWidgetItem& other) const override {
    const QTreeWidget* tree = treeWidget();
    const int column = tree != nullptr ? tree->sortColumn() : 0;
    const QVariant mine = data(column, kSortRole);
    const QVariant theirs = other.data(column, kSortRole);
    if (mine.isValid() || theirs.isValid()) {
      // Rows without a value come last either way round: a descending sort
      // takes the rows in the reverse of this order.
      const bool descending =
          tree != nullptr &&
          tree->header()->sortIndicatorOrder() == Qt::DescendingOrder;
      if (!theirs.isValid()) return !descending;
      if (!mine.isValid()) return descending;
      return QVariant::compare(mine, theirs) == QPartialOrdering::Less;
    }
    return text(column) < other.text(column);
  }
};

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QStringList WatchListHeaders() {
  return {QStringLiteral("剧名"),   QStringLiteral("结果"),
          QStringLiteral("下一集"), QStringLiteral("上次检测"),
          QStringLiteral("变化"),   QStringLiteral("看到")};
}

QTreeWidgetItem* EntryRow(const WatchEntry& entry, const QString& change) {
  const std::optional<long long> unseen = Unseen(entry);
  QString seen;
  if (entry.seen) {
    seen = QStringLiteral("第%1集").arg(*entry.seen);
    if (unseen) seen += QStringLiteral("（%1）").arg(Utf8(UnseenText(unseen)));
  }
  auto* row = new Row({Utf8(entry.title), Utf8(ShownText(entry)),
                       Utf8(ListedNextEpisode(entry)),
                       Utf8(ListedCheckTime(entry)), change, seen});
  row->setData(kTitleColumn, kTitleRole,
               QByteArray::fromStdString(entry.title));
  if (entry.nextAirDate && entry.nextEpisode) {
    row->setData(kNextColumn, kSortRole, Utf8(*entry.nextAirDate));
  }
  if (unseen) row->setData(kSeenColumn, kSortRole, *unseen);
  return row;
}

std::string RowTitle(const QTreeWidgetItem& row) {
  return row.data(kTitleColumn, kTitleRole).toByteArray().toStdString();
}

}  // namespace tvcheck
