#pragma once

#include <QAbstractListModel>
#include <QLocale>
#include <QString>
#include <vector>

namespace korvane::app {

// The rows of the saved-URL list: one per site record, its address (or
// "blank" for a record without one), kept sorted by text.
class SiteListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  struct Row {
    QString text;
    bool hasUrl = true;  // false for a record without url, shown as "blank"
  };

  using QAbstractListModel::QAbstractListModel;

  // Replaces the rows by `rows`, sorted by their text for `locale`.
  void SetRows(std::vector<Row> rows, const QLocale& locale = QLocale());
  const Row& RowAt(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  void RemoveRowAt(int row);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<Row> rows_;
};

// The locale whose collation orders the rows: `locale` itself, except that
// the C and POSIX locales, which compare bytes, give English.
QLocale CollationLocale(const QLocale& locale);

// Sorts ascending by text with the collation of CollationLocale(locale);
// rows of equal text keep their order.
void SortRows(std::vector<SiteListModel::Row>& rows, const QLocale& locale);

}  // namespace korvane::app
