/*
 * Provides a small browser window and the busy animation beside its address box. BusyAnimation
 * decodes the frames of an uncompressed 24-bit AVI into pixmaps and steps through them on a timer.
 * frmBrowser builds its toolbar from kButtons and shows pages in a view on a profile of its own.
 * Every load or toolbar click sets m_busy and starts timTimer. Every 50 ms the timer either shows
 * "Working..." and plays the animation or, once m_busy is false, stops itself, shows the page's
 * title and address and emits pageShown. Downloads from the window's page are saved wherever
 * askSaveFile answers.
 */
#include "online/frmBrowser.h"

#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/Services.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtEndian>

namespace {

// key becomes the action's object name and data and is what toolbarClick receives; an empty tip
// leaves the action without a tooltip.
struct ToolButton {
    const char* key;
    const char* caption;
    const char* tip;
};

// The toolbar shows its buttons in this order.
const ToolButton kButtons[] = {
    {"Back", "Back", ""},
    {"Forward", "Forward", ""},
    {"Stop", "Stop", ""},
    {"Refresh", "Refresh", ""},
    {"Home", "Home", ""},
    {"Search", "Search", ""},
    {"OrvikHome", "Orvik Home", ""},
    {"Update", "Updates", "View Updates"},
    {"LiveHelp", "Live Help", "Click here to access the Orvik Live Help feature."},
    {"FAQ", "FAQ", ""},
    {"Download", "Download", "Download Latest Update"},
    {"CV", "CV Web", "Corvane\u00AE Web Site"},
};

// Reads four little-endian bytes at offset at; the caller must have checked that they lie inside
// data.
quint32 le32(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}

} // namespace

BusyAnimation::BusyAnimation(QWidget* parent) : QLabel(parent), m_step(new QTimer(this)) {
    setObjectName(QStringLiteral("brwico"));
    // Each tick shows the next frame, wrapping round: with 4 frames it shows 1, 2, 3, 0, 1.
    // Without frames a tick does nothing.
    connect(m_step, &QTimer::timeout, this, [this] {
        if (m_frames.isEmpty())
            return;
        m_frame = (m_frame + 1) % int(m_frames.size());
        setPixmap(m_frames[m_frame]);
    });
}

// Uses the first strf chunk as the frame format. Past its 8-byte tag and size, the bitmap header
// gives the width at byte 4, the height at 8 and the bits per pixel at 14, so at strf + 12, + 16
// and + 22.
bool BusyAnimation::load(const QString& aviFile) {
    m_frames.clear();
    QFile file(aviFile);
    // The animation is a few frames of 32 x 32; anything big is not ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 8 * 1024 * 1024)
        return false;
    const QByteArray avi = file.readAll();
    // A RIFF file carries its form type at offset 8.
    if (!avi.startsWith("RIFF") || avi.mid(8, 4) != "AVI ")
        return false;
    const qsizetype strf = avi.indexOf("strf");
    // The 8 bytes of tag and size plus 16 header bytes reach past the bits-per-pixel field.
    if (strf < 0 || strf + 8 + 16 > avi.size())
        return false;
    const int width = int(le32(avi, strf + 12));
    const int height = int(le32(avi, strf + 16));
    const int bits = qFromLittleEndian<quint16>(avi.constData() + strf + 22);
    if (bits != 24 || width <= 0 || height <= 0 || width > 512 || height > 512)
        return false;
    // Each row is padded to a multiple of 4 bytes: width 32 gives 96 bytes, width 5 gives 15
    // rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    // Frames are searched for from the movi list on; without one, the loop never runs and there
    // are no frames.
    qsizetype at = avi.indexOf("movi");
    while (at >= 0) {
        at = avi.indexOf("00db", at);
        if (at < 0 || at + 8 > avi.size())
            break;
        const quint32 size = le32(avi, at + 4);
        // Each frame chunk must hold exactly one uncompressed image, e.g. 96 * 32 = 3072 bytes for
        // 32 x 32. The first chunk that doesn't, or that runs past the end of the file, ends the
        // search, keeping the frames read so far.
        if (size != quint32(stride * height) || at + 8 + qsizetype(size) > avi.size())
            break;
        QImage image(width, height, QImage::Format_RGB888);
        const char* pixels = avi.constData() + at + 8;
        for (int y = 0; y < height; ++y) {
            const char* row = pixels + qsizetype(height - 1 - y) * stride; // bottom-up rows
            uchar* line = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // The file stores each pixel as blue, green, red; the image wants red first.
                line[x * 3] = uchar(row[x * 3 + 2]);
                line[x * 3 + 1] = uchar(row[x * 3 + 1]);
                line[x * 3 + 2] = uchar(row[x * 3]);
            }
        }
        m_frames << QPixmap::fromImage(image);
        at += 8 + size;
    }
    m_frame = 0;
    if (!m_frames.isEmpty()) {
        setPixmap(m_frames.first());
        setFixedSize(width, height);
        // One cycle takes about a second: 8 frames give 125 ms per frame. load never starts the
        // timer.
        m_step->setInterval(1000 / int(m_frames.size()));
    }
    return !m_frames.isEmpty();
}

