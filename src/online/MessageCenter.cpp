/*
 * Checks the configured FTP server for a new message on a background thread, blinks the message
 * button when one has arrived, and shows or prints it. Online::CheckMessages compares the server's
 * MsgDate.txt stamp with the last one seen and fetches MCMessage.rtf when it is newer;
 * MessageCenter runs it through a BackgroundTask and, back on the owner's thread, stores the stamp
 * and starts the blink timer. Opening the message converts a cleaned copy of the RTF to PDF once,
 * which frmMessageCenter displays and DoPrintMessage prints or saves.
 */
#include "online/MessageCenter.h"

#include "controls/PdfView.h"
#include "controls/ScreenKit.h"
#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "ferrolink/clsFTP.h"
#include "online/BackgroundTask.h"
#include "online/MessageRtf.h"
#include "reports/DocumentEngine.h"
#include "reports/LibreOfficeEngine.h"
#include "reports/OfficeConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace Online {

// Runs on the background thread and touches no settings: it takes the seen stamp as a number and
// hands the new one back in the result. Early returns below leave the outcome at whatever
// MessageCheckResult starts with.
MessageCheckResult CheckMessages(int seenStamp, const OnlineConfig& config, const QString& downloadFolder,
                                 const Budget& budget) {
    using Outcome = MessageCheckResult::Outcome;
    MessageCheckResult result;
    if (!config.configured()) {
        result.outcome = Outcome::NotConfigured;
        return result;
    }
    clsFTP ftp;
    setUp(ftp, config, budget);
    if (!ftp.Connect()) {
        result.outcome = Outcome::NoConnection;
        return result;
    }
    try {
        // When the download folder cannot be made, the connection is closed before anything is
        // fetched.
        if (!QDir().mkpath(downloadFolder)) {
            ftp.Disconnect();
            return result;
        }
        const QDir folder(downloadFolder);
        // clsFTP never uses InitDir itself, so the session is moved into it explicitly here.
        ftp.SetCurrDirectory(ftp.InitDir());
        const QString stampFile = folder.filePath(QStringLiteral("MsgDate.txt"));
        // Each download gets its own size cap: the small stamp file the line-file cap, the message
        // the larger message cap.
        ftp.setMaxDownloadBytes(MaxLineFileBytes);
        // The result is not checked: a failed download leaves any earlier MsgDate.txt in place,
        // and only a stamp that reads as a number goes on.
        ftp.GetFileProgress(stampFile, QStringLiteral("MsgDate.txt"));
        bool ok = false;
        // Only the file's first item counts, read as a whole number; a file whose first item is 42
        // sets stamp to 42.
        result.stamp = firstItem(stampFile).toInt(&ok);
        if (!ok) {
            ftp.Disconnect();
            return result;
        }
        // Seen 41 and stamp 42 fetch the message; seen 42 and stamp 42 give NoNewMessages.
        if (seenStamp < result.stamp) {
            // The stamp counts as seen only once the message is here whole: a broken download
            // is fetched again at the next start.
            ftp.setMaxDownloadBytes(MaxMessageBytes);
            const bool arrived =
                ftp.GetFileProgress(folder.filePath(QStringLiteral("MCMessage.rtf")), QStringLiteral("MCMessage.rtf"));
            ftp.Disconnect();
            // Returns with the stamp set but no NewMessage outcome, so finishCheck does not store
            // it.
            if (!arrived)
                return result;
            result.outcome = Outcome::NewMessage;
        } else {
            ftp.Disconnect();
            result.outcome = Outcome::NoNewMessages;
        }
    } catch (const FerrolinkError&) {
        ftp.Disconnect();
        result.outcome = Outcome::Failed;
    }
    return result;
}

} // namespace Online

