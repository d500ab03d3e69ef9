/*
 * Builds the parts screens share: captioned labels, buttons, a title band over a body that scrolls
 * only when the screen is too small, grid settings, keyboard handling, the style sheet, and
 * RowModel, a table of display strings with an id per row. Behaviour is added through small
 * event-filter objects parented to the widget they watch, so they are deleted with it. keyboard()
 * and mnemonics() walk findChildren, so they reach only the widgets present when they are called.
 * fitOnScreen sizes a window once, on its first show, and lets it grow to its contents.
 */
#include "controls/ScreenKit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace ScreenKit {

namespace {

// Marks buttons whose caption changes at run time; mnemonics() adds no shortcut mark to them.
const char* const kCaptionChanges = "captionChanges";

bool isReturn(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Escape on a screen: its cancel button, with whatever that button asks first.
class EscapeClicksCancel : public QObject {
public:
    EscapeClicksCancel(QDialog* screen, QPushButton* cancel) : QObject(screen), m_cancel(cancel) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only a bare Escape, and only while the cancel button is visible and enabled; its
            // click runs the button's own handler and the key is eaten. Once the button is
            // deleted, the QPointer is null and Escape passes on to the dialog.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && m_cancel &&
                m_cancel->isVisible() && m_cancel->isEnabled()) {
                m_cancel->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QPushButton> m_cancel;
};

class ReturnRuns : public QObject {
public:
    ReturnRuns(QLineEdit* box, std::function<void()> action) : QObject(box), m_action(std::move(action)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Return or Enter in the box runs the action and is eaten, so it never reaches the
        // dialog's default button.
        if (isReturn(event)) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// The letter a caption's shortcut mark stands before; a null QChar when it has none.
QChar mnemonicOf(const QString& text) {
    // The loop stops one character short, so a trailing "&" has no letter. Example: "Save &&
    // &Close" skips the "&&" and returns 'c'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i; // "&&" is a plain ampersand
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

bool hasMnemonic(const QString& text) {
    return !mnemonicOf(text).isNull();
}

// Where the mark goes: the first free word initial, else the first free letter.
qsizetype markPosition(const QString& text, const QSet<QChar>& taken) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An initial is the first character or one after a non-alphanumeric character. Example:
        // "Save Table" with 's' taken gives index 5; with 't' taken as well, the second loop gives
        // 'a' at index 1.
        const bool initial = i == 0 || !text[i - 1].isLetterOrNumber();
        if (initial && text[i].isLetter() && !taken.contains(text[i].toLower()))
            return i;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLetter() && !taken.contains(text[i].toLower()))
            return i;
    }
    return -1;
}

} // namespace

QLabel* title(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setProperty("screenTitle", true);
    return label;
}

QLabel* gridCaption(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setProperty("gridCaption", true);
    return label;
}

QPushButton* button(const QString& objectName, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption);
    b->setObjectName(objectName);
    b->setToolTip(tip);
    // Off here so focus alone does not make a button the default; keyboard() decides afterwards.
    b->setAutoDefault(false);
    b->setMinimumWidth(90);
    return b;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* w : widgets)
        row->addWidget(w);
    return row;
}

namespace {
// Scrolls only when the screen is too small for it: it asks for the whole of its contents,
// where Qt's own scroll area asks for at most a few hundred pixels.
class ContentsScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        if (!widget())
            return QScrollArea::sizeHint();
        // The frame is counted on both sides of each dimension.
        const int frame = 2 * frameWidth();
        return widget()->sizeHint() + QSize(frame, frame);
    }
};

// The screen's layout: the title band over whatever holds the body.
QVBoxLayout* titled(QWidget* screen, QLabel* titleBand) {
    auto* layout = new QVBoxLayout(screen);
    // Zero margins let the title band span the whole width; the body's margins come from body().
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBand);
    return layout;
}

QVBoxLayout* body(QWidget* holder = nullptr) {
    auto* layout = holder ? new QVBoxLayout(holder) : new QVBoxLayout;
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(10);
    return layout;
}
} // namespace