void BusyAnimation::play() {
    // A timer that is already running is left alone, so calling play on every tick doesn't restart
    // its interval.
    if (!m_step->isActive())
        m_step->start();
}

void BusyAnimation::stopPlaying() {
    m_step->stop();
    // Stopping always returns to the first frame.
    m_frame = 0;
    if (!m_frames.isEmpty())
        setPixmap(m_frames.first());
}

bool BusyAnimation::isPlaying() const {
    return m_step->isActive();
}

frmBrowser::~frmBrowser() {
    // The page goes before its profile; as children of the window they would go the other way round.
    delete m_page;
}

frmBrowser::frmBrowser(Services& s, OnlineConfig config, QWidget* owner)
    : QMainWindow(owner, Qt::Window), m_s(s), m_config(std::move(config)), m_tbToolBar(new QToolBar),
      m_lblAddress(new QLabel(QStringLiteral("&Address:"))), m_cboAddress(new QComboBox), m_brwico(new BusyAnimation),
      m_brwWebBrowser(new QWebEngineView), m_timTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("frmBrowser"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 700);
    // A profile of the window's own: a download some other window started (and left behind
    // when it closed) never reaches this one. Nothing of the browsing is kept on disk.
    m_profile = new QWebEngineProfile(this);
    // The page is a child of the window but is deleted in the destructor first.
    m_page = new QWebEnginePage(m_profile, this);
    m_brwWebBrowser->setPage(m_page);

    m_tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_tbToolBar->setMovable(false);
    m_tbToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, m_tbToolBar);
    for (const ToolButton& b : kButtons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* action = m_tbToolBar->addAction(QString::fromLatin1(b.caption));
        action->setObjectName(key);
        action->setData(key);
        if (*b.tip)
            action->setToolTip(QString::fromUtf8(b.tip));
        // A maker's page no configuration names has nowhere to go.
        static const QStringList kConfigured{
            QStringLiteral("Search"), QStringLiteral("OrvikHome"), QStringLiteral("Update"), QStringLiteral("LiveHelp"),
            QStringLiteral("FAQ"),    QStringLiteral("Download"),  QStringLiteral("CV")};
        // A button whose page needs a configured address is disabled when the configuration has
        // none, so toolbarClick never navigates to an empty one.
        if (kConfigured.contains(key) && m_config.webAddress(key).isEmpty())
            action->setEnabled(false);
        // The key is captured by value; each action reports its own key.
        connect(action, &QAction::triggered, this, [this, key] { toolbarClick(key); });
    }

    auto* picAddress = new QWidget;
    picAddress->setObjectName(QStringLiteral("picAddress"));
    m_lblAddress->setObjectName(QStringLiteral("lblAddress"));
    m_lblAddress->setBuddy(m_cboAddress);
    m_cboAddress->setObjectName(QStringLiteral("cboAddress"));
    m_cboAddress->setEditable(true);
    // The list collects what the user typed or visited, in order, duplicates and all.
    m_cboAddress->setInsertPolicy(QComboBox::NoInsert);
    m_cboAddress->setDuplicatesEnabled(true);
    // The filter adds typed text to the list on focus-out (see eventFilter), because the combo box
    // itself inserts nothing.
    m_cboAddress->lineEdit()->installEventFilter(this);
    m_cboAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // If loading fails, the animation has no frames and play and stop show nothing.
    m_brwico->load(Files::findNoCase(s.MediaFolder, QStringLiteral("brwico.avi")));
    auto* strip = new QVBoxLayout(picAddress);
    strip->setContentsMargins(4, 2, 4, 2);
    strip->setSpacing(1);
    strip->addWidget(m_lblAddress);
    auto* row = new QHBoxLayout;
    row->addWidget(m_cboAddress, 1);
    row->addSpacing(6);
    row->addWidget(m_brwico);
    strip->addLayout(row);

    m_brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picAddress);
    layout->addWidget(m_brwWebBrowser, 1);
    setCentralWidget(central);

    m_timTimer->setObjectName(QStringLiteral("timTimer"));
    m_timTimer->setInterval(50);
    connect(m_timTimer, &QTimer::timeout, this, &frmBrowser::timTimer_Timer);
    // Both signals only set m_busy and restart the timer; the next tick updates the caption,
    // address box and animation. loadFinished clears m_busy whether or not the load succeeded.
    connect(m_brwWebBrowser, &QWebEngineView::loadStarted, this, [this] {
        m_busy = true;
        m_timTimer->start();
    });
    connect(m_brwWebBrowser, &QWebEngineView::loadFinished, this, [this] {
        m_busy = false;
        m_timTimer->start();
    });
    connect(m_cboAddress, &QComboBox::activated, this, [this](int index) { navigate(m_cboAddress->itemText(index)); });
    connect(m_cboAddress->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { navigate(m_cboAddress->currentText()); });
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &frmBrowser::downloadRequested);

    // By default the messages service asks for the file name; tests may replace this.
    askSaveFile = [this](const QString& suggested) {
        return m_s.messages.saveFileName(QStringLiteral("Save As"), suggested, QString());
    };

    // The configured start page if there is one, else the home address.
    const QString start = m_config.webStart.isEmpty() ? homeAddress().toString() : m_config.webStart;
    m_cboAddress->addItem(start);
    m_cboAddress->setEditText(start);
    navigate(start);
}

