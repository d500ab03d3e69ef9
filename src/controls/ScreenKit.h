#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>

class QApplication;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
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
// The same with the body in a scroll area, for a screen that needs more room than a small or
// scaled screen has: it opens at its whole size where there is room, and scrolls where not.
QVBoxLayout* scrollingFrame(QWidget* screen, QLabel* titleBand);
// A frameless scroll area around contents that asks for their whole size, so it scrolls only
// where the screen is too short for them (Qt's own asks for a few hundred pixels at most).
// Pair it with fitOnScreen on the window.
QScrollArea* scrollWhenShort(QWidget* contents, const QString& objectName);

// A read-only grid of whole rows, one selectable at a time, rows sized to the font.
void setupGrid(QTableView* grid, const QString& objectName);

// Runs fill once, delayMs after the screen is made, so the screen is up before its list.
QTimer* deferredFill(QObject* owner, const QString& objectName, std::function<void()> fill, int delayMs = 100);

// The keyboard rules every screen keeps, so a whole day's work needs no mouse:
// - ok (if any) is the default button: Return clicks it, in a grid too, unless the focus
//   is on a button (which then clicks itself) or on a box whose Return does its own work;
// - Escape clicks cancel, so leaving by key asks what the button asks; without a cancel
//   button the screen's own reject() decides;
// - every button gets an Alt shortcut of its own (mnemonics below).
// Call it once the screen's buttons are made.
void keyboard(QDialog* screen, QPushButton* ok, QPushButton* cancel);
// A window taller or wider than the screen it opens on (a small screen, or large scaling) is
// made to fit, its layout giving up the room of whatever scrolls; without that its buttons
// would be out of reach. Such a window also opens at the size it asks for, where the screen
// has the room, rather than Qt's two thirds of the screen.
void fitOnScreen(QWidget* window);
// Fits a window being shown, once, growing it only where fitOnScreen asked for that. The
// program does it for every dialog it shows.
void fitNow(QWidget* window);

// Return in box runs action and goes no further (a search box: Return searches, it does
// not also click the screen's OK).
void returnRuns(QLineEdit* box, std::function<void()> action);

// Gives each push button under screen that has no Alt shortcut yet the first free letter of
// its caption, word initials first; the buttons in first are served before the others.
// Left without one: buttons out of the keyboard's reach (no focus), captions without a
// letter ("?"), captions that several buttons share (a "Select" on every row), and buttons
// marked with setCaptionChanges() (their text is read back or replaced at run time).
void mnemonics(QWidget* screen, std::initializer_list<QPushButton*> first = {});
void setCaptionChanges(QPushButton* button);
// The caption as the user reads it: without the shortcut marks.
QString plainCaption(const QString& text);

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
