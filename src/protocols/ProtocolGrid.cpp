/*
 * Builds and fills the six-column protocol list that both protocol screens share. model() makes a
 * RowModel with the column titles, setup() attaches it to a table view with starting widths and
 * keeps the selection on the current row, and show() turns protocol rows into display rows. The
 * Column enum must keep the same order as the titles given here.
 */
#include "protocols/ProtocolGrid.h"

#include "controls/ScreenKit.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace ProtocolGrid {

namespace {
// A text of several lines on the grid's one line.
QString oneLine(const QString& text) {
    // simplified() turns line breaks and runs of blanks into single spaces and trims the ends, so
    // "a\n  b " shows as "a b".
    return text.simplified();
}
} // namespace

RowModel* model(QObject* parent) {
    return new RowModel({QStringLiteral("ID"), QStringLiteral("Protocol Name"), QStringLiteral("Supplements"),
                         QStringLiteral("Alert"), QStringLiteral("Alert Message"),
                         QStringLiteral("Additional Comments")},
                        parent);
}

void setup(QTableView* grid, RowModel* model) {
    ScreenKit::setupGrid(grid, QStringLiteral("datagrid1"));
    grid->setAccessibleName(QStringLiteral("Protocols"));
    grid->setModel(model);
    grid->setWordWrap(false);
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    grid->setColumnWidth(ColID, 50);
    grid->setColumnWidth(ColName, 200);
    grid->setColumnWidth(ColVits, 240);
    grid->setColumnWidth(ColAlert, 55);
    grid->setColumnWidth(ColAlertText, 160);
    // Tabbing into the list makes its first row current; highlighted too, so the row a
    // button acts on is always the one the clinician sees chosen.
    QObject::connect(
        grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid, [grid](const QModelIndex& current) {
            QItemSelectionModel* selection = grid->selectionModel();
            // A row that is already selected is left alone. ClearAndSelect with Rows replaces any
            // earlier choice with the whole current row.
            if (current.isValid() && !selection->isRowSelected(current.row()))
                selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        });
}

void show(RowModel* model, const QList<ProtocolRow>& rows) {
    QList<RowModel::Row> shown;
    shown.reserve(rows.size());
    for (const ProtocolRow& p : rows)
        shown.append(
            {p.ID,
             {p.ID, oneLine(p.ProtocolName), oneLine(p.ProtocolVits), p.Alert == 1 ? QStringLiteral("Yes") : QString(),
              oneLine(p.AlertText), oneLine(p.Add_Comments)}});
    model->setRows(std::move(shown));
}

} // namespace ProtocolGrid
