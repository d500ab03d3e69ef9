/*
 * Checks the survey window's voice commands against FakeVoice: which commands it registers, what
 * each recognised phrase does to page, focus and answers, how the listen toggle and its label
 * behave, and how set-up failures are handled. VoiceScreen builds the window for a survey-mode
 * patient and hands it the fake engine only once the window is active. Tests then read back what
 * the fake recorded (calls, commands, listeningMenu, released) and what the window shows. Message
 * boxes take their answers from env.messages.answers, which must be queued before the step that
 * raises them.
 */
#include "controls/txtquestion.h"
#include "core/CallerModes.h"
#include "support/PatientFixture.h"
#include "support/TestEnv.h"
#include "survey/FakeVoice.h"
#include "survey/VoiceCommand.h"
#include "survey/frmSurvey.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace PatientFixture;

namespace {

// The survey window for a female patient, with the fake engine given as the main window gives
// the real one: after the window shows.
struct VoiceScreen {
    // voiceEntry stands in for the user's voice preference; false takes the path
    // preferenceOffLeavesVoiceDisabled checks, where the engine is never called.
    VoiceScreen(TestEnv& env, bool voiceEntry) {
        Session& s = *env.session;
        s.CallerMode = CallerModes::Survey;
        s.CurrentPatientId = addPatient(env, QStringLiteral("Ann Carlson"), {}, 2);
        SurveyContext context(s, s.db, s);
        context.patientId = s.CurrentPatientId;
        context.patientName = QStringLiteral("Ann Carlson");
        context.patientSex = 2;
        context.callerMode = CallerModes::Survey;
        context.voiceEntry = voiceEntry;
        window = std::make_unique<frmSurvey>(context);
        window->show();
        window->activateWindow();
        // QVERIFY inside the constructor returns from it on failure, so the engine is then never
        // set and the failure is already recorded.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Set after activation, so the engine's set-up calls are exactly the three
        // settingUpRegistersTheCommandList expects, in that order.
        window->setVoiceEngine(&voice);
    }
    int focusedQuestion() {
        auto* b = qobject_cast<txtquestion*>(QApplication::focusWidget());
        // answerIndex is zero-based, so this gives a 1-based question number; 0 means focus is not
        // in an answer box, as on the totals page.
        return b ? b->answerIndex() + 1 : 0;
    }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(QLatin1String(name)); }
    QString heard() { return window->findChild<QLabel*>(QStringLiteral("lblheard"))->text(); }

    FakeVoice voice;
    std::unique_ptr<frmSurvey> window;
};

} // namespace

class TestVoiceCommand : public QObject {
    Q_OBJECT
private slots:
    void settingUpRegistersTheCommandList();
    void spokenCommands_data();
    void spokenCommands();
    void toggleListensAndLabelFollows();
    void preferenceOffLeavesVoiceDisabled();
    void notInstalledOffersInstallThenWorksWithout();
    void otherSetUpErrorsGoToTheErrorTrap();
    void failedListeningReleasesTheToggle();
};

void TestVoiceCommand::settingUpRegistersTheCommandList() {
    TestEnv env;
    VoiceScreen screen(env, true);
    QCOMPARE(screen.voice.calls, (QStringList{"setInitialized 1", "createMenu CmdList 4", "setEnabled 1"}));
    const auto& commands = screen.voice.commands;
    // 3 answers + Skip + Skip 1 to 5 + Go To 1 to 224 + Go To totals = 234, so Go To n sits at
    // index n + 8: Go To 150 at 158, Go To 224 at 232, totals last at 233.
    QCOMPARE(commands.size(), 234);
    QStringList phrases;
    for (const auto& c : commands) {
        QCOMPARE(c.menu, 7); // the handle createMenu gave
        phrases << c.phrase;
    }
    QCOMPARE(phrases.mid(0, 10),
             (QStringList{"1", "2", "3", "Skip", "Skip 1", "Skip 2", "Skip 3", "Skip 4", "Skip 5", "Go To 1"}));
    QCOMPARE(phrases.at(158), QStringLiteral("Go To 150"));
    QCOMPARE(phrases.at(232), QStringLiteral("Go To 224"));
    QCOMPARE(phrases.last(), QStringLiteral("Go To totals"));
    // Descriptions join "When you say" to the phrase with no space, and write "Go to" where the
    // phrase has "Go To".
    QCOMPARE(commands.at(4).description, QStringLiteral("When you saySkip 1"));
    QCOMPARE(commands.at(158).description, QStringLiteral("When you sayGo to 150"));
    QCOMPARE(commands.last().description, QStringLiteral("When you sayGo to totals"));
    // The same list VoiceCommand::Phrases returns, which the grammar in the recognition tests is
    // built from.
    QCOMPARE(VoiceCommand::Phrases(), phrases);

    // The list is given back when the window closes.
    screen.voice.calls.clear();
    env.messages.answers << Messages::Answer::No; // "Do you want to save this survey?"
    screen.window->close();
    // Closing releases the command menu once.
    QCOMPARE(screen.voice.released, 1);
}

