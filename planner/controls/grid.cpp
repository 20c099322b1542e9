/*
 * Wraps a QTableWidget so that row 0 addresses the horizontal header items and row r of 1 or more
 * addresses table row r - 1; every public index is checked by checkPosition before that offset is
 * applied. Column alignments live in m_alignments and are stamped onto each data item when
 * dataItem, fill or setColAlignment creates or touches it, so cells made later still get their
 * column's alignment. Cells are drawn through FittingDelegate, and rowPicked is raised from
 * currentCellChanged only for moves that neither setCurrentRow nor fill made.
 */
#include "planner/controls/grid.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <cassert>
#include <stdexcept>

#include "planner/controls/fit_text.h"
#include "planner/controls/twips.h"

namespace torvane::controls {

namespace {

// A data row's height, in twips, until a window sets another: one line of the house type.
constexpr int kDefaultRowHeight = 240;

// Draws a cell text wider than its column in a smaller type, so an amount never loses its
// leading digits or sign.
class FittingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Runs after the base has filled the option, so only the type changes: the text gets the point
  // size fittingPointSize gives for the column width less a margin on each side.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Zero-width columns and empty cells keep the view's type.
    if (option->rect.width() <= 0 || option->text.isEmpty()) return;
    const QWidget* view = option->widget;
    const QStyle* style = view ? view->style() : nullptr;
    // The margin is the style's focus frame margin plus one pixel, or 3 pixels without a view or
    // style; a 100-pixel column with margin 3 leaves 94 pixels for the text.
    const int margin =
        style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1 : 3;
    const qreal size =
        fittingPointSize(option->font, option->text, option->rect.width() - 2 * margin);
    if (size == option->font.pointSizeF()) return;
    QFont type = option->font;
    type.setPointSizeF(size);
    option->font = type;
    // The metrics are replaced with the font, so measurements taken from the option match the
    // smaller type.
    option->fontMetrics = QFontMetrics(type);
  }
};

}  // namespace

Grid::Grid(int columns, QWidget* parent) : QTableWidget(0, columns, parent) {
  // One alignment per column, left until setColAlignment changes it; dataItem and fill read it by
  // column index.
  m_alignments = QList<Qt::Alignment>(columns, Qt::AlignLeft);
  for (int c = 0; c < columns; ++c) {
    // Every column gets a heading item here, so row 0 calls in setCellText and setColAlignment use
    // horizontalHeaderItem without a null check.
    auto* heading = new QTableWidgetItem;
    heading->setTextAlignment(
        Qt::Alignment(QFlag(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap)));
    setHorizontalHeaderItem(c, heading);
  }
  verticalHeader()->hide();
  // A minimum section size of 1 keeps small twip sizes from being raised to Qt's usual minimum.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(twipsToPixels(kDefaultRowHeight));
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setSectionsClickable(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The grid is one stop on the Tab walk; the arrow keys move inside it.
  setTabKeyNavigation(false);
  setItemDelegate(new FittingDelegate(this));
  // Headings wrap onto a second line in a tall heading row rather than being cut.
  horizontalHeader()->setTextElideMode(Qt::ElideNone);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // previousRow is compared as a table row, so moving between columns of one row raises nothing;
  // m_settingRow mutes the moves setCurrentRow makes.
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previousRow, int) {
            if (!m_settingRow && row != previousRow) emit rowPicked();
          });
}

int Grid::rows() const {
  // rowCount counts data rows only; the heading adds one, so an empty grid has 1 row.
  return rowCount() + 1;
}

void Grid::setRows(int rows) {
  // setRows(1) leaves no data rows and setRows(3) leaves two; zero or less throws.
  if (rows < 1) throw std::out_of_range("a grid keeps its heading row");
  setRowCount(rows - 1);
}

int Grid::cols() const {
  return columnCount();
}

void Grid::checkPosition(int row, int col) const {
  // Checked in the grid's own numbering, heading included: with 2 data rows, rows 0 to 2 pass. A
  // debug build stops at the assert; other builds throw.
  const bool inside = row >= 0 && row < rows() && col >= 0 && col < cols();
  assert(inside);
  if (!inside) throw std::out_of_range("grid cell out of range");
}

QTableWidgetItem* Grid::dataItem(int row, int col) {
  // QTableWidget leaves a cell null until set, so the item is made on first use and aligned from
  // m_alignments. Callers pass a data row already checked.
  QTableWidgetItem* cell = item(row - 1, col);
  if (!cell) {
    cell = new QTableWidgetItem;
    cell->setTextAlignment(m_alignments[col] | Qt::AlignVCenter);
    setItem(row - 1, col, cell);
  }
  return cell;
}

