#pragma once

#include <QTableWidget>

namespace torvane::controls {

// A text grid whose row 0 is the fixed heading row (it stays in view while the data rows
// scroll). Rows count the heading row: a grid with one data row has 2 rows. Column 0 is usually
// hidden by giving it width 0 and holds a key for the row.
class Grid : public QTableWidget {
  Q_OBJECT
 public:
  explicit Grid(int columns, QWidget* parent = nullptr);

  int rows() const;
  void setRows(int rows);  // at least 1: the heading row
  int cols() const;

  QString cellText(int row, int col) const;
  void setCellText(int row, int col, const QString& text);

  void setColWidthTwips(int col, int twips);  // 0 hides the column
  void setColAlignment(int col, Qt::Alignment horizontal);
  void setRowHeightTwips(int row, int twips);

  // Appends a row; cells separated by tab characters, starting at column 0.
  void addItem(const QString& tabbedCells);
  void removeItem(int row);
  // Replaces every data row at once, cells from column 0: one pass, one relayout.
  void fill(const QList<QStringList>& rows);

  int currentRow() const;  // 0 when no data row is current
  void setCurrentRow(int row);
  // Selects the current row from column 1 to `col`.
  void setSelectionEndColumn(int col);
  int selectionEndColumn() const;

 signals:
  // The user picked another row.
  void rowPicked();

 private:
  void checkPosition(int row, int col) const;
  QTableWidgetItem* dataItem(int row, int col);

  QList<Qt::Alignment> m_alignments;
  bool m_settingRow = false;
};

}  // namespace torvane::controls