// The configured home page first, then help/index.html under the program folder found regardless
// of case, then a blank page.
QUrl frmBrowser::homeAddress() const {
    if (!m_config.webHome.isEmpty())
        return QUrl::fromUserInput(m_config.webHome);
    const QString help =
        Files::findNoCase(QDir(m_s.ProgramFolder).filePath(QStringLiteral("help")), QStringLiteral("index.html"));
    return help.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl::fromLocalFile(help);
}

// Surrounding spaces are dropped and empty text is ignored. With the program folder as working
// folder, a relative path naming a file there opens as that local file; other text becomes a web
// address.
void frmBrowser::navigate(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty())
        return;
    // m_busy is set before loading, so the first tick shows "Working..." and not the previous
    // page.
    m_busy = true;
    m_timTimer->start();
    m_brwWebBrowser->load(QUrl::fromUserInput(text, m_s.ProgramFolder));
}

QString frmBrowser::locationName() const {
    const QString title = m_brwWebBrowser->title();
    return title.isEmpty() ? m_brwWebBrowser->url().toString() : title;
}

void frmBrowser::timTimer_Timer() {
    if (m_busy) {
        setWindowTitle(QStringLiteral("Working..."));
        m_brwico->play();
        return;
    }
    // Only after a load ends: the timer stops, and pageShown is emitted once per finished load.
    m_timTimer->stop();
    setWindowTitle(locationName());
    m_cboAddress->setEditText(m_brwWebBrowser->url().toString());
    m_brwico->stopPlaying();
    emit pageShown();
}

void frmBrowser::toolbarClick(const QString& key) {
    // The timer starts for every button; Stop stops it again below.
    m_timTimer->start();
    // Busy until the page that is sure to come has loaded: the timer must not show the old one.
    QWebEngineHistory* history = m_brwWebBrowser->history();
    if (key == QLatin1String("Back")) {
        // Without history, back() loads nothing and no loadFinished would clear m_busy, so it is
        // set only when a page is sure to come.
        m_busy = m_busy || history->canGoBack();
        m_brwWebBrowser->back();
    } else if (key == QLatin1String("Forward")) {
        m_busy = m_busy || history->canGoForward();
        m_brwWebBrowser->forward();
    } else if (key == QLatin1String("Stop")) {
        // Stop shows the current page's name at once, without waiting for a tick and without
        // emitting pageShown.
        m_timTimer->stop();
        m_brwWebBrowser->stop();
        m_busy = false;
        m_brwico->stopPlaying();
        setWindowTitle(locationName());
    } else if (key == QLatin1String("Refresh")) {
        m_busy = true;
        m_brwWebBrowser->reload();
    } else if (key == QLatin1String("Home")) {
        m_busy = true;
        m_brwWebBrowser->load(homeAddress());
    } else if (key == QLatin1String("Download")) {
        m_s.messages.show(QStringLiteral("Follow the instruction below to download the current update.\n"
                                         "1. Once you click OK, please select the save option.\n"
                                         "2. Save the file to a location easily found. i.e. The Desktop\n"
                                         "3. Once the file has finished downloading, close down Pellora.\n"
                                         "4. Run the downloaded file, 'Setup.exe'\n"
                                         "\n"
                                         " Installation will then be complete."),
                          ErrorTrap::ProductTitle, MsgIcon::None);
        // The instructions are shown first, then the configured download address is opened.
        navigate(m_config.webDownload);
    } else {
        // The remaining keys open their configured address; a button without one was disabled in
        // the constructor.
        navigate(m_config.webAddress(key));
    }
}

void frmBrowser::downloadRequested(QWebEngineDownloadRequest* download) {
    // A request from any other page returns here, neither accepted nor cancelled.
    if (download->page() != m_brwWebBrowser->page())
        return;
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).filePath(download->downloadFileName());
    // With no askSaveFile set, or when the user cancels, the download is cancelled.
    const QString target = askSaveFile ? askSaveFile(suggested) : QString();
    if (target.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo info(target);
    // The chosen path is split into folder and file name, the form the download request takes.
    download->setDownloadDirectory(info.absolutePath());
    download->setDownloadFileName(info.fileName());
    // When the download finishes, the caption goes back to the page's name.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this] { setWindowTitle(locationName()); });
    download->accept();
}

bool frmBrowser::eventFilter(QObject* watched, QEvent* event) {
    // On focus-out, text left in the box is appended even if the list already holds it. The base
    // filter still runs, so the focus change itself is handled normally.
    if (watched == m_cboAddress->lineEdit() && event->type() == QEvent::FocusOut) {
        const QString text = m_cboAddress->currentText().trimmed();
        if (!text.isEmpty())
            m_cboAddress->addItem(text);
    }
    return QMainWindow::eventFilter(watched, event);
}
