/*
 * Tests program passwords and the System Preferences screen: hashing and checking, the login
 * window, how the screen shows and saves the session's settings, refusals that must leave
 * everything unsaved, the product line stored in ProgInfo, the data path picker, and the main
 * window's navigation keys. PrefsScreen builds frmPrefs over the TestEnv session and database with
 * the cheapest hash cost and shows it active so focus and enabling behave as for a user. Messages,
 * folder picks and exit codes go through the TestEnv; settings are written under the "Prefs" group
 * to a Pellora.conf in the test folder.
 */
#include "app/Startup.h"
#include "app/frmmain.h"
#include "prefs/Password.h"
#include "prefs/Preferences.h"
#include "prefs/frmPassword.h"
#include "prefs/frmPrefs.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kPrefs = QStringLiteral("Prefs");
// The minimum hash cost keeps each hash in these tests quick.
const Password::Cost kCheap = Password::Cost::minimum();

// The preferences screen over a test session, shown so focus and enabling behave as for a user.
struct PrefsScreen {
    explicit PrefsScreen(TestEnv& env) : window(*env.session, env.db, *env.session) {
        // The cost is set before the window shows, so every password it saves is hashed at that
        // cost.
        window.setPasswordCost(kCheap);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    template <typename W> W* get(const char* name) { return window.findChild<W*>(QLatin1String(name)); }
    QCheckBox* check(const char* name) { return get<QCheckBox>(name); }
    QLineEdit* password() { return get<QLineEdit>("txtpassword"); }
    QLineEdit* confirmation() { return get<QLineEdit>("txtconfpassword"); }
    QComboBox* overdue() { return get<QComboBox>("cboOverDueDays"); }
    QComboBox* product() { return get<QComboBox>("cboSupType"); }
    void type(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
    }
    // The overdue days box is an editable combo, so the text is typed into its line edit.
    void setOverdue(const QString& text) {
        overdue()->lineEdit()->clear();
        QTest::keyClicks(overdue()->lineEdit(), text);
    }
    frmPrefs window;
};

// Stores a hash in both the settings and the session, as a program started with a saved password
// would have it.
void storePassword(TestEnv& env, const QString& clear) {
    const QString stored = Password::hash(clear, kCheap);
    env.settings->setText(kPrefs, QStringLiteral("Password"), stored);
    env.session->ProgramPassword = stored;
}

// Flushes the settings and reads Pellora.conf raw; a file that cannot be opened gives an empty
// array, which the refusal test uses to show nothing was written.
QByteArray settingsFileBytes(TestEnv& env) {
    env.settings->sync();
    QFile f(QDir(env.folder()).filePath(QStringLiteral("Pellora.conf")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPrefs : public QObject {
    Q_OBJECT
private slots:
    void passwordCheck_data();
    void passwordCheck();
    void savedPasswordIsHashedAndLoginChecksIt();
    void passwordWindowEndsTheProgramUnlessAccepted_data();
    void passwordWindowEndsTheProgramUnlessAccepted();
    void screenShowsTheSession();
    void saveStoresEverySettingFlagAndProductLine();
    void saveRefusesAndKeepsEverything_data();
    void saveRefusesAndKeepsEverything();
    void storedPasswordKeptClearedOrReplaced_data();
    void storedPasswordKeptClearedOrReplaced();
    void productText_data();
    void productText();
    void settingsAreSavedBeforeTheProductLine_data();
    void settingsAreSavedBeforeTheProductLine();
    void setDataPath_data();
    void setDataPath();
    void navigationBarOpensTheScreens_data();
    void navigationBarOpensTheScreens();
};

void TestPrefs::passwordCheck_data() {
    // An empty saved text stands for no password stored; the row then checks what verify accepts
    // against an empty hash.
    QTest::addColumn<QString>("saved"); // clear text; empty: nothing stored
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same") << "Secret"
                          << "Secret" << true;
    // Checks are exact: letter case and a trailing space both make the password wrong.
    QTest::newRow("letter case differs") << "Secret"
                                         << "secret" << false;
    QTest::newRow("trailing space") << "Secret"
                                    << "Secret " << false;
    QTest::newRow("empty entry") << "Secret"
                                 << "" << false;
    QTest::newRow("non-Latin letters") << QString::fromUtf8("Gr\u00fcn-\u00e9t\u00e9")
                                       << QString::fromUtf8("Gr\u00fcn-\u00e9t\u00e9") << true;
    QTest::newRow("nothing stored, empty entry") << ""
                                                 << "" << true;
    QTest::newRow("nothing stored, any entry") << ""
                                               << "x" << false;
}

void TestPrefs::passwordCheck() {
    QFETCH(QString, saved);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    const QString stored = Password::hash(saved, kCheap);
    // Hashing an empty password gives an empty text, and only a non-empty password gives a hash.
    QCOMPARE(stored.isEmpty(), saved.isEmpty());
    QCOMPARE(Password::verify(stored, typed), accepted);
}

void TestPrefs::savedPasswordIsHashedAndLoginChecksIt() {
    TestEnv env;
    {
        PrefsScreen screen(env);
        // Ticking protection enables the password box, moves focus to it and masks what is typed.
        screen.check("chkPrefPassword")->click();
        QVERIFY(screen.password()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), screen.password());
        QCOMPARE(screen.password()->echoMode(), QLineEdit::Password);
        screen.type(screen.password(), QStringLiteral("Secret"));
        screen.type(screen.confirmation(), QStringLiteral("Secret"));
        // Calls the OK handler directly rather than clicking the button.
        screen.window.cmdOK_Click();
        QCOMPARE(screen.window.result(), int(QDialog::Accepted));
    }
    const QByteArray file = settingsFileBytes(env);
    // Lower-casing the file makes the check catch the clear password in any letter case.
    QVERIFY(!file.toLower().contains("secret"));
    QVERIFY(file.contains("$argon2id$"));
    QCOMPARE(env.settings->number(kPrefs, QStringLiteral("PassProtect")), 1);
    // Two saves of one password give different texts: the salt is new each time.
    QVERIFY(env.session->ProgramPassword != Password::hash(QStringLiteral("Secret"), kCheap));

    // As at the next start, read back from the file: the stored text is all the window has.
    const Settings reread(QDir(env.folder()).filePath(QStringLiteral("Pellora.conf")));
    env.session->ProgramPassword = reread.text(kPrefs, QStringLiteral("Password"));
    QVERIFY(env.session->ProgramPassword.startsWith(QLatin1String("$argon2id$")));
    QString selectedAfterRefusal;
    bool stillOpen = false;
    // The handler runs on the next modal frmPassword: it first types the wrong letter case, checks
    // the window after the refusal, then types the right password and presses OK.
    whenModal<frmPassword>([&](frmPassword* w) {
        auto* box = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        QTest::keyClicks(box, QStringLiteral("secret"));
        QTest::keyClick(box, Qt::Key_Return);
        // After a refusal the typed text stays selected, so the next keys replace it instead of
        // adding to it.
        selectedAfterRefusal = box->selectedText();
        stillOpen = w->isVisible();
        QTest::keyClicks(box, QStringLiteral("Secret")); // typing replaces the selection
        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    frmPassword::Login(*env.session, env.session->ProgramPassword);
    // An accepted password ends nothing: no exit code is recorded.
    QVERIFY(env.exitCodes.isEmpty());
    QVERIFY(stillOpen);
    QCOMPARE(selectedAfterRefusal, QStringLiteral("secret"));
    // Exactly one refusal message, titled "Login", came from the one wrong attempt.
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("Invalid Password, try again!")});
    QCOMPARE(env.messages.entries[0].title, QStringLiteral("Login"));
}

void TestPrefs::passwordWindowEndsTheProgramUnlessAccepted_data() {
    QTest::addColumn<QString>("how");
    // Three ways of leaving the window without accepting it; each must end the program.
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window closed") << "close";
}

void TestPrefs::passwordWindowEndsTheProgramUnlessAccepted() {
    QFETCH(QString, how);
    TestEnv env;
    storePassword(env, QStringLiteral("Secret"));
    whenModal<frmPassword>([&](frmPassword* w) {
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("txtPassword")), QStringLiteral("Secret"));
        if (how == QLatin1String("cancel"))
            w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->close();
    });
    // Login throws ProgramEnded after the program exit is recorded with code 0, and no message is
    // shown.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, frmPassword::Login(*env.session, env.session->ProgramPassword));
    QCOMPARE(env.exitCodes, QList<int>{0});
    QVERIFY(env.messages.entries.isEmpty());
}

void TestPrefs::screenShowsTheSession() {
    TestEnv env;
    Session& s = *env.session;
    s.PrefGreetSounds = 0;
    s.PrefIntroMusic = 1;
    s.PrefAutoUpdate = 0;
    s.PrefDownloadMessages = 1;
    s.PrefVoiceEntry = 1;
    s.PrefPassProtect = 1;
    s.PrefOverdueCheck = 0;
    s.PrefOverdueDays = 90;
    // A product selection of 2 shows as "Phytora" in the product combo.
    s.ProductSelection = 2;
    storePassword(env, QStringLiteral("Secret"));
    PrefsScreen screen(env);
    QCOMPARE(screen.window.windowTitle(), QStringLiteral("System Preferences"));
    QVERIFY(!screen.check("chkPrefGreetSounds")->isChecked());
    QVERIFY(screen.check("chkPrefIntro")->isChecked());
    QVERIFY(!screen.check("chkPrefUpdate")->isChecked());
    QVERIFY(screen.check("chkMsgCheck")->isChecked());
    QVERIFY(screen.check("chkVoxima")->isChecked());
    QVERIFY(screen.check("chkPrefPassword")->isChecked());
    QVERIFY(!screen.check("chkPrefOSC")->isChecked());
    // Nothing of the stored password reaches the screen.
    QCOMPARE(screen.password()->text(), QString());
    QCOMPARE(screen.confirmation()->text(), QString());
    // With protection on, both boxes are enabled though empty.
    QVERIFY(screen.password()->isEnabled() && screen.confirmation()->isEnabled());
    QCOMPARE(screen.overdue()->currentText(), QStringLiteral("90"));
    // With the overdue check off, the days box is disabled.
    QVERIFY(!screen.overdue()->isEnabled());
    QCOMPARE(screen.product()->currentText(), QStringLiteral("Phytora"));

    screen.check("chkPrefOSC")->click();
    QVERIFY(screen.overdue()->isEnabled());
    screen.type(screen.password(), QStringLiteral("abc"));
    // Unticking protection clears the typed password and disables both boxes.
    screen.check("chkPrefPassword")->click();
    QVERIFY(!screen.password()->isEnabled() && !screen.confirmation()->isEnabled());
    QCOMPARE(screen.password()->text(), QString());
}

void TestPrefs::saveStoresEverySettingFlagAndProductLine() {
    TestEnv env;
    // LoadPreferences first fills the session with the stored or default values the screen starts
    // from.
    Startup::LoadPreferences(*env.session);
    PrefsScreen screen(env);
    // chkPrefOSC is clicked twice, so it ends as it started and is saved as 1; every other box is
    // clicked once.
    for (const char* name : {"chkPrefGreetSounds", "chkPrefIntro", "chkPrefUpdate", "chkMsgCheck", "chkVoxima",
                             "chkPrefOSC", "chkPrefOSC"})
        screen.check(name)->click();
    // Spaces around the number are accepted: 45 is saved.
    screen.setOverdue(QStringLiteral(" 45 "));
    auto* months = screen.get<QSpinBox>("spnSafetyMonths");
    QCOMPARE(months->value(), 6); // the default
    months->setValue(3);
    // Choosing "Corvane" stores 1 as the product line, in ProgInfo and in the session.
    screen.product()->setCurrentIndex(screen.product()->findText(QStringLiteral("Corvane")));
    QTest::mouseClick(screen.get<QPushButton>("cmdOK"), Qt::LeftButton);
    QCOMPARE(screen.window.result(), int(QDialog::Accepted));
    QVERIFY(env.messages.entries.isEmpty());

    const Session& s = *env.session;
    // Each row pairs a settings key with the number expected there and the session field read
    // after the save; the loop checks that the key exists, the number and that the session
    // matches.
    const struct {
        const char* key;
        int saved;
        int flag;
    } expected[] = {{"Music", 0, s.PrefIntroMusic},
                    {"Greet", 0, s.PrefGreetSounds},
                    {"PassProtect", 0, s.PrefPassProtect},
                    {"OSC", 1, s.PrefOverdueCheck},
                    {"ODD", 45, s.PrefOverdueDays},
                    {"DoUpdates", 0, s.PrefAutoUpdate},
                    {"DownloadMsg", 0, s.PrefDownloadMessages},
                    {"Voxima", 1, s.PrefVoiceEntry},
                    {"SafetyMonths", 3, s.PrefSafetyMonths}};
    for (const auto& e : expected) {
        QVERIFY2(env.settings->contains(kPrefs, QLatin1String(e.key)), e.key);
        QCOMPARE(env.settings->number(kPrefs, QLatin1String(e.key)), e.saved);
        QCOMPARE(e.flag, e.saved);
    }
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT ProdSelect FROM ProgInfo")).toInt(), 1);
    QCOMPARE(s.ProductSelection, 1);

    // What was saved is what the next start loads.
    Session next(env.db, *env.settings, env.messages, env.clock);
    Startup::LoadPreferences(next);
    QCOMPARE(next.PrefOverdueDays, 45);
    QCOMPARE(next.PrefVoiceEntry, 1);
    QCOMPARE(next.PrefSafetyMonths, 3);
    QCOMPARE(next.ProductSelection, 1);
}

void TestPrefs::saveRefusesAndKeepsEverything_data() {
    // Each row gives whether protection is on, the two typed passwords, the days text, the one
    // expected message, the box that takes focus, and whether the password boxes are emptied.
    QTest::addColumn<bool>("protect");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("overdue");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("boxesEmptied");
    const QString days = QStringLiteral("Days overdue must be a whole number from 1 to 32767.");
    QTest::newRow("password empty") << true << ""
                                    << "abc"
                                    << "30"
                                    << "Password must be entered."
                                    << "txtpassword" << false;
    QTest::newRow("confirmation empty") << true << "abc"
                                        << ""
                                        << "30"
                                        << "Confirmation password must be entered."
                                        << "txtconfpassword" << false;
    QTest::newRow("both empty, nothing stored") << true << ""
                                                << ""
                                                << "30"
                                                << "Password must be entered."
                                                << "txtpassword" << false;
    // Only differing passwords empty both boxes; the other refusals leave what was typed.
    QTest::newRow("passwords differ") << true << "Secret"
                                      << "secret"
                                      << "30"
                                      << "Passwords do not match."
                                      << "txtpassword" << true;
    // The days text is invalid here too, but the password message comes first, so passwords are
    // checked before days.
    QTest::newRow("password checked before days") << true << "abc"
                                                  << ""
                                                  << "x"
                                                  << "Confirmation password must be entered."
                                                  << "txtconfpassword" << false;
    QTest::newRow("days not a number") << false << ""
                                       << ""
                                       << "thirty" << days << "cboOverDueDays" << false;
    QTest::newRow("days with a fraction") << false << ""
                                          << ""
                                          << "30.5" << days << "cboOverDueDays" << false;
    QTest::newRow("days zero") << false << ""
                               << ""
                               << "0" << days << "cboOverDueDays" << false;
    QTest::newRow("days negative") << false << ""
                                   << ""
                                   << "-7" << days << "cboOverDueDays" << false;
    QTest::newRow("days empty") << false << ""
                                << ""
                                << "" << days << "cboOverDueDays" << false;
    // 40000 is refused, as the message allows at most 32767.
    QTest::newRow("days beyond 16 bits") << false << ""
                                         << ""
                                         << "40000" << days << "cboOverDueDays" << false;
}

void TestPrefs::saveRefusesAndKeepsEverything() {
    QFETCH(bool, protect);
    QFETCH(QString, first);
    QFETCH(QString, confirmation);
    QFETCH(QString, overdue);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, boxesEmptied);
    TestEnv env;
    env.session->PrefPassProtect = protect ? 1 : 0;
    PrefsScreen screen(env);
    // A ticked box that must not be saved, checked at the end with the session's days.
    screen.check("chkPrefGreetSounds")->click();
    if (protect) {
        screen.type(screen.password(), first);
        screen.type(screen.confirmation(), confirmation);
    }
    screen.setOverdue(overdue);
    screen.window.cmdOK_Click();

