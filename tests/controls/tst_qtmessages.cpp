/*
 * Checks the message boxes and file dialogs that QtMessages opens, using the real Qt widgets. Each
 * test first hands whenModal a handler that reads what the dialog starts with and closes it. It
 * then calls the QtMessages method that opens the dialog and compares what the handler captured,
 * and the method's result, with what is expected.
 */
#include "controls/QtMessages.h"
#include "support/TestEnv.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

// The real message boxes and file dialogs: whom they belong to and what they start with.
class TestQtMessages : public QObject {
    Q_OBJECT
private slots:
    void messageBelongsToTheScreenThatShowsIt();
    void deleteQuestionDefaultsToNo_data();
    void deleteQuestionDefaultsToNo();
    void openDialogStartsInAFolderWithNoName();
};

// A dialog over the main window holds the focus, so the main window and the active dialog are two
// different candidates for owning the message.
void TestQtMessages::messageBelongsToTheScreenThatShowsIt() {
    QWidget mainWindow;
    mainWindow.show();
    QtMessages messages;
    messages.setParentWindow(&mainWindow);
    QDialog screen(&mainWindow);
    auto* layout = new QVBoxLayout(&screen);
    layout->addWidget(new QLineEdit);
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));

    QWidget* owner = nullptr;
    // The handler stores the box's parent and accepts the box, so the call below can finish and
    // the stored parent can be checked.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        owner = box->parentWidget();
        box->accept();
    });
    messages.show(QStringLiteral("You must enter a patient name."), QStringLiteral("Pellora"), MsgIcon::Information);
    // Not the main window: closing the message hands the activation back to its owner, and
    // the focus the screen then puts into the box concerned is the focus the user sees.
    QCOMPARE(owner, &screen);
}

// Each row says which question method is asked and what pressing Return must answer.
void TestQtMessages::deleteQuestionDefaultsToNo_data() {
    QTest::addColumn<bool>("defaultNo");
    QTest::addColumn<bool>("returnAnswers");
    QTest::newRow("an ordinary question: Return is Yes") << false << true;
    QTest::newRow("a deletion: Return is No") << true << false;
}

void TestQtMessages::deleteQuestionDefaultsToNo() {
    QFETCH(bool, defaultNo);
    QFETCH(bool, returnAnswers);
    QtMessages messages;
    // Return presses the button the box made default: Yes gives true and No gives false, so the
    // answer shows which default was chosen.
    whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    const QString text = QStringLiteral("This will Delete Ann's records, are you sure you want to do this?");
    const bool answer = defaultNo ? messages.askYesNoDefaultNo(text, QStringLiteral("Pellora"), MsgIcon::Question)
                                  : messages.askYesNo(text, QStringLiteral("Pellora"), MsgIcon::Question);
    QCOMPARE(answer, returnAnswers);
}

void TestQtMessages::openDialogStartsInAFolderWithNoName() {
    QTemporaryDir home;
    QtMessages messages;
    QString folder;
    // Starts as a marker rather than empty, so a dialog without a fileNameEdit box fails the last
    // comparison instead of passing it.
    QString name = QStringLiteral("not looked at");
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        folder = dialog->directory().absolutePath();
        if (auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name = box->text();
        dialog->reject();
    });
    // A documents folder the desktop never made.
    const QString missing = QDir(home.path()).filePath(QStringLiteral("Documents"));
    // Rejecting the dialog gives an empty result. The folder asked for does not exist, so the
    // dialog is expected to open in its parent, the temporary home.
    QVERIFY(messages.openFileName(QStringLiteral("Restore Program Data"), missing, QStringLiteral("*.dbk")).isEmpty());
    QCOMPARE(folder, QDir(home.path()).absolutePath());
    QCOMPARE(name, QString());
}

QTEST_MAIN(TestQtMessages)
#include "tst_qtmessages.moc"
