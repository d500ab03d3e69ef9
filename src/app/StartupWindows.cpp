/*
 * The windows of start-up and of long tasks, and the media-picture lookup they share. Each builds
 * its widgets in its constructor; callers then drive it through its setters and listen to its
 * signals. The splash and the two status windows delete themselves on close, so their holders
 * track them with guarded pointers, as the session does.
 */
#include "app/StartupWindows.h"

#include "app/Session.h"
#include "app/Startup.h"
#include "app/Tips.h"
#include "controls/ScreenKit.h"
#include "core/Files.h"
#include "core/Settings.h"
#include "data/ServerSetup.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Colours of the drawn splash, used when the media folder has no splash picture.
const QColor kTeal(0x1f, 0x5f, 0x66);
const QColor kAccent(0xe0, 0x8a, 0x3c);

void centreOnScreen(QWidget* w) {
    // Puts the widget's centre on the centre of the primary screen's free area; it uses the
    // current size, so the constructors resize first.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
}
} // namespace

QString mediaPictureFile(const QString& mediaFolder, const QString& baseName) {
    // Extensions are tried in this order and the first readable file wins: a Splash.png whose
    // header cannot be read is skipped and Splash.jpg is used.
    for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp", ".gif"}) {
        const QString path = Files::findNoCase(mediaFolder, baseName + QLatin1String(ext));
        if (!path.isEmpty() && !QImageReader(path).size().isEmpty())
            return path;
    }
    return {};
}

QPixmap mediaPicture(const QString& mediaFolder, const QString& baseName) {
    const QString path = mediaPictureFile(mediaFolder, baseName);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

// ---------------------------------------------------------------- splash

frmSplash::frmSplash(const QString& mediaFolder, int delayMs) : m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    m_picture = mediaPicture(mediaFolder, QStringLiteral("Splash"));
    // The window takes the picture's size, or 560 x 340 for the drawn splash.
    resize(m_picture.isNull() ? QSize(560, 340) : m_picture.size());
    centreOnScreen(this);
    // Single shot: the timeout calls finish once; a key or click before then finishes early and
    // stops the timer.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &frmSplash::finish);
    m_timer->start(delayMs);
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_picture.isNull()) {
        p.drawPixmap(0, 0, m_picture);
    } else {
        p.fillRect(rect(), Qt::white);
        // The top two thirds are teal with the name; at 340 pixels high the boundary lies at 226,
        // where a 4-pixel accent stripe follows.
        p.fillRect(QRect(0, 0, width(), height() * 2 / 3), kTeal);
        p.setPen(Qt::white);
        QFont title = font();
        title.setPointSize(34);
        title.setBold(true);
        p.setFont(title);
        p.drawText(QRect(0, 0, width(), height() * 2 / 3), Qt::AlignCenter, QStringLiteral("Pellora"));
        p.fillRect(QRect(0, height() * 2 / 3, width(), 4), kAccent);
    }
    QFont small = font();
    small.setPointSize(10);
    p.setFont(small);
    // The version sits at the bottom right, 16 pixels in from each side and 12 up from the bottom,
    // black over a picture.
    p.setPen(m_picture.isNull() ? kTeal : Qt::black);
    p.drawText(rect().adjusted(16, 0, -16, -12), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("Version ") + QStringLiteral(PELLORA_VERSION));
    // firstPainted fires on the first paint only, so a listener can start its work once the splash
    // has drawn itself.
    if (!m_painted) {
        m_painted = true;
        emit firstPainted();
    }
}

void frmSplash::keyPressEvent(QKeyEvent*) {
    finish();
}
void frmSplash::mousePressEvent(QMouseEvent*) {
    finish();
}

void frmSplash::finish() {
    // The timer, a key and a click can all reach here; the flag makes closed fire once.
    if (m_done)
        return;
    m_done = true;
    m_timer->stop();
    // With delete-on-close the object is deleted later from the event loop, so emitting closed
    // after close still runs on a live object.
    close();
    emit closed();
}

// ---------------------------------------------------------------- tip of the day

frmTip::frmTip(Session& s, std::function<double()> random, QWidget* parent)
    : QDialog(parent), m_session(s), m_random(std::move(random)) {
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    auto* heading = new QLabel(QStringLiteral("Did you know..."));
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 4);
    hf.setBold(true);
    heading->setFont(hf);
    m_tipLabel = new QLabel;
    m_tipLabel->setObjectName(QStringLiteral("lblTipText"));
    m_tipLabel->setWordWrap(true);
    m_tipLabel->setMinimumSize(380, 120);
    m_tipLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_check = new QCheckBox(QStringLiteral("&Show Tips at Startup"));
    m_check->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    auto* next = new QPushButton(QStringLiteral("&Next Tip"));
    next->setObjectName(QStringLiteral("cmdNextTip"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_tipLabel, 1);
    layout->addLayout(buttons);

    const QString options = QStringLiteral("Options");
    const QString key = QStringLiteral("ShowTipsAtStartup");
    // Any nonzero stored value means the window wants to show.
    m_show = s.settings.number(options, key) != 0;
    m_check->setChecked(true);
    bool found = false;
    m_tips = Tips::LoadTips(s.ProgramFolder, &found);
    // A first tip is shown straight away, so the label holds a tip, or the not-found text, when
    // the dialog opens.
    nextTip();

    connect(next, &QPushButton::clicked, this, &frmTip::nextTip);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ScreenKit::keyboard(this, ok, nullptr);
    // Each click writes 1 or 0 and syncs at once; options and key are captured by value because
    // the constructor's locals are gone by the time the box is clicked.
    connect(m_check, &QCheckBox::clicked, this, [this, options, key](bool on) {
        m_session.settings.setNumber(options, key, on ? 1 : 0);
        m_session.settings.sync();
    });
}