// Each row starts with focus on question from, speaks phrase, and expects focus on focused. Skip
// moves one on (5 to 6), Skip 2 lands three on (5 to 8), Skip 5 from 18 lands on 24 across the
// page end. Go To 150 lands on Page7 sub-page 4. The totals label reads "Go to totals", the
// description's spelling, not the phrase's.
void TestVoiceCommand::spokenCommands_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<int>("focused"); // 0: no answer box
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("subPage");
    QTest::addColumn<QString>("answer"); // in the box the focus was in
    QTest::addColumn<QString>("label");
    using P = frmSurvey;
    QTest::newRow("answer") << 5 << "2" << 6 << int(P::Page1) << 0 << "2"
                            << "I Heard: 2";
    QTest::newRow("answer ends a page") << 20 << "3" << 21 << int(P::Page2) << 0 << "3"
                                        << "I Heard: 3";
    QTest::newRow("answer replaces") << 7 << "1" << 8 << int(P::Page1) << 0 << "1"
                                     << "I Heard: 1";
    QTest::newRow("skip") << 5 << "Skip" << 6 << int(P::Page1) << 0 << ""
                          << "I Heard: Skip";
    QTest::newRow("skip 2") << 5 << "Skip 2" << 8 << int(P::Page1) << 0 << ""
                            << "I Heard: Skip 2";
    QTest::newRow("skip over a page end") << 18 << "Skip 5" << 24 << int(P::Page2) << 0 << ""
                                          << "I Heard: Skip 5";
    QTest::newRow("go to 150") << 1 << "Go To 150" << 150 << int(P::Page7) << 4 << ""
                               << "I Heard: Go To 150";
    QTest::newRow("go to totals") << 5 << "Go To totals" << 0 << int(P::PageTotal) << 0 << ""
                                  << "I Heard: Go to totals";
}

void TestVoiceCommand::spokenCommands() {
    QFETCH(int, from);
    QFETCH(QString, phrase);
    QFETCH(int, focused);
    QFETCH(int, page);
    QFETCH(int, subPage);
    QFETCH(QString, answer);
    QFETCH(QString, label);
    TestEnv env;
    VoiceScreen screen(env, true);
    // Preloads the starting box with 3, so the spoken 1 must overwrite it.
    if (QTest::currentDataTag() == QLatin1String("answer replaces"))
        screen.window->box(from - 1)->showAnswer(QStringLiteral("3"));
    // QTRY because focus reaches the box only after the event loop runs.
    screen.window->GoToQuestion(from);
    QTRY_COMPARE(screen.focusedQuestion(), from);
    // Listening has to be switched on before the fake delivers the phrase.
    QTest::mouseClick(screen.button("cmdVoxima"), Qt::LeftButton);
    screen.voice.say(phrase);
    QCOMPARE(screen.heard(), label);
    QCOMPARE(screen.window->currentPage(), page);
    QCOMPARE(screen.window->currentSubPage(), subPage);
    QTRY_COMPARE(screen.focusedQuestion(), focused);
    // Checks the box that held focus and the session's answer for the same question; for skips and
    // go-tos both stay empty.
    QCOMPARE(screen.window->box(from - 1)->text(), answer);
    QCOMPARE(env.session->SurveyAnswers.answer(from - 1), answer);
    // No recognised command may raise a message box.
    QVERIFY(env.messages.entries.isEmpty());
}

void TestVoiceCommand::toggleListensAndLabelFollows() {
    TestEnv env;
    VoiceScreen screen(env, true);
    QPushButton* toggle = screen.button("cmdVoxima");
    QCOMPARE(screen.heard(), QStringLiteral("Not Listening..."));
    QTest::mouseClick(toggle, Qt::LeftButton);
    // 7 is the handle createMenu gave, 0 means not listening; the button caption and the heard
    // label switch with it on each click.
    QCOMPARE(screen.voice.listeningMenu, 7);
    QCOMPARE(toggle->text(), QStringLiteral("Disable Voxima"));
    QCOMPARE(screen.heard(), QStringLiteral("I Heard:  "));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(screen.voice.listeningMenu, 0);
    QCOMPARE(toggle->text(), QStringLiteral("Enable Voxima"));
    QCOMPARE(screen.heard(), QStringLiteral("Not Listening..."));

    QTest::mouseClick(screen.button("cmdHelpVoxima"), Qt::LeftButton);
    // The help button's message lists the commands, including the totals one.
    QVERIFY(env.messages.lastText().contains(QStringLiteral("Go to totals - to go to the totals page")));
}