    QCOMPARE(env.messages.texts(), QStringList{message});
    QCOMPARE(env.messages.entries[0].title, QStringLiteral("Pellora"));
    QCOMPARE(env.messages.entries[0].icon, MsgIcon::Information);
    QVERIFY(screen.window.isVisible());
    QCOMPARE(screen.window.result(), int(QDialog::Rejected));
    // The combo's inner line edit may hold focus with no name of its own, so then its parent's
    // name is compared.
    QCOMPARE(QApplication::focusWidget()->objectName().isEmpty()
                 ? QApplication::focusWidget()->parentWidget()->objectName()
                 : QApplication::focusWidget()->objectName(),
             focus);
    // The boxes end empty only when the refusal emptied them or nothing was typed into either.
    QCOMPARE(screen.password()->text().isEmpty() && screen.confirmation()->text().isEmpty(),
             boxesEmptied || (first.isEmpty() && confirmation.isEmpty()));
    // Nothing is half-saved.
    QCOMPARE(settingsFileBytes(env), QByteArray());
    QCOMPARE(env.session->PrefGreetSounds, 1);
    QCOMPARE(env.session->PrefOverdueDays, 30);
}

void TestPrefs::storedPasswordKeptClearedOrReplaced_data() {
    QTest::addColumn<bool>("protectedAtStart");
    QTest::addColumn<QStringList>("actions"); // "click" toggles protection; "type:X" fills both boxes
    QTest::addColumn<QString>("outcome");     // "kept", "removed", "new:X", or a refusal message
    QTest::newRow("protected, boxes untouched") << true << QStringList{} << "kept";
    QTest::newRow("protection cleared") << true << QStringList{"click"} << "removed";
    QTest::newRow("new password") << true << QStringList{"type:Fresh1"} << "new:Fresh1";
    QTest::newRow("never protected, untouched") << false << QStringList{} << "kept";
    // Unticking clears the boxes, so ticking again with nothing typed is refused and the stored
    // password stays.
    QTest::newRow("cleared and ticked again") << true << QStringList{"click", "click"} << "Password must be entered.";
    // A password left over from before protection was switched off is not brought back unseen.
    QTest::newRow("protection ticked over an old password")
        << false << QStringList{"click"} << "Password must be entered.";
}