namespace {

QPixmap mediaPixmap(const QString& mediaFolder, const QString& name) {
    // Found regardless of letter case; a missing file gives a null pixmap, which callers treat as
    // no picture.
    const QString file = Files::findNoCase(mediaFolder, name);
    return file.isEmpty() ? QPixmap() : QPixmap(file);
}

QPushButton* pictureButton(const QString& name, const QPixmap& picture, const QString& fallback, const QString& tip) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    // Without a picture the button shows its fallback text; with one, that text becomes the
    // accessible name, so screen readers still have a label.
    if (picture.isNull()) {
        b->setText(fallback);
    } else {
        b->setIcon(picture);
        b->setIconSize(picture.size());
        b->setFlat(true);
        b->setAccessibleName(fallback);
    }
    return b;
}

} // namespace

frmMessageCenter::frmMessageCenter(const QString& mediaFolder, const QString& pdf, const QString& error, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      m_background(mediaPixmap(mediaFolder, QStringLiteral("MCBackground.jpg"))), m_document(new QPdfDocument(this)),
      m_RTBMessage(new QPdfView),
      m_cmdPrint(pictureButton(QStringLiteral("cmdPrint"), mediaPixmap(mediaFolder, QStringLiteral("MCPrint.jpg")),
                               QStringLiteral("&Print"), QStringLiteral("Print the message"))),
      m_cmdClose(pictureButton(QStringLiteral("cmdClose"), mediaPixmap(mediaFolder, QStringLiteral("MCClose.jpg")),
                               QStringLiteral("&Close"), QStringLiteral("Close"))) {
    setObjectName(QStringLiteral("frmMessageCenter"));
    setWindowTitle(QStringLiteral("Pellora Message Center"));
    m_RTBMessage->setObjectName(QStringLiteral("RTBMessage"));
    m_RTBMessage->setDocument(m_document);
    m_RTBMessage->setPageMode(QPdfView::PageMode::MultiPage);
    m_RTBMessage->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    if (!pdf.isEmpty())
        m_document->load(pdf);

    auto* layout = new QVBoxLayout(this);
    // The background's own band at the top carries the title.
    layout->setContentsMargins(24, 64, 24, 18);
    // With an error the note takes the view's place and printing is disabled.
    if (!error.isEmpty()) {
        auto* note = new QLabel(error);
        note->setObjectName(QStringLiteral("lblNoMessage"));
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        layout->addWidget(note, 1);
        m_RTBMessage->hide();
        m_cmdPrint->setEnabled(false);
    }
    layout->addWidget(m_RTBMessage, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_cmdPrint);
    row->addWidget(m_cmdClose);
    layout->addLayout(row);
    // The window takes the background's size; without the picture, 520 by 400.
    setFixedSize(m_background.isNull() ? QSize(520, 400) : m_background.size());
    if (owner) {
        const QRect area = owner->window()->geometry();
        move(area.center() - rect().center());
    }

    connect(m_cmdPrint, &QPushButton::clicked, this, &frmMessageCenter::printRequested);
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

void frmMessageCenter::paintEvent(QPaintEvent* event) {
    if (!m_background.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_background);
    }
    QDialog::paintEvent(event);
}

MessageCenter::MessageCenter(Services& s, DocumentEngine& documents, QPushButton* button, QWidget* owner)
    : QObject(owner), downloadFolder(Online::downloadFolder()), m_s(s), m_documents(documents), m_button(button),
      m_owner(owner), m_tmrBlinkButton(new QTimer(this)), m_task(new BackgroundTask(this)) {
    m_tmrBlinkButton->setObjectName(QStringLiteral("tmrBlinkButton"));
    // Default for loadConfig: the online configuration read from the program and update folders.
    loadConfig = [this] { return OnlineConfig::load(m_s.ProgramFolder, m_s.UpdateDirectory); };
    toPdf = [this](const QString& source, const QString& pdf) {
        // The program's own office, kept warm, when the documents engine has one.
        if (auto* office = dynamic_cast<LibreOfficeEngine*>(&m_documents)) {
            office->converter().toPdf(source, pdf);
            return;
        }
        // Otherwise a converter of its own is made for this one document.
        OfficeConverter converter(OfficeConverter::Options{{}, {}, {}, 90000, 60000, false});
        converter.toPdf(source, pdf);
    };
    connect(m_tmrBlinkButton, &QTimer::timeout, this, &MessageCenter::BlinkMessageButton);
    if (m_button) {
        connect(m_button, &QPushButton::clicked, this, &MessageCenter::cmdCallMessageCntr_Click);
        m_button->setToolTip(QStringLiteral("Pellora Message Center"));
        // The button starts unlit, before any check has run.
        showPicture(false);
    }
}

void MessageCenter::CheckMessages(int prefDownloadMessages) {
    using Outcome = Online::MessageCheckResult::Outcome;
    // Any value other than 1 turns checking off; finishCheck still runs, so checkFinished is
    // emitted.
    if (prefDownloadMessages != 1) {
        Online::MessageCheckResult off;
        off.outcome = Outcome::Off;
        finishCheck(off);
        return;
    }
    // The first blink after a new message shows the lit picture.
    m_nextLit = true;
    const OnlineConfig config = loadConfig();
    if (!config.configured()) {
        Online::MessageCheckResult none;
        none.outcome = Outcome::NotConfigured;
        finishCheck(none);
        return;
    }
    // Read here, on the settings' thread, and handed to the work by value.
    const int seen = m_s.settings.number(QStringLiteral("Prefs"), QStringLiteral("MessageDate"));
    // Shared by the work and done, so the result outlives this call and is read back on this
    // thread.
    auto result = std::make_shared<Online::MessageCheckResult>();
    // While an earlier check is running, start refuses this one and neither the work nor
    // finishCheck runs for it.
    m_task->start(
        timeLimit,
        [result, seen, config, folder = downloadFolder](const Online::Budget& budget) {
            *result = Online::CheckMessages(seen, config, folder, budget);
        },
        [this, result] { finishCheck(*result); });
}

void MessageCenter::finishCheck(const Online::MessageCheckResult& result) {
    using Outcome = Online::MessageCheckResult::Outcome;
    // Only NewMessage stores the stamp; any other outcome leaves the stored one, so a failed check
    // is retried next time.
    if (result.outcome == Outcome::NewMessage) {
        // Stored here, on the settings' own thread.
        m_s.settings.setNumber(QStringLiteral("Prefs"), QStringLiteral("MessageDate"), result.stamp);
        m_s.settings.sync();
        m_tmrBlinkButton->start(1500);
        if (m_button)
            m_button->setToolTip(QStringLiteral("Pellora Message Center - New Messages Waiting"));
    } else if (result.outcome == Outcome::NoNewMessages) {
        m_tmrBlinkButton->stop();
        if (m_button)
            m_button->setToolTip(QStringLiteral("Pellora Message Center - No New Messages"));
    } else if (result.outcome != Outcome::Off) {
        m_tmrBlinkButton->stop();
    }
    emit checkFinished(result);
}

void MessageCenter::showPicture(bool lit) {
    m_showingLit = lit;
    if (!m_button)
        return;
    const QPixmap picture =
        mediaPixmap(m_s.MediaFolder, lit ? QStringLiteral("MCRButtonRed.jpg") : QStringLiteral("MCRButton.jpg"));
    if (picture.isNull()) {
        m_button->setText(QStringLiteral("Messages"));
    } else {
        m_button->setIcon(picture);
        m_button->setIconSize(picture.size());
    }
    // The style sheet marks the lit state as well, for a button without pictures.
    m_button->setProperty("lit", lit);
    // Unpolish and polish make the style sheet pick up the changed lit property; without them the
    // old look stays.
    m_button->style()->unpolish(m_button);
    m_button->style()->polish(m_button);
    m_button->update();
}

void MessageCenter::BlinkMessageButton() {
    showPicture(m_nextLit);
    m_nextLit = !m_nextLit;
}

void MessageCenter::cmdCallMessageCntr_Click() {
    ErrorTrap::guard(m_s, QStringLiteral("frmmain"), QStringLiteral("cmdCallMessageCntr_Click"), [&] {
        // ShowMessageCenter blocks until the window closes; then the button is shown unlit and the
        // next blink would light it.
        m_tmrBlinkButton->stop();
        ShowMessageCenter();
        m_nextLit = false;
        BlinkMessageButton();
    });
}

QString MessageCenter::messagePdf(const QString& name, QString& error) {
    // Only a plain file name is looked up, case-insensitively, in the download folder; anything
    // else counts as no message.
    const QString source = Files::isPlainName(name) ? Files::findNoCase(downloadFolder, name) : QString();
    if (source.isEmpty()) {
        error = QStringLiteral("There are no messages.");
        return {};
    }
    // MCMessage.rtf converts to MCMessage.pdf in the same folder.
    const QString pdf = QDir(downloadFolder).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".pdf"));
    const QFileInfo converted(pdf);
    // Converted once per message: the office takes seconds.
    if (converted.isFile() && converted.size() > 0 && converted.lastModified() >= QFileInfo(source).lastModified())
        return pdf;
    // The office sees only a cleaned copy, beside the message under the same name.
    QFile original(source);
    // Stays empty when the file cannot be opened, exceeds MaxMessageBytes, or MessageRtf returns
    // no cleaned text.
    std::optional<QByteArray> clean;
    if (original.open(QIODevice::ReadOnly) && original.size() <= Online::MaxMessageBytes)
        clean = MessageRtf::withoutRemoteContent(original.readAll());
    if (!clean) {
        error = QStringLiteral("The message cannot be shown: it is no rich-text document.");
        return {};
    }
    // The folder and the copy in it are removed when cleaned goes out of scope, after the
    // conversion.
    QTemporaryDir cleaned(QDir(downloadFolder).filePath(QStringLiteral("clean-XXXXXX")));
    const QString copy = cleaned.filePath(QFileInfo(source).fileName());
    if (!cleaned.isValid() || !Files::writeAtomically(copy, *clean)) {
        error = QStringLiteral("The message cannot be shown: it cannot be prepared.");
        return {};
    }
    // Only AppError becomes an error text; the PDF path is returned only when toPdf returns
    // normally.
    try {
        toPdf(copy, pdf);
    } catch (const AppError& e) {
        error = QStringLiteral("The message cannot be shown: %1").arg(e.description());
        return {};
    }
    return pdf;
}

