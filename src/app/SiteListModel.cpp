/*
 * A flat list model over site rows. SetRows sorts the rows with collation sort keys before the
 * reset, so views only ever see sorted rows. It offers the display text and a single "URL" header.
 */
#include "app/SiteListModel.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>

namespace korvane::app {

QLocale CollationLocale(const QLocale& locale) {
  // The C locale gives en_US, so that letters are collated rather than compared by byte.
  if (locale.language() == QLocale::C) return QLocale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

// One sort key per row, made once: comparing keys is far cheaper than
// collating the texts anew at every comparison.
void SortRows(std::vector<SiteListModel::Row>& rows, const QLocale& locale) {
  const QCollator collator(CollationLocale(locale));
  std::vector<QCollatorSortKey> keys;
  keys.reserve(rows.size());
  for (const auto& row : rows) keys.push_back(collator.sortKey(row.text));
  // Sorts a permutation of indices; the stable sort keeps equal texts in input order, e.g. texts
  // "b","a","b" give order 0-based [1,0,2].
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
  std::vector<SiteListModel::Row> sorted;
  sorted.reserve(rows.size());
  // Each row is moved once, in sorted order, into the new vector.
  for (std::size_t index : order) sorted.push_back(std::move(rows[index]));
  rows = std::move(sorted);
}

void SiteListModel::SetRows(std::vector<Row> rows, const QLocale& locale) {
  // Sorting happens before beginResetModel, so views never see unsorted rows.
  SortRows(rows, locale);
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void SiteListModel::RemoveRowAt(int row) {
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

int SiteListModel::rowCount(const QModelIndex& parent) const {
  // A list has no children, so a valid parent gets 0 rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SiteListModel::data(const QModelIndex& index, int role) const {
  // Only the display role answers; hasUrl is not exposed through data().
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return RowAt(index.row()).text;
}

QVariant SiteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return QStringLiteral("URL");
  return {};
}

}  // namespace korvane::app