QVBoxLayout* frame(QWidget* screen, QLabel* titleBand) {
    QVBoxLayout* inner = body();
    // Stretch 1 gives the body all the extra height below the title band.
    titled(screen, titleBand)->addLayout(inner, 1);
    return inner;
}

QScrollArea* scrollWhenShort(QWidget* contents, const QString& objectName) {
    auto* scroll = new ContentsScrollArea;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the contents stretch to the area's width and scroll only when the screen runs
    // out.
    scroll->setWidgetResizable(true);
    scroll->setWidget(contents);
    return scroll;
}

QVBoxLayout* scrollingFrame(QWidget* screen, QLabel* titleBand) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("bodyContents"));
    QVBoxLayout* inner = body(content);
    titled(screen, titleBand)->addWidget(scrollWhenShort(content, QStringLiteral("bodyScroll")), 1);
    // A scrolling screen also asks to grow to its contents on first show, up to the screen's size.
    fitOnScreen(screen);
    return inner;
}

void setupGrid(QTableView* grid, const QString& objectName) {
    grid->setObjectName(objectName);
    grid->setProperty("recordGrid", true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    // Row height is the font height plus 10 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 10);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QTimer* deferredFill(QObject* owner, const QString& objectName, std::function<void()> fill, int delayMs) {
    auto* timer = new QTimer(owner);
    timer->setObjectName(objectName);
    timer->setSingleShot(true);
    // With owner as the connection's context, the fill does not run once the owner is deleted.
    QObject::connect(timer, &QTimer::timeout, owner, std::move(fill));
    timer->start(delayMs);
    return timer;
}

void keyboard(QDialog* screen, QPushButton* ok, QPushButton* cancel) {
    // A button with the focus takes Return itself; anywhere else Return means ok.
    for (QPushButton* b : screen->findChildren<QPushButton*>())
        b->setAutoDefault(b->focusPolicy() != Qt::NoFocus);
    if (ok)
        ok->setDefault(true);
    // Grids hand Return on to the screen (its default button) and Tab to the next control.
    for (QTableView* grid : screen->findChildren<QTableView*>())
        grid->setTabKeyNavigation(false);
    if (cancel)
        screen->installEventFilter(new EscapeClicksCancel(screen, cancel));
    // ok and cancel are listed first, so they get first pick of the free letters.
    mnemonics(screen, {ok, cancel});
}

namespace {
const char* const kFitGrows = "pelloraFitGrows";

class FitOnScreen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            fitNow(static_cast<QWidget*>(watched));
        // Returning false lets the show event go on as usual.
        return false;
    }
};
} // namespace

void fitOnScreen(QWidget* window) {
    window->setProperty(kFitGrows, true);
    window->installEventFilter(new FitOnScreen(window));
}

void fitNow(QWidget* window) {
    // Once: a size the user chose later stays.
    static const char* const kFitted = "pelloraFitted";
    // Maximized and full-screen windows are left as they are; the property makes every later show
    // skip the fit.
    if (window->property(kFitted).toBool() || window->isMaximized() || window->isFullScreen())
        return;
    window->setProperty(kFitted, true);
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // The frame is not known before the window manager has it; allow for a title bar.
    const int frame = window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    // Qt's first size keeps a window within two thirds of the screen; one that grows has the size
    // it asks for, as far as the screen goes. None gets less than its layout needs.
    const bool grow = window->property(kFitGrows).toBool();
    // Example: an available area of 1920×1040 with a 30-pixel title bar leaves 1912×1002. A
    // growing window hinting 900×1200 at 640×480 becomes 900×1002, then at least its minimum size.
    const QSize fits = (grow ? window->sizeHint().expandedTo(window->size()) : window->size())
                           .boundedTo(QSize(room.width() - 8, room.height() - frame))
                           .expandedTo(window->minimumSize());
    if (fits == window->size())
        return;
    window->resize(fits);
    const QRect placed = window->frameGeometry();
    // Only when the resized frame leaves the available area is the window moved, centred across
    // and at the top.
    if (placed.bottom() > room.bottom() || placed.right() > room.right() || placed.top() < room.top())
        window->move(room.left() + qMax(0, (room.width() - fits.width()) / 2), room.top());
}