void TestPrefs::storedPasswordKeptClearedOrReplaced() {
    QFETCH(bool, protectedAtStart);
    QFETCH(QStringList, actions);
    QFETCH(QString, outcome);
    TestEnv env;
    env.session->PrefPassProtect = protectedAtStart ? 1 : 0;
    // A hash is stored in every row, even where protection starts off.
    storePassword(env, QStringLiteral("Secret"));
    const QString before = env.session->ProgramPassword;
    PrefsScreen screen(env);
    for (const QString& action : actions) {
        if (action == QLatin1String("click")) {
            screen.check("chkPrefPassword")->click();
        } else {
            // Drops the "type:" prefix and types the same password into both boxes.
            screen.type(screen.password(), action.mid(5));
            screen.type(screen.confirmation(), action.mid(5));
        }
    }
    screen.window.cmdOK_Click();
    const QString stored = env.settings->text(kPrefs, QStringLiteral("Password"));
    if (outcome == QLatin1String("kept")) {
        QCOMPARE(stored, before);
    } else if (outcome == QLatin1String("removed")) {
        QCOMPARE(stored, QString());
        QCOMPARE(env.session->ProgramPassword, QString());
        QCOMPARE(env.settings->number(kPrefs, QStringLiteral("PassProtect")), 0);
    } else if (outcome.startsWith(QLatin1String("new:"))) {
        // The new hash verifies the new password and no longer the old one, and the session holds
        // the same text.
        QVERIFY(Password::verify(stored, outcome.mid(4)));
        QVERIFY(!Password::verify(stored, QStringLiteral("Secret")));
        QCOMPARE(env.session->ProgramPassword, stored);
    } else {
        QCOMPARE(env.messages.texts(), QStringList{outcome});
        QCOMPARE(stored, before);
        // A refused save leaves the dialog open, so the acceptance checks below do not apply.
        return;
    }
    QVERIFY(env.messages.entries.isEmpty());
    QCOMPARE(screen.window.result(), int(QDialog::Accepted));
}