void TestVoiceCommand::preferenceOffLeavesVoiceDisabled() {
    TestEnv env;
    VoiceScreen screen(env, false);
    // With the preference off the engine is never called, not even to initialise.
    QVERIFY(screen.voice.calls.isEmpty());
    QVERIFY(screen.voice.commands.isEmpty());
    QVERIFY(!screen.button("cmdVoxima")->isEnabled());
    QVERIFY(!screen.button("cmdHelpVoxima")->isEnabled());
    QCOMPARE(screen.heard(), QStringLiteral("Pellora preferences disabled."));
}

void TestVoiceCommand::notInstalledOffersInstallThenWorksWithout() {
    // Both error numbers are treated as the voice engine not being installed; each pass builds a
    // fresh environment and window.
    for (const long number : {ErrorNumber::ControlNotRegistered, ErrorNumber::VoiceNotRegistered}) {
        TestEnv env;
        Session& s = *env.session;
        FakeVoice voice;
        // With failWith set, the fake fails its set-up with that number.
        voice.failWith = number;
        SurveyContext context(s, s.db, s);
        context.patientId = addPatient(env, QStringLiteral("Ann Carlson"), {}, 2);
        context.patientSex = 2;
        context.callerMode = CallerModes::Survey;
        context.voiceEntry = true;
        frmSurvey window(context);
        window.show();
        // Yes: told how to install, then checked again; still missing, so asked again; No.
        env.messages.answers << Messages::Answer::Yes << Messages::Answer::No;
        window.setVoiceEngine(&voice);
        const QString question = QStringLiteral("Voice has not been installed.  Would you like to install now?");
        // Three boxes: the install question, the install instructions naming the packages, and the
        // question again after the second set-up attempt also failed.
        QCOMPARE(env.messages.entries.size(), 3);
        QCOMPARE(env.messages.entries[0].text, question);
        QCOMPARE(env.messages.entries[0].icon, MsgIcon::Question);
        QVERIFY(env.messages.entries[1].text.contains(QStringLiteral("libpocketsphinx3 pocketsphinx-en-us")));
        QCOMPARE(env.messages.entries[2].text, question);
        QCOMPARE(voice.calls.count(QStringLiteral("setInitialized 1")), 2);
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cmdVoxima"))->isEnabled());
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cmdHelpVoxima"))->isEnabled());
        // No exit code recorded: the program keeps running without voice.
        QVERIFY(env.exitCodes.isEmpty());

        // The survey works as before.
        window.GoToQuestion(3);
        QTRY_VERIFY(window.box(2)->hasFocus());
        QTest::keyClicks(window.box(2), QStringLiteral("2"));
        QCOMPARE(s.SurveyAnswers.answer(2), QStringLiteral("2"));
        QTRY_VERIFY(window.box(3)->hasFocus());
        // Queued for the save prompt the window may raise when it is destroyed at the end of the
        // pass.
        env.messages.answers << Messages::Answer::No;
    }
}

void TestVoiceCommand::otherSetUpErrorsGoToTheErrorTrap() {
    TestEnv env;
    Session& s = *env.session;
    FakeVoice voice;
    voice.failWith = ErrorNumber::Unexpected;
    SurveyContext context(s, s.db, s);
    context.patientId = addPatient(env, QStringLiteral("Ann Carlson"), {}, 2);
    context.voiceEntry = true;
    frmSurvey window(context);
    // An error of any other number goes to the error trap, which names the module and procedure
    // and ends the program by throwing ProgramEnded.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, window.setVoiceEngine(&voice));
    const QString shown = env.messages.lastText();
    QVERIFY2(shown.contains(QStringLiteral("VoiceCommand")) && shown.contains(QStringLiteral("CreateVoiceCommands")),
             qPrintable(shown));
    env.messages.answers << Messages::Answer::No;
}

void TestVoiceCommand::failedListeningReleasesTheToggle() {
    TestEnv env;
    VoiceScreen screen(env, true);
    QPushButton* toggle = screen.button("cmdVoxima");
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Emitted as the engine does when it cannot listen; the window must show the text, uncheck the
    // toggle and stop listening on the menu.
    emit screen.voice.listeningFailed(QStringLiteral("No microphone was found."));
    QCOMPARE(env.messages.lastText(), QStringLiteral("No microphone was found."));
    QVERIFY(!toggle->isChecked());
    QCOMPARE(screen.voice.listeningMenu, 0);
    QCOMPARE(screen.heard(), QStringLiteral("Not Listening..."));
    env.messages.answers << Messages::Answer::No;
}

QTEST_MAIN(TestVoiceCommand)
#include "tst_voicecommand.moc"