void returnRuns(QLineEdit* box, std::function<void()> action) {
    box->installEventFilter(new ReturnRuns(box, std::move(action)));
}

void setCaptionChanges(QPushButton* button) {
    button->setProperty(kCaptionChanges, true);
}

QString plainCaption(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each "&" drops and the next character is kept: "Sa&ve && Close" gives "Save & Close",
        // and a trailing "&" stays.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

void mnemonics(QWidget* screen, std::initializer_list<QPushButton*> first) {
    QSet<QChar> taken;
    auto take = [&taken](const QString& text) {
        if (const QChar c = mnemonicOf(text); !c.isNull())
            taken.insert(c);
    };
    // Letters already used by buttons, labelled buddies, group boxes and tabs are collected first,
    // so a new mark never clashes with one.
    for (const QAbstractButton* b : screen->findChildren<QAbstractButton*>())
        take(b->text());
    for (const QLabel* l : screen->findChildren<QLabel*>()) {
        if (l->buddy())
            take(l->text());
    }
    for (const QGroupBox* g : screen->findChildren<QGroupBox*>())
        take(g->title());
    for (const QTabBar* t : screen->findChildren<QTabBar*>()) {
        for (int i = 0; i < t->count(); ++i)
            take(t->tabText(i));
    }

    QList<QPushButton*> buttons;
    for (QPushButton* b : first) {
        if (b)
            buttons << b;
    }
    // Captions are counted so that buttons sharing a caption are skipped, since one letter could
    // not tell them apart.
    QHash<QString, int> captions;
    for (QPushButton* b : screen->findChildren<QPushButton*>()) {
        ++captions[b->text()];
        if (!buttons.contains(b))
            buttons << b;
    }
    for (QPushButton* b : buttons) {
        const QString text = b->text();
        // Any "&", even a plain "&&", leaves the caption untouched, as do changing captions and
        // buttons that take no focus.
        if (hasMnemonic(text) || text.contains(u'&') || captions.value(text) > 1 ||
            b->property(kCaptionChanges).toBool() || b->focusPolicy() == Qt::NoFocus)
            continue;
        const qsizetype at = markPosition(text, taken);
        // -1 means every letter is taken, and the caption stays as it is.
        if (at < 0)
            continue;
        // Stored lower-case, since mnemonicOf and markPosition compare in lower case.
        taken.insert(text[at].toLower());
        b->setText(text.left(at) + u'&' + text.mid(at));
    }
}

bool applyStyle(QApplication& app, const QString& programFolder) {
    QFile file(QDir(programFolder).filePath(QStringLiteral("style/pellora.qss")));
    // A missing or unreadable sheet returns false and changes neither the sheet nor the palette.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    app.setStyleSheet(QString::fromUtf8(file.readAll()));
    // Text a widget paints itself (the survey's question captions) takes its colour from the
    // palette, which the sheet does not reach: disabled, it is the sheet's dark grey too, not
    // the style's light grey on a light page.
    QPalette palette = app.palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, QColor(0x4a, 0x56, 0x58));
    app.setPalette(palette);
    return true;
}

} // namespace ScreenKit

RowModel::RowModel(QStringList headers, QObject* parent) : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

void RowModel::setHeaders(const QStringList& headers) {
    beginResetModel();
    m_headers = headers;
    endResetModel();
}

void RowModel::setRows(QList<Row> rows) {
    // A full reset makes views reload every row and drop their selection.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RowModel::idAt(int row) const {
    // Out-of-range rows give 0.
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : 0;
}

int RowModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no rows or columns beneath it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    if (role == IdRole)
        return row.id;
    // A row with fewer values than headers shows empty cells; IdRole returns the row's id from any
    // column.
    if (role == Qt::DisplayRole && index.column() < row.values.size())
        return row.values[index.column()];
    return {};
}

QVariant RowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Sections past the headers fall back to the base class's numbering.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