void TestPrefs::productText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selection");
    // Only these exact texts pick a product line; any other text, in another letter case or empty,
    // leaves 2 in ProgInfo and the session.
    QTest::newRow("both lines") << "CV/Phytora" << 0;
    QTest::newRow("first line") << "Corvane" << 1;
    QTest::newRow("second line") << "Phytora" << 2;
    QTest::newRow("other text leaves it") << "corvane" << 2;
    QTest::newRow("empty text leaves it") << "" << 2;
}

void TestPrefs::productText() {
    QFETCH(QString, text);
    QFETCH(int, selection);
    TestEnv env;
    // The database and session both start at 2, so a row that changes nothing still shows 2.
    env.db.exec(QStringLiteral("UPDATE ProgInfo SET ProdSelect = 2"));
    env.session->ProductSelection = 2;
    PreferenceValues values;
    values.productText = text;
    Preferences::SavePreferences(*env.settings, env.db, *env.session, values, kCheap);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT ProdSelect FROM ProgInfo")).toInt(), selection);
    QCOMPARE(env.session->ProductSelection, selection);
}

void TestPrefs::settingsAreSavedBeforeTheProductLine_data() {
    QTest::addColumn<QString>("sabotage");
    QTest::addColumn<qlonglong>("number");
    // Two ways to make the product line fail: no ProgInfo row gives NoCurrentRecord, and an
    // aborting trigger gives EngineFailure.
    QTest::newRow("no ProgInfo row") << "DELETE FROM ProgInfo" << qlonglong(ErrorNumber::NoCurrentRecord);
    QTest::newRow("row cannot be written")
        << "CREATE TRIGGER refuse BEFORE UPDATE ON ProgInfo BEGIN SELECT RAISE(ABORT, 'refused'); END"
        << qlonglong(ErrorNumber::EngineFailure);
}