QString Grid::cellText(int row, int col) const {
  checkPosition(row, col);
  // A data cell never written has no item and reads as empty.
  const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
  return cell ? cell->text() : QString();
}

void Grid::setCellText(int row, int col, const QString& text) {
  checkPosition(row, col);
  if (row == 0)
    horizontalHeaderItem(col)->setText(text);
  else
    dataItem(row, col)->setText(text);
}

void Grid::setColWidthTwips(int col, int twips) {
  checkPosition(0, col);
  // Width 0 hides the column; any nonzero width shows it again, and a negative one only unhides
  // it.
  setColumnHidden(col, twips == 0);
  if (twips > 0) setColumnWidth(col, twipsToPixels(twips));
}

void Grid::setColAlignment(int col, Qt::Alignment horizontal) {
  checkPosition(0, col);
  m_alignments[col] = horizontal;
  horizontalHeaderItem(col)->setTextAlignment(horizontal | Qt::AlignVCenter |
                                              Qt::Alignment(QFlag(Qt::TextWordWrap)));
  // Cells still without an item are skipped; dataItem aligns them when it creates them.
  for (int r = 0; r < rowCount(); ++r) {
    if (QTableWidgetItem* cell = item(r, col))
      cell->setTextAlignment(horizontal | Qt::AlignVCenter);
  }
}

void Grid::setRowHeightTwips(int row, int twips) {
  checkPosition(row, 0);
  // Row 0 sets the whole header's height, the room the headings wrap in.
  if (row == 0)
    horizontalHeader()->setFixedHeight(twipsToPixels(twips));
  else
    setRowHeight(row - 1, twipsToPixels(twips));
}

void Grid::addItem(const QString& tabbedCells) {
  // Taken before the table grows: with 2 data rows this is 3, and after setRowCount(3) that row is
  // table row 2. Missing cells are blanked; text past the last column is dropped.
  const int row = rows();
  setRowCount(rowCount() + 1);
  const QStringList cells = tabbedCells.split(QLatin1Char('\t'));
  for (int c = 0; c < cols(); ++c)
    dataItem(row, c)->setText(c < cells.size() ? cells[c] : QString());
}

void Grid::removeItem(int row) {
  checkPosition(row, 0);
  // Row 0 passes checkPosition but is refused here.
  if (row == 0) throw std::out_of_range("the heading row cannot be removed");
  removeRow(row - 1);
}

void Grid::fill(const QList<QStringList>& rows) {
  // Updates are restored to their earlier state rather than switched on, so a caller that already
  // paused them keeps them paused.
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  const QSignalBlocker quiet(this);  // a filled grid is no row the user picked
  // The old items are deleted, then the table holds exactly rows.size() data rows; short lists get
  // empty cells and extra entries are ignored.
  clearContents();
  setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    const QStringList& cells = rows[r];
    for (int c = 0; c < cols(); ++c) {
      auto* cell = new QTableWidgetItem(c < cells.size() ? cells[c] : QString());
      cell->setTextAlignment(m_alignments[c] | Qt::AlignVCenter);
      setItem(r, c, cell);
    }
  }
  setUpdatesEnabled(updates);
}

int Grid::currentRow() const {
  // QTableWidget gives -1 with no current cell, which becomes 0 here.
  return QTableWidget::currentRow() + 1;
}

void Grid::setCurrentRow(int row) {
  checkPosition(row, 0);
  // Row 0 is accepted and ignored. The column stays where it was but is at least 1, the first
  // after the key column; with no current column (-1) it becomes 1.
  if (row == 0) return;
  m_settingRow = true;
  setCurrentCell(row - 1, qMax(1, currentColumn()));
  m_settingRow = false;
}

void Grid::setSelectionEndColumn(int col) {
  checkPosition(0, col);
  const int row = QTableWidget::currentRow();
  // Nothing is selected when no data row is current.
  if (row < 0) return;
  clearSelection();
  setRangeSelected(QTableWidgetSelectionRange(row, 1, row, col), true);
}

int Grid::selectionEndColumn() const {
  const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
  // The right edge of the last selected range, else the current column.
  return ranges.isEmpty() ? currentColumn() : ranges.last().rightColumn();
}

}  // namespace torvane::controls
