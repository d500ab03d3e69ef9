#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>

class QApplication;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;
class QWidget;

// The parts every screen is built from, so each screen only says what is its own.
namespace ScreenKit {

// The coloured band across the top of a screen.
QLabel* title(const QString& text, const QString& objectName = QStringLiteral("ISAniLabel1"));
// The white caption band over a list.
QLabel* gridCaption(const QString& text, const QString& objectName);

// A button that is never the dialog's default: Return belongs to the boxes.
QPushButton* button(const QString& objectName, const QString& caption, const QString& tip = {});

// The buttons side by side at the right of the row.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> widgets);

// A title band over a body with the usual margins; returns the body to fill.
QVBoxLayout* frame(QWidget* screen, QLabel* titleBand);

// A read-only grid of whole rows, one selectable at a time, rows sized to the font.
void setupGrid(QTableView* grid, const QString& objectName);

// Runs fill once, delayMs after the screen is made, so the screen is up before its list.
QTimer* deferredFill(QObject* owner, const QString& objectName, std::function<void()> fill, int delayMs = 100);

// Loads the program folder's style/pellora.qss into the application; without it the
// screens keep Qt's own look.
bool applyStyle(QApplication& app, const QString& programFolder);

} // namespace ScreenKit

// The rows a grid shows: each row's texts by column, and its record id, which the screen
// reads back from IdRole rather than from a hidden column.
class RowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole + 1;

    struct Row {
        int id = 0;
        QVariantList values;
    };

    explicit RowModel(QStringList headers, QObject* parent = nullptr);

    void setHeaders(const QStringList& headers);
    void setRows(QList<Row> rows);
    // The id of a row; 0 outside the list.
    int idAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    QList<Row> m_rows;
};