void TestPrefs::settingsAreSavedBeforeTheProductLine() {
    QFETCH(QString, sabotage);
    QFETCH(qlonglong, number);
    TestEnv env;
    env.db.exec(sabotage);
    PreferenceValues values;
    values.music = 0;
    values.voiceEntry = 1;
    values.passProtect = 1;
    values.password = QStringLiteral("Secret");
    values.productText = QStringLiteral("Phytora");
    try {
        Preferences::SavePreferences(*env.settings, env.db, *env.session, values, kCheap);
        QFAIL("the product line was saved");
    } catch (const AppError& e) {
        QCOMPARE(qlonglong(e.number()), number);
    }
    // The settings were written before the failure: the music and voice values and a hash that
    // verifies the password.
    QCOMPARE(env.settings->number(kPrefs, QStringLiteral("Music")), 0);
    QCOMPARE(env.settings->number(kPrefs, QStringLiteral("Voxima")), 1);
    QVERIFY(Password::verify(env.settings->text(kPrefs, QStringLiteral("Password")), QStringLiteral("Secret")));
    // The session's product selection stays 0 when the product line fails.
    QCOMPARE(env.session->ProductSelection, 0);
}

void TestPrefs::setDataPath_data() {
    // Each pick is a queued answer for the folder dialog: the empty folder, the data folder, or an
    // empty path for cancel.
    QTest::addColumn<QStringList>("picks"); // "empty", "data", "" (cancel)
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("changed");
    const QString select = QStringLiteral("Select the data folder");
    QTest::newRow("cancelled") << QStringList{""} << QStringList{select, "Path will remain the same."} << false;
    QTest::newRow("wrong folder, then cancelled")
        << QStringList{"empty", ""}
        << QStringList{select, "Data not found, please select new path.", select, "Path will remain the same."}
        << false;
    QTest::newRow("wrong folder, then the data folder")
        << QStringList{"empty", "data"}
        << QStringList{select, "Data not found, please select new path.", select, "Please restart Pellora."} << true;
}