void MessageCenter::ShowMessageCenter() {
    QString error;
    const QString pdf = messagePdf(QStringLiteral("MCMessage.rtf"), error);
    // Modal through exec; while it is open, its print button prints the same message.
    frmMessageCenter window(m_s.MediaFolder, pdf, error, m_owner);
    connect(&window, &frmMessageCenter::printRequested, this,
            [this] { DoPrintMessage(QStringLiteral("MCMessage.rtf")); });
    // Listeners receive the window before it runs, while it still exists.
    emit messageCenterShown(&window);
    window.exec();
}

void MessageCenter::DoPrintMessage(const QString& name) {
    ErrorTrap::guard(m_s, QString(), QStringLiteral("Public Sub DoPrintMessage"), [&] {
        QString error;
        const QString pdf = messagePdf(name, error);
        if (pdf.isEmpty())
            throw AppError(ErrorNumber::DocumentFailed, error);
        QPrinter& printer = m_documents.printer();
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
            // The printer was last set to a PDF file: the message gets a file of its own beside it,
            // never over one written before, and the user hears which.
            QString file = printer.outputFileName();
            if (QFileInfo::exists(file))
                file = PdfPages::freeName(file);
            if (!QFile::copy(pdf, file))
                throw AppError(
                    ErrorNumber::FileAccess,
                    QStringLiteral("The message cannot be written to %1.").arg(QDir::toNativeSeparators(file)));
            m_s.messages.show(
                QStringLiteral("The message was saved as the PDF file %1.").arg(QDir::toNativeSeparators(file)),
                ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        // Any problem text from printTo becomes an AppError for the error trap.
        if (const std::optional<QString> problem = PdfPages::printTo(printer, {pdf}))
            throw AppError(ErrorNumber::DocumentFailed, *problem);
    });
}