QString frmTip::currentTip() const {
    return m_tipLabel->text();
}

void frmTip::DisplayCurrentTip(int index) {
    // The index is 1-based: with five tips, 1 to 5 show tips 1 to 5, while 0, 6 or any index into
    // an empty list shows the not-found text.
    m_tipLabel->setText(index >= 1 && index <= m_tips.size() ? m_tips.at(index - 1) : Tips::notFoundText());
}

void frmTip::nextTip() {
    // The random number in [0, 1) and the tip count go to Tips::chooseIndex, and DisplayCurrentTip
    // checks its result against the list.
    DisplayCurrentTip(Tips::chooseIndex(m_random(), int(m_tips.size())));
}

// ---------------------------------------------------------------- about

frmAbout::frmAbout(const Session& s, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Pellora"));
    auto* name = new QLabel(QStringLiteral("Pellora"));
    QFont f = name->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    name->setFont(f);
    auto* version = new QLabel(QStringLiteral("Version ") + QStringLiteral(PELLORA_VERSION));
    QString description;
    // Without about.txt the description stays empty; an unreadable one shows the read error in its
    // place.
    if (const QString about = Files::findNoCase(s.ProgramFolder, QStringLiteral("about.txt")); !about.isEmpty()) {
        QString error;
        const std::optional<QByteArray> bytes = Files::readWhole(about, &error);
        description = bytes ? QString::fromUtf8(*bytes).trimmed() : error;
    }
    auto* text = new QLabel(description);
    text->setWordWrap(true);
    text->setMinimumWidth(380);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ScreenKit::keyboard(this, ok, nullptr);
    auto* layout = new QVBoxLayout(this);
    const QPixmap logo = mediaPicture(s.MediaFolder, QStringLiteral("Logo"));
    if (!logo.isNull()) {
        auto* picture = new QLabel;
        // The logo is scaled to 64 pixels high and added only when the media folder has one.
        picture->setPixmap(logo.scaledToHeight(64, Qt::SmoothTransformation));
        layout->addWidget(picture);
    }
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(text, 1);
    auto* inUse = new QLabel(ServerSetup::dataInUse(s.db));
    inUse->setObjectName(QStringLiteral("lblDataInUse"));
    inUse->setWordWrap(true);
    // Selectable, so its text can be copied.
    inUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(inUse);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

// ---------------------------------------------------------------- data finder

frmDataFinder::frmDataFinder(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDataFinder"));
    setWindowTitle(QStringLiteral("Data Finder"));
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("lblSearching"));
    m_label->setWordWrap(true);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lstFound"));
    m_list->setAccessibleName(QStringLiteral("Data files found"));
    m_setPath = new QPushButton(QStringLiteral("Set Path"));
    m_setPath->setObjectName(QStringLiteral("cmdSetPath"));
    m_setPath->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_setPath, 0, Qt::AlignRight);
    resize(520, 360);
    connect(m_setPath, &QPushButton::clicked, this, [this] {
        // A row the list merely stands on (it does when it takes the focus) is no choice.
        const QList<QListWidgetItem*> chosen = m_list->selectedItems();
        if (chosen.isEmpty()) {
            emit message(QStringLiteral("You must select the path first."));
            m_list->setFocus();
            return;
        }
        // Only the first selected row is taken; its text becomes chosenPath once the dialog is
        // accepted.
        m_chosen = chosen.first()->text();
        accept();
    });
    ScreenKit::keyboard(this, m_setPath, nullptr);
}

void frmDataFinder::searchEnded(int files, int folders) {
    // Clearing both the selection and the current row means Set Path refuses until the user picks
    // a row.
    m_list->clearSelection();
    m_list->setCurrentRow(-1, QItemSelectionModel::Clear);
    // Files come first, then folders, the reverse of FindFiles' counter order: 3 files in 120
    // folders read "3 files found in 120 directories".
    m_label->setText(QStringLiteral("Search complete: %1 files found in %2 directories.").arg(files).arg(folders));
}

// ---------------------------------------------------------------- progress and print wait

frmDataUpdate::frmDataUpdate() {
    setObjectName(QStringLiteral("frmDataUpdate"));
    setWindowTitle(QStringLiteral("Pellora"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_msglbl = new QLabel;
    m_msglbl->setObjectName(QStringLiteral("msglbl"));
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_msglbl);
    layout->addWidget(m_bar);
    resize(420, 100);
    centreOnScreen(this);
}

void frmDataUpdate::setMessage(const QString& text) {
    m_msglbl->setText(text);
    // Painted at once, so the message appears while long work keeps the event loop busy.
    m_msglbl->repaint();
}

void frmDataUpdate::setProgress(int value) {
    // Values are held to the bar's range: 150 shows 100 and -5 shows 0.
    m_bar->setValue(std::clamp(value, 0, 100));
    m_bar->repaint();
}

frmPrintWait::frmPrintWait(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("frmPrintWait"));
    setWindowTitle(QStringLiteral("Printing........"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_label = new QLabel;
    m_label->setWordWrap(true);
    m_label->setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
}

void frmPrintWait::setMessage(const QString& text) {
    m_label->setText(text);
}
