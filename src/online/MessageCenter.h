#pragma once

#include "online/OnlineConfig.h"

#include <QDialog>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <chrono>
#include <functional>

class BackgroundTask;
class DocumentEngine;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QTimer;
struct Services;

namespace Online {

struct MessageCheckResult {
    enum class Outcome {
        Off,           // DownloadMsg is not 1: nothing was contacted
        NotConfigured, // no update server: nothing was contacted
        NoConnection,
        Failed, // no stamp to read, or the message did not arrive whole
        NoNewMessages,
        NewMessage, // the message arrived whole and its stamp is stored
    };
    Outcome outcome = Outcome::Failed;
    int stamp = 0;
};

// Fetches MsgDate.txt and, when its stamp is newer than seenStamp (Prefs/MessageDate),
// MCMessage.rtf into downloadFolder, within budget and the size limits of OnlineConfig.h.
// NewMessage only once the message arrived whole: then the caller stores the stamp. Touches
// no settings, so that it may run on any thread.
MessageCheckResult CheckMessages(int seenStamp, const OnlineConfig& config, const QString& downloadFolder,
                                 const Budget& budget = {});

} // namespace Online

Q_DECLARE_METATYPE(Online::MessageCheckResult)

// The message itself: MCMessage.rtf turned into a PDF by the documents engine, shown read-only,
// with print and close picture buttons.
class frmMessageCenter : public QDialog {
    Q_OBJECT
public:
    // pdf: the converted message; error: what to say instead when there is none.
    frmMessageCenter(const QString& mediaFolder, const QString& pdf, const QString& error, QWidget* owner = nullptr);

    QPdfDocument* document() const { return m_document; }
    QPushButton* printButton() const { return m_cmdPrint; }
    QPushButton* closeButton() const { return m_cmdClose; }

signals:
    void printRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
    QPdfDocument* m_document;
    QPdfView* m_RTBMessage;
    QPushButton* m_cmdPrint;
    QPushButton* m_cmdClose;
};

// The message center button of the main window: downloads news at start-up, blinks while a
// new message waits, and opens the message center.
class MessageCenter : public QObject {
    Q_OBJECT
public:
    MessageCenter(Services& s, DocumentEngine& documents, QPushButton* button, QWidget* owner);

    // Called once at start-up; does nothing unless prefDownloadMessages is 1. The server is
    // asked in the background; checkFinished tells the end.
    void CheckMessages(int prefDownloadMessages);
    // One blink step: shows the picture the blink state names and flips the state.
    void BlinkMessageButton();
    // Opens the message center modally over the owner.
    void ShowMessageCenter();
    // The button: stops the blinking, shows the message, leaves the normal picture.
    void cmdCallMessageCntr_Click();
    // Prints a file of the download folder through the documents engine's printer.
    void DoPrintMessage(const QString& name);

    QTimer* blinkTimer() const { return m_tmrBlinkButton; }
    // Whether the button shows the lit picture now.
    bool isLit() const { return m_showingLit; }

    // Seams: the configuration, where downloads go, and how a message becomes a PDF.
    std::function<OnlineConfig()> loadConfig;
    QString downloadFolder;
    std::function<void(const QString& source, const QString& pdf)> toPdf;
    std::chrono::milliseconds timeLimit = Online::CheckTimeLimit;

signals:
    void checkFinished(Online::MessageCheckResult result);
    void messageCenterShown(frmMessageCenter* window);

private:
    // A file of the download folder as a PDF beside it; empty with error set when it cannot be made.
    QString messagePdf(const QString& name, QString& error);
    void showPicture(bool lit);
    void finishCheck(const Online::MessageCheckResult& result);

    Services& m_s;
    DocumentEngine& m_documents;
    QPointer<QPushButton> m_button;
    QPointer<QWidget> m_owner;
    QTimer* m_tmrBlinkButton;
    BackgroundTask* m_task;
    bool m_nextLit = true;
    bool m_showingLit = false;
};