void TestPrefs::setDataPath() {
    QFETCH(QStringList, picks);
    QFETCH(QStringList, texts);
    QFETCH(bool, changed);
    TestEnv env;
    QTemporaryDir empty;
    QTemporaryDir data;
    // The data folder holds a copy of the test database named qn.mdb; the empty folder has none,
    // which gives "Data not found".
    QFile(env.dbPath()).copy(data.filePath(QStringLiteral("qn.mdb")));
    for (const QString& pick : picks)
        env.messages.folderPicks << (pick == QLatin1String("empty")  ? empty.path()
                                     : pick == QLatin1String("data") ? data.path()
                                                                     : QString());
    PrefsScreen screen(env);
    // Accepting a data folder saves the path, asks for a restart and ends the program with exit
    // code 0 by throwing ProgramEnded.
    if (changed)
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, screen.window.cmdSetPath_Click());
    else
        screen.window.cmdSetPath_Click();
    QCOMPARE(env.messages.texts(), texts);
    QCOMPARE(env.exitCodes, changed ? QList<int>{0} : QList<int>{});
    // DataPath is written under the Path group only when a folder with the data was accepted.
    QCOMPARE(env.settings->contains(QStringLiteral("Path"), QStringLiteral("DataPath")), changed);
    if (changed)
        QCOMPARE(QDir(env.settings->text(QStringLiteral("Path"), QStringLiteral("DataPath"))), QDir(data.path()));
    else
        QCOMPARE(env.messages.entries.last().icon, MsgIcon::Information);
}

void TestPrefs::navigationBarOpensTheScreens_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("screen");
    QTest::newRow("System Preferences") << "System Preferences"
                                        << "frmPrefs";
    QTest::newRow("Backup/Restore") << "BR"
                                    << "frmBackRestore";
}

void TestPrefs::navigationBarOpensTheScreens() {
    QFETCH(QString, key);
    QFETCH(QString, screen);
    TestEnv env;
    // With tips at startup off, the dialog caught below is the one opened by the key.
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    frmmain main(*env.session);
    QString opened;
    whenModal<QDialog>([&](QDialog* d) {
        opened = d->objectName();
        // Rejecting the dialog closes it so dispatch can return.
        d->reject();
    });
    main.dispatch(key);
    QCOMPARE(opened, screen);
    QVERIFY(env.messages.entries.isEmpty());
}

QTEST_MAIN(TestPrefs)
#include "tst_prefs.moc"
