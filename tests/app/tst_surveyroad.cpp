/*
 * Drives the real main window through seeded random runs of user actions across the survey,
 * results, scheduler, dosage and protocol screens, checking screen and database state after each
 * action. Road holds one run: step() draws a weighted action, scripts the answers to any
 * questions, runs the action, lets settle() pump events until no window is waiting, then check()
 * compares a Before snapshot and the user's recorded choices with the session and the database.
 * Modal windows opened by an action are answered by handleWindows, which a 2 ms timer calls and
 * which queues each answer through later(), so windows opened from inside those windows are
 * handled too. TestSurveyRoad runs many seeds and reports the first broken rule with its seed and
 * the steps taken.
 */
#include "app/SurveyScreens.h"
#include "app/frmmain.h"
#include "controls/TxtPhone.h"
#include "controls/txtquestion.h"
#include "data/DateText.h"
#include "patients/frmbrowse.h"
#include "patients/frmptenroll.h"
#include "protocols/frmProtocolFinder.h"
#include "supplements/DosePanel.h"
#include "supplements/frmDoseSch.h"
#include "supplements/frmSupScheduler2.h"
#include "supplements/frmSurveySays2.h"
#include "supplements/frmWarning.h"
#include "supplements/frmsupbrowse.h"
#include "support/PatientFixture.h"
#include "support/ProtocolFixture.h"
#include "survey/FrmSelectSurv.h"
#include "survey/SurveyDraft.h"
#include "survey/frmReviewSelect.h"
#include "survey/frmSurvey.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace PatientFixture;

namespace {

// The exact question texts. check() looks for them among the texts asked during a step to tell
// whether closing an unsaved window asked first, so they must match the screens' wording character
// for character.
const QString kSaveSurvey = QStringLiteral("Do you want to save this survey?");
const QString kLoseSchedule = QStringLiteral("If you cancel without saving you will not be able to print reports "
                                             "for this survey.  Are you sure?");

// What the user set in the dosage screen for one product, as the screen showed it on OK.
struct Dose {
    // Compared in checkSchedules with the stored Numperday and Timesperday of the product's row.
    int pills = 0;
    int doses = 0;
    // In the text form DateText::toDb gives, or empty when the panel had no refill date; compared
    // as text with the stored expdate.
    QString refill;
};

// One user on the survey road: a seeded run of what a user does between the main window,
// the survey, the results screen, the scheduler, the dosage screen and the protocol finder,
// with the database checked after every step. The first broken rule ends the run.
class Road {
public:
    // Every random choice of the run goes through m_random, so the same seed replays the same run.
    // Two patients and two protocols are stored before the main window is built.
    explicit Road(quint32 seed) : m_seed(seed), m_random(seed) {
        m_env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
        m_env.session->PrefOverdueCheck = 0;
        m_env.session->PrefAutoUpdate = 0;
        m_env.loadSmallCatalogue();
        addPatient(m_env, QStringLiteral("Ann Carlson"));
        addPatient(m_env, QStringLiteral("Bob Dunn"), QStringLiteral("(555) 010-2000"), 1);
        // The keywords overlap with words typeComplaint types ("sore knee", "insomnia"), so a
        // protocol lookup can have rows to offer.
        ProtocolFixture::addProtocol(m_env, QStringLiteral("Joint pain"), QStringLiteral("Joint Ease*\nAlpha Complex"),
                                     QStringLiteral("knee, arthritis"));
        ProtocolFixture::addProtocol(m_env, QStringLiteral("Restful Sleep"), QStringLiteral("Calm Night*"),
                                     QStringLiteral("insomnia, sleep"));
        m_main = std::make_unique<frmmain>(*m_env.session);
        m_main->show();
        // A QTimer fires from whatever event loop is running, so handleWindows also runs inside a
        // modal dialog's own exec loop, every 2 ms.
        m_pump.setInterval(2);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { handleWindows(); });
        m_pump.start();
    }

    // The pump stops first so that no handler acts on windows while they are being torn down.
    ~Road() {
        m_pump.stop();
        // Whatever is still open goes without its questions: the run is over.
        m_env.messages.answers.clear();
        // Every question asked while the windows close is answered No; eight answers cover several
        // windows each asking one.
        for (int k = 0; k < 8; ++k)
            m_env.messages.answers << Messages::Answer::No;
        if (SurveyScreens* screens = m_main->surveyScreens()) {
            if (frmSupScheduler2* scheduler = screens->schedulerWindow())
                delete scheduler;
            if (frmSurvey* survey = screens->surveyWindow())
                delete survey;
        }
        m_main.reset();
        // Flushes widgets queued with deleteLater while the session in m_env still exists, so the
        // next Road starts with none of them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Empty when every step kept every rule; otherwise what broke, and where.
    QString run(int steps) {
        // Stops at the first failure, since fail keeps only the first message; m_step also numbers
        // the step for fail and for anyProtocolButton.
        for (m_step = 0; m_step < steps && m_failure.isEmpty(); ++m_step)
            step();
        return m_failure;
    }

    // The steps taken, for a failure's report.
    QStringList trail() const { return m_trail; }

private:
    frmSurvey* survey() const { return m_main->surveyScreens()->surveyWindow(); }
    frmSupScheduler2* scheduler() const { return m_main->surveyScreens()->schedulerWindow(); }
    // pick(n) gives 0 to n-1, and 0 for n of zero or less so bounded is never called with zero.
    // chance(30) is true when pick(100) is below 30, that is 30 draws in 100.
    int pick(int n) { return n <= 0 ? 0 : int(m_random.bounded(quint32(n))); }
    bool chance(int percent) { return pick(100) < percent; }

    // Only the first failure is kept, so later checks in the same step cannot hide it. The message
    // names the last trail entry with whatever was appended to it, as in "seed 7, step 12 (type an
    // answer 3 '5'): …".
    void fail(const QString& what) {
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("seed %1, step %2 (%3): %4")
                            .arg(m_seed)
                            .arg(m_step)
                            .arg(m_trail.isEmpty() ? QString() : m_trail.last(), what);
    }

    // ---- the steps ----------------------------------------------------------------------

    void step() {
        // applies() is called twice per step, once to total the weights and once to find the
        // chosen action, so it must return the same value both times and must not draw random
        // numbers.
        struct Action {
            const char* name;
            int weight;
            std::function<bool()> applies;
            std::function<void()> act;
        };
        // Open windows are looked up once; the applies lambdas read these snapshots, so both
        // passes over the actions agree.
        frmSurvey* s = survey();
        frmSupScheduler2* sch = scheduler();
        const bool surveyOpen = s && s->isVisible();
        const bool schedulerOpen = sch && sch->isVisible();
        // Returns the named button only if it is enabled and visible within w, so a greyed or
        // hidden button is never offered; a null window gives null.
        auto enabledButton = [](QWidget* w, const QString& name) {
            auto* b = w ? w->findChild<QPushButton*>(name) : nullptr;
            return b && b->isEnabled() && b->isVisibleTo(w) ? b : nullptr;
        };
        // With neither the survey nor the scheduler open, only new survey (3), review (2) and edit
        // patient (1) apply, for a total of 6.
        const std::vector<Action> actions{
            {"new survey", 3, [&] { return !surveyOpen; }, [&] { m_main->dispatch(QStringLiteral("New Survey")); }},
            {"review a stored survey", 2, [&] { return !surveyOpen; },
             [&] { m_main->dispatch(QStringLiteral("Modify Survey")); }},
            // Another screen chooses a patient of its own while the survey is open.
            {"edit a patient", 1, [&] { return true; }, [&] { m_main->dispatch(QStringLiteral("Edit Patient")); }},
            {"type an answer", 6, [&] { return surveyOpen && !schedulerOpen; }, [&] { typeAnswer(s); }},
            {"choose a page", 3, [&] { return surveyOpen && !schedulerOpen; }, [&] { choosePage(s); }},
            {"move with a key", 2, [&] { return surveyOpen && !schedulerOpen; }, [&] { moveByKey(s); }},
            {"type a complaint", 2, [&] { return surveyOpen && !schedulerOpen; }, [&] { typeComplaint(s); }},
            {"look up a protocol", 2, [&] { return surveyOpen && !schedulerOpen && anyProtocolButton(s) >= 0; },
             [&] { QTest::mouseClick(s->findChild<QPushButton*>(protocolButton(s)), Qt::LeftButton); }},
            {"save and continue", 4,
             [&] { return surveyOpen && !schedulerOpen && enabledButton(s, QStringLiteral("cmdSave")); },
             [&] { QTest::mouseClick(enabledButton(s, QStringLiteral("cmdSave")), Qt::LeftButton); }},
            {"view schedule", 3, [&] { return surveyOpen && enabledButton(s, QStringLiteral("cmdSch")); },
             [&] { enabledButton(s, QStringLiteral("cmdSch"))->click(); }},
            {"set a dosage", 5, [&] { return schedulerOpen; }, [&] { setDosage(sch); }},
            {"save the schedule", 3, [&] { return schedulerOpen && enabledButton(sch, QStringLiteral("cmdSendtoVM")); },
             [&] { QTest::mouseClick(enabledButton(sch, QStringLiteral("cmdSendtoVM")), Qt::LeftButton); }},
            {"cancel the scheduler", 1, [&] { return schedulerOpen; }, [&] { sch->cmdCancel_Click(); }},
            {"cancel the survey", 1, [&] { return surveyOpen; },
             [&] {
                 // With the scheduler open the survey is closed only through close(); otherwise
                 // close() and the Cancel button each get half the draws, so both paths are
                 // exercised.
                 if (schedulerOpen || chance(50))
                     s->close();
                 else
                     QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
             }},
        };
        int total = 0;
        for (const Action& a : actions)
            if (a.applies())
                total += a.weight;
        // Worked draw with weights 3, 2, 1: roll 4 is not below 3 and becomes 1, which is below 2,
        // so "review a stored survey" is taken. Since "edit a patient" always applies, total is at
        // least 1.
        int roll = pick(total);
        const Action* chosen = nullptr;
        for (const Action& a : actions) {
            if (!a.applies())
                continue;
            if (roll < a.weight) {
                chosen = &a;
                break;
            }
            roll -= a.weight;
        }
        if (!chosen)
            return;
        m_trail << QString::fromLatin1(chosen->name);
        if (qEnvironmentVariableIsSet("PELLORA_ROAD_TRACE"))
            qInfo("seed %u step %d: %s", m_seed, m_step, chosen->name);

        // Per-step flags: m_pageMove is set by page moves and read by check; m_browsed counts the
        // patient lists chosen from in this step for the give-up rule.
        m_pageMove = false;
        m_browsed = 0;
        // The order matters: the snapshot comes before the action, scriptAnswers marks where this
        // step's messages begin, and settle lets every window the action opened finish before
        // check reads the state.
        const Before before = observe();
        scriptAnswers();
        QElapsedTimer timing;
        timing.start();
        chosen->act();
        const qint64 acted = timing.elapsed();
        settle();
        const qint64 settled = timing.elapsed();
        check(before);
        if (qEnvironmentVariableIsSet("PELLORA_ROAD_TRACE"))
            qInfo("  act %lld settle %lld check %lld", acted, settled - acted, timing.elapsed() - settled);
    }

    // Only boxes a user could reach are candidates: visible, enabled, in an enabled window. With
    // none, a page is chosen instead. The trail gets the 1-based answer index and the key, for
    // example " 4 '5'".
    void typeAnswer(frmSurvey* s) {
        QList<txtquestion*> boxes;
        for (int i = 0; i < SurveyAnswers::QuestionCount; ++i)
            if (s->box(i)->isVisible() && s->box(i)->isEnabled() && s->box(i)->window()->isEnabled())
                boxes << s->box(i);
        if (boxes.isEmpty()) {
            choosePage(s);
            return;
        }
        txtquestion* box = boxes[pick(int(boxes.size()))];
        box->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents(); // the text is selected, as a user's focus leaves it
        box->selectAll();
        // Eleven keys, so pick returns 0 to 10; '3' and '2' appear twice and are drawn twice as
        // often, and 'a', space and backspace put non-digits into the box.
        static const char keys[] = {'0', '1', '2', '3', '3', '2', '5', 'a', '9', ' ', '\b'};
        const char key = keys[pick(int(sizeof keys))];
        m_trail.last() += QStringLiteral(" %1 '%2'").arg(box->answerIndex() + 1).arg(QLatin1Char(key));
        if (key == '\b')
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, QString(QLatin1Char(key)));
    }

    // A page from 0 to PageCount-1; if its tab is disabled, PageTotal is chosen instead.
    // m_pageMove makes check look for a draft whenever the page or sub-page has actually changed.
    void choosePage(frmSurvey* s) {
        auto* tabs = s->findChild<QTabWidget*>(QStringLiteral("tbsurvey"));
        int page = pick(frmSurvey::PageCount);
        if (tabs && !tabs->isTabEnabled(page))
            page = frmSurvey::PageTotal;
        m_trail.last() += QStringLiteral(" %1").arg(page);
        m_pageMove = true;
        s->chooseTab(page);
    }

    // Needs the focus in a question box of this survey window; otherwise an answer is typed, which
    // places the focus in a box for a later step.
    void moveByKey(frmSurvey* s) {
        QWidget* focus = QApplication::focusWidget();
        auto* box = qobject_cast<txtquestion*>(focus);
        if (!box || box->window() != s) {
            typeAnswer(s);
            return;
        }
        // A key move counts as a page move: check asks for a draft only if the page or sub-page
        // actually changed.
        m_pageMove = true;
        static const Qt::Key keys[] = {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return};
        QTest::keyClick(box, keys[pick(4)]);
    }

    // The complaint boxes are reached through the PageTotal page. The empty word gives a backspace
    // over the selected text, which clears the box.
    void typeComplaint(frmSurvey* s) {
        s->chooseTab(frmSurvey::PageTotal);
        QLineEdit* line = s->complaintBox(pick(SurveyAnswers::ComplaintCount));
        if (!line->isEnabled())
            return;
        static const char* const words[] = {"sore knee", "insomnia", "gout", "tired", ""};
        line->setFocus(Qt::TabFocusReason);
        line->selectAll();
        const QString word = QString::fromLatin1(words[pick(5)]);
        if (word.isEmpty())
            QTest::keyClick(line, Qt::Key_Backspace);
        else
            QTest::keyClicks(line, word);
    }

    // Both helpers pick by m_step rather than by pick(), so applies() and act() name the same
    // button without drawing random numbers. With enabled lines {0, 2, 3} at step 7, 7 % 3 is 1,
    // giving "cmdprotocol2".
    QString protocolButton(frmSurvey* s) {
        const int k = anyProtocolButton(s);
        return QStringLiteral("cmdprotocol%1").arg(k);
    }
    int anyProtocolButton(frmSurvey* s) {
        QList<int> lines;
        for (int k = 0; k < SurveyAnswers::ComplaintCount; ++k) {
            auto* b = s->findChild<QPushButton*>(QStringLiteral("cmdprotocol%1").arg(k));
            if (b && b->isEnabled())
                lines << k;
        }
        if (lines.isEmpty())
            return -1;
        // Stable within the step: applies() and act() must agree.
        return lines[int(m_step % lines.size())];
    }

    // Only rows that show a product name are candidates; an empty scheduler leaves the step doing
    // nothing.
    void setDosage(frmSupScheduler2* sch) {
        QList<int> rows;
        for (int i = 0; i < frmSupScheduler2::RowCount; ++i)
            if (!sch->nameBox(i)->text().isEmpty())
                rows << i;
        if (rows.isEmpty())
            return;
        const int row = rows[pick(int(rows.size()))];
        m_trail.last() += QStringLiteral(" row %1").arg(row);
        // A disabled button is pressed too: the screen must refuse it, not lose the change.
        if (sch->doseButton(row)->isEnabled())
            QTest::mouseClick(sch->doseButton(row), Qt::LeftButton);
        else
            sch->cmdSetDoseSch_Click(row);
    }

    // ---- the windows the steps open ------------------------------------------------------

    // Runs an action from the event loop of whatever window is open, so that a window it
    // opens in turn is handled too.
    void later(std::function<void()> action) {
        // m_pending counts actions queued but not yet run; settle keeps pumping until it is back
        // to zero. A zero-delay shot runs in whichever loop spins next, including the exec loop of
        // a modal an earlier action opened.
        ++m_pending;
        QTimer::singleShot(0, [this, action] {
            --m_pending;
            action();
        });
    }

    // Each call answers at most one new modal window that is not a list and then returns.
    // Top-level patient and survey lists and the enrolment window are handled only when no other
    // modal is up.
    void handleWindows() {
        // A list fills a moment after it opens; a user waits for it, the run need not.
        for (QWidget* w : QApplication::topLevelWidgets())
            for (QTimer* fill : w->findChildren<QTimer*>(QStringLiteral("Datafire")))
                if (fill->isActive() && fill->interval() > 0)
                    fill->start(0);
        // The patient and survey lists may open modally; they are chosen from as below.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && !m_handled.contains(modal) && !isList(modal)) {
            // A negative row count means the list has not filled yet; the window is not marked
            // handled, so a later tick looks at it again.
            if (auto* browse = qobject_cast<frmsupbrowse*>(modal); browse && browse->rowCount() < 0)
                return; // still filling
            // Marked before the answer is queued, so the next ticks do not queue a second one.
            handled(modal);
            // The window may be gone by the time the queued answer runs; every queued action
            // checks the guard first.
            QPointer<QWidget> guard(modal);
            if (auto* browse = qobject_cast<frmsupbrowse*>(modal)) {
                later([this, browse, guard] {
                    if (!guard)
                        return;
                    // An empty list is cancelled; otherwise a random row is chosen and OK pressed,
                    // and if the window is still showing it is cancelled so the run does not
                    // stall.
                    if (browse->rowCount() == 0) {
                        browse->cmdCancel_Click();
                        return;
                    }
                    browse->grid()->setCurrentIndex(browse->grid()->model()->index(pick(browse->rowCount()), 0));
                    browse->cmdOK_Click();
                    if (guard && guard->isVisible())
                        browse->cmdCancel_Click();
                });
            } else if (auto* results = qobject_cast<frmSurveySays2*>(modal)) {
                // Records whether a scheduler existed when the results screen appeared;
                // chooseResults uses it to decide whether dosages already set survive.
                m_schedulerAtResults = scheduler() != nullptr;
                later([this, results, guard] {
                    if (guard)
                        chooseResults(results);
                });
            } else if (auto* warning = qobject_cast<frmWarning*>(modal))
                later([warning, guard] {
                    if (guard)
                        warning->cmdOK_Click();
                });
            else if (auto* finder = qobject_cast<frmProtocolFinder*>(modal))
                later([this, finder, guard] {
                    if (guard)
                        chooseProtocol(finder);
                });
            else if (auto* dose = qobject_cast<frmDoseSch*>(modal))
                later([this, dose, guard] {
                    if (guard)
                        enterDosage(dose);
                });
            else if (auto* choice = qobject_cast<frmReviewSelect*>(modal))
                later([this, choice, guard] {
                    if (!guard)
                        return;
                    // Seven draws in ten take the completed surveys, the rest the saved ones.
                    if (chance(70))
                        choice->cmdCompleted_Click();
                    else
                        choice->cmdSaved_Click();
                });
            else {
                // Any other modal breaks the run and is closed so that its event loop returns.
                fail(QStringLiteral("an unexpected window: %1").arg(QLatin1String(modal->metaObject()->className())));
                later([guard] {
                    if (guard)
                        guard->close();
                });
            }
            return;
        }
        // While an answered modal that is not a list is still up, nothing else is acted on.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && !isList(modal))
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || m_handled.contains(w))
                continue;
            // The third patient list within one step is always given up, and any list is given up
            // on one draw in five.
            if (auto* browse = qobject_cast<frmbrowse*>(w)) {
                // The patients come back after "no prior survey": a user gives up at some point.
                chooseFrom(browse, [this] { return ++m_browsed > 2 || chance(20); });
            } else if (auto* list = qobject_cast<FrmSelectSurv*>(w)) {
                // The survey list is never given up on; a row is always chosen when it has any.
                chooseFrom(list, [] { return false; });
            } else if (auto* enroll = qobject_cast<frmptenroll*>(w)) {
                handled(w);
                QPointer<frmptenroll> guard(enroll);
                later([this, guard] {
                    if (!guard)
                        return;
                    auto* name = guard->findChild<QLineEdit*>(QStringLiteral("txtPtname"));
                    if (!name->text().isEmpty()) { // a patient opened for editing
                        guard->cmdCancel_Click();
                        return;
                    }
                    // A counter keeps each enrolled name and phone distinct: the third enrolment
                    // types "Road Patient 3" and "5551000003".
                    QTest::keyClicks(name, QStringLiteral("Road Patient %1").arg(++m_enrolled));
                    QTest::keyClicks(guard->findChild<TxtPhone*>(QStringLiteral("TxtPhone")),
                                     QStringLiteral("555%1").arg(1000000 + m_enrolled));
                    guard->cmdSave_Click();
                    // If saving left the window open, it is cancelled so the step can finish.
                    if (guard && guard->isVisible())
                        guard->cmdCancel_Click();
                });
            }
        }
    }

    // Lists are chosen from through the top-level pass, not the modal pass, in both places.
    static bool isList(QWidget* w) { return qobject_cast<frmbrowse*>(w) || qobject_cast<FrmSelectSurv*>(w); }

    // Stack-allocated windows come back at the same address: a window is forgotten as it goes.
    void handled(QWidget* w) {
        m_handled.insert(w);
        // w is captured only as a key to remove and is never dereferenced after the destroyed
        // signal.
        QObject::connect(w, &QObject::destroyed, [this, w] { m_handled.remove(w); });
    }

    // A row of a patient or survey list once it is filled, or Cancel.
    template <typename List> void chooseFrom(List* list, std::function<bool()> giveUp) {
        // Not marked handled until filled, so the next tick retries an unfilled list.
        if (list->rowCount() < 0)
            return;
        handled(list);
        QPointer<List> guard(list);
        later([this, guard, giveUp] {
            if (!guard)
                return;
            if (guard->rowCount() == 0 || giveUp()) {
                guard->cmdCancel_Click();
                return;
            }
            QTableView* grid = guard->grid();
            grid->setCurrentIndex(grid->model()->index(pick(guard->rowCount()), 0));
            guard->cmdOK_Click();
        });
    }

    // Offered rows are those with a product name. After an optional change through the supplement
    // browser, each offered row is toggled when a 50% draw differs from its state, so each ends
    // selected on half the draws, and at least one is forced on. The selected names, in row order,
    // become m_chosen for the scheduler and stored-schedule checks.
    void chooseResults(frmSurveySays2* results) {
        auto offeredRows = [results] {
            QList<int> rows;
            for (int i = 0; i < ResultRowCount; ++i)
                if (!results->nameBox(i)->text().isEmpty())
                    rows << i;
            return rows;
        };
        QList<int> offered = offeredRows();
        // A product of the user's own, through the supplement browser; the only way on when
        // the answers suggest nothing.
        if (offered.isEmpty() || chance(15)) {
            QPointer<frmSurveySays2> guard(results);
            // With nothing offered a random row of the whole screen is changed; otherwise one of
            // the offered rows.
            results->cmdChange_Click(offered.isEmpty() ? pick(ResultRowCount) : offered[pick(int(offered.size()))]);
            // The change may have closed the results screen; then nothing more is chosen.
            if (!guard)
                return;
            offered = offeredRows();
        }
        if (offered.isEmpty()) {
            fail(QStringLiteral("the results screen offered nothing"));
            results->hide();
            return;
        }
        for (int i : offered)
            if (chance(50) != results->row(i).Selected)
                results->cmdselect_Click(i);
        // A results screen must not be accepted with nothing selected, so one offered row is
        // chosen if the draws left none.
        if (std::none_of(offered.begin(), offered.end(), [&](int i) { return results->row(i).Selected; }))
            results->cmdselect_Click(offered[pick(int(offered.size()))]);
        QStringList names;
        for (int i = 0; i < ResultRowCount; ++i)
            if (results->row(i).Selected)
                names << results->row(i).Vit;
        QPointer<frmSurveySays2> guard(results);
        // OK must close the screen; if it is still visible the choice was refused and the run
        // fails.
        results->cmdOK_Click();
        if (guard && guard->isVisible()) {
            fail(QStringLiteral("the results screen did not take a choice"));
            guard->hide();
            return;
        }
        // A scheduler opened now starts from the catalogue's dosages; an open one keeps what was set.
        const bool schedulerWasOpen = m_schedulerAtResults;
        // Dosages survive only when a scheduler was already open for the same survey. Example: an
        // open scheduler for survey 5 with a dosage for X; choosing X and Y again keeps X's dosage
        // and Y has none, while dropping X erases its entry below.
        if (!schedulerWasOpen || m_chosenForSurvey != m_env.session->CurrentSurveyId)
            m_doses.clear();
        m_chosen = names;
        m_chosenForSurvey = m_env.session->CurrentSurveyId;
        // Products no longer chosen lose their dosage; the others keep it.
        for (auto it = m_doses.begin(); it != m_doses.end();)
            it = names.contains(it.key()) ? std::next(it) : m_doses.erase(it);
    }

    // With no rows, or on three draws in ten, the finder is cancelled; otherwise the first row is
    // chosen at column 1, added when Add is enabled, and the finder cancelled if it is still
    // showing.
    void chooseProtocol(frmProtocolFinder* finder) {
        const auto* add = finder->findChild<QPushButton*>(QStringLiteral("cmdAdd"));
        if (finder->rows().isEmpty() || !chance(70)) {
            finder->cmdCancel_Click();
            return;
        }
        finder->grid()->setCurrentIndex(finder->grid()->model()->index(0, 1));
        if (add && add->isEnabled())
            finder->cmdAdd_Click();
        if (finder->isVisible())
            finder->cmdCancel_Click();
    }

    // On eight draws in ten a count of 1 to 3 replaces the selected spin-box text. On one draw in
    // five the dialog is rejected and nothing is recorded.
    void enterDosage(frmDoseSch* dose) {
        DosePanel* panel = dose->panel();
        const QString name = dose->findChild<QLabel*>(QStringLiteral("lblSupplement"))->text();
        auto* pills = panel->findChild<QSpinBox*>(QStringLiteral("txtsupnum"));
        if (pills && chance(80)) {
            pills->setFocus();
            pills->selectAll();
            QTest::keyClicks(pills, QString::number(1 + pick(3)));
        }
        if (chance(20)) {
            dose->reject();
            return;
        }
        QPointer<frmDoseSch> guard(dose);
        // What the screen shows when OK is pressed is what the user set.
        const Dose shown{panel->pills(), panel->doses(),
                         panel->refillDate() ? DateText::toDb(*panel->refillDate()) : QString()};
        dose->cmdSave_Click();
        // A save that leaves the dialog showing was refused; it is rejected and no dosage
        // recorded.
        if (guard && guard->isVisible()) {
            guard->reject();
            return;
        }
        // Only an accepted dialog records its dosage for the product named on the screen,
        // replacing any earlier one.
        if (guard && guard->result() == QDialog::Accepted)
            m_doses.insert(name, shown);
    }

    // Every question of the step gets a random answer, recorded to tell what the user said.
    void scriptAnswers() {
        // Twelve Yes or No answers are scripted for the step and also kept in m_answers.
        // m_firstEntry marks where this step's message entries begin, for askedThisStep.
        m_env.messages.answers.clear();
        m_answers.clear();
        for (int k = 0; k < 12; ++k) {
            const Messages::Answer a = chance(50) ? Messages::Answer::Yes : Messages::Answer::No;
            m_answers << a;
            m_env.messages.answers << a;
        }
        m_firstEntry = int(m_env.messages.entries.size());
    }

    // Needs three idle passes in a row, each processing events for up to 5 ms and flushing
    // deferred deletes. A pass is busy while queued actions remain, any modal is up, a list is
    // still filling, or a patient list, survey list or enrolment window is visible. After 5
    // seconds without quiet the run fails.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        int quiet = 0;
        while (quiet < 3 && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            bool busy = m_pending > 0 || QApplication::activeModalWidget();
            // A list's rows come a moment after it opens.
            for (QTimer* timer : m_main->findChildren<QTimer*>(QStringLiteral("Datafire"))) {
                const auto* list = qobject_cast<QWidget*>(timer->parent());
                // The survey list shows itself only once filled.
                busy = busy || (timer->isActive() && list &&
                                (qobject_cast<const FrmSelectSurv*>(list) ||
                                 (list->isVisible() && qobject_cast<const frmbrowse*>(list))));
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() &&
                    (qobject_cast<frmbrowse*>(w) || qobject_cast<FrmSelectSurv*>(w) || qobject_cast<frmptenroll*>(w)))
                    busy = true;
            quiet = busy ? 0 : quiet + 1;
        }
        if (quiet < 3)
            fail(QStringLiteral("a window is still waiting after 5 seconds"));
    }

    // ---- the rules -----------------------------------------------------------------------

    struct Before {
        // State at the start of a step, compared by check() with the state after it.
        bool unsavedSurvey = false;
        bool unsavedSchedule = false;
        int surveyId = 0;
        int storedRows = 0;
        int page = -1;
        int subPage = -1;
    };

    Before observe() {
        Before b;
        frmSurvey* s = survey();
        // A survey with no answers does not count as unsaved, so closing an untouched survey
        // without a question is allowed.
        b.unsavedSurvey = s && s->isVisible() && !s->surveySaved() && !m_env.session->SurveyAnswers.isEmpty();
        frmSupScheduler2* sch = scheduler();
        b.unsavedSchedule = sch && sch->isVisible() && !sch->isStored();
        b.surveyId = m_env.session->CurrentSurveyId;
        if (s) {
            b.page = s->currentPage();
            b.subPage = s->currentSubPage();
        }
        // Rows stored for the current survey at the start of the step; checkSchedules fails if a
        // stored schedule's row count changes.
        b.storedRows = count(m_env, QStringLiteral("SELECT count(*) FROM SupSch WHERE SurID = ?"),
                             {m_env.session->CurrentSurveyId});
        return b;
    }

    // Only entries from this step whose kind starts with "ask" count as questions; their texts are
    // matched against kSaveSurvey and kLoseSchedule.
    QStringList askedThisStep() const {
        QStringList asked;
        const auto& entries = m_env.messages.entries;
        for (qsizetype k = m_firstEntry; k < entries.size(); ++k)
            if (entries[k].kind.startsWith(QLatin1String("ask")))
                asked << entries[k].text;
        return asked;
    }

    // Each rule calls fail; fail keeps only the first message, so checks that go on afterwards
    // cannot replace it.
    void check(const Before& before) {
        Session& s = *m_env.session;
        frmSurvey* w = survey();
        const bool surveyOpen = w && w->isVisible();
        const QStringList asked = askedThisStep();

        // Nothing the user entered goes without its window's question.
        if (before.unsavedSurvey && !surveyOpen && !asked.contains(kSaveSurvey))
            fail(QStringLiteral("an unsaved survey closed without asking"));
        frmSupScheduler2* sch = scheduler();
        if (before.unsavedSchedule && !(sch && sch->isVisible()) && !asked.contains(kLoseSchedule))
            fail(QStringLiteral("an unsaved schedule closed without asking"));

        // Box texts must equal the session's answers; the first mismatch ends the check. A saved
        // survey with an id is compared with its database row; otherwise a draft is checked only
        // after a page move that changed the page or sub-page, with answers present and not
        // view-only.
        if (surveyOpen) {
            // What a box shows is the survey's answer.
            for (int i = 0; i < SurveyAnswers::QuestionCount; ++i)
                if (w->box(i)->text() != s.SurveyAnswers.answer(i))
                    return fail(QStringLiteral("question %1 shows '%2' but the survey holds '%3'")
                                    .arg(i + 1)
                                    .arg(w->box(i)->text(), s.SurveyAnswers.answer(i)));
            for (int k = 0; k < SurveyAnswers::ComplaintCount; ++k)
                if (w->complaintBox(k)->text() != s.SurveyAnswers.complaint(k))
                    return fail(QStringLiteral("complaint %1 shows '%2' but the survey holds '%3'")
                                    .arg(k + 1)
                                    .arg(w->complaintBox(k)->text(), s.SurveyAnswers.complaint(k)));
            if (w->surveySaved() && s.CurrentSurveyId != 0)
                checkStoredSurvey(s);
            else if (m_pageMove && !w->surveySaved() && !s.SurveyViewOnly && !s.SurveyAnswers.isEmpty() &&
                     (w->currentPage() != before.page || w->currentSubPage() != before.subPage))
                checkDraft(s);
        }
        checkSchedules(before);
    }

    // Surv_Ans must equal toAnswerString. Complaint columns are numbered from 1: index 0 is
    // compared with qmaj1 and qprot1.
    void checkStoredSurvey(Session& s) {
        const std::optional<QSqlRecord> row =
            m_env.db.firstRow(QStringLiteral("SELECT * FROM Survey WHERE Sur_ID = ?"), {s.CurrentSurveyId});
        if (!row)
            return fail(
                QStringLiteral("survey %1 is on screen as stored but not in the database").arg(s.CurrentSurveyId));
        if (row->value(QStringLiteral("Surv_Ans")).toString() != s.SurveyAnswers.toAnswerString())
            return fail(QStringLiteral("the stored answers differ from the screen:\n%1\n%2")
                            .arg(row->value(QStringLiteral("Surv_Ans")).toString(), s.SurveyAnswers.toAnswerString()));
        for (int k = 0; k < SurveyAnswers::ComplaintCount; ++k) {
            const QString line = QString::number(k + 1);
            if (row->value(QStringLiteral("qmaj") + line).toString() != s.SurveyAnswers.complaint(k))
                return fail(
                    QStringLiteral("complaint %1 is stored as '%2', shown as '%3'")
                        .arg(line, row->value(QStringLiteral("qmaj") + line).toString(), s.SurveyAnswers.complaint(k)));
            if (row->value(QStringLiteral("qprot") + line).toString() != s.ComplaintProtocols[size_t(k)])
                return fail(QStringLiteral("the protocol of complaint %1 is stored as '%2', attached as '%3'")
                                .arg(line, row->value(QStringLiteral("qprot") + line).toString(),
                                     s.ComplaintProtocols[size_t(k)]));
        }
    }

    // The draft is loaded for the open survey's patient; when it is missing the failure lists the
    // files in the draft folder.
    void checkDraft(Session& s) {
        const int patient = survey()->patientId();
        const auto draft = SurveyDrafts::load(s.DraftFolder, patient);
        if (!draft)
            return fail(QStringLiteral("a page move left the survey of patient %1 without a draft (%2)")
                            .arg(patient)
                            .arg(QDir(s.DraftFolder).entryList(QDir::Files).join(QLatin1Char(' '))));
        if (draft->answers.toAnswerString() != s.SurveyAnswers.toAnswerString())
            fail(QStringLiteral("the draft differs from the screen:\n%1\n%2")
                     .arg(draft->answers.toAnswerString(), s.SurveyAnswers.toAnswerString()));
    }

    void checkSchedules(const Before& before) {
        // Every stored course has its refill date.
        QSqlQuery q = m_env.db.exec(QStringLiteral("SELECT Supplement, expdate FROM SupSch WHERE BotCount > 0 AND "
                                                   "Numperday > 0 AND Timesperday > 0"));
        while (q.next()) {
            const QString date = q.value(1).toString();
            if (date.isEmpty() || date.startsWith(QLatin1String("1899-12-30")) || !DateText::fromDb(date).isValid())
                return fail(QStringLiteral("%1 is stored with the refill date '%2'").arg(q.value(0).toString(), date));
        }

        // A schedule belongs to its survey's patient.
        if (const int strays = count(m_env, QStringLiteral("SELECT count(*) FROM SupSch s JOIN Survey v ON "
                                                           "s.SurID = v.Sur_ID WHERE s.PatID <> v.PT_ID"));
            strays != 0)
            return fail(
                QStringLiteral("%1 schedule rows are stored for another patient than their survey's").arg(strays));

        frmSupScheduler2* sch = scheduler();
        const int surveyId = m_env.session->CurrentSurveyId;
        // The scheduler shows what was chosen last.
        if (sch && sch->isVisible() && !sch->isStored() && surveyId == m_chosenForSurvey) {
            QStringList shown;
            for (int i = 0; i < frmSupScheduler2::RowCount; ++i)
                if (!sch->nameBox(i)->text().isEmpty())
                    shown << sch->nameBox(i)->text();
            if (shown != m_chosen)
                return fail(QStringLiteral("the scheduler shows %1, the user chose %2")
                                .arg(shown.join(QLatin1Char('/')), m_chosen.join(QLatin1Char('/'))));
        }

        // A stored schedule is what the user chose and set, then and afterwards.
        if (surveyId == 0 || surveyId != m_chosenForSurvey)
            return;
        const int rows = count(m_env, QStringLiteral("SELECT count(*) FROM SupSch WHERE SurID = ?"), {surveyId});
        if (rows == 0)
            return;
        // Once rows are stored they cannot change count across a step for the same survey: 3 rows
        // before and 2 after fails, while 0 before allows the first store.
        if (before.surveyId == surveyId && before.storedRows != 0 && before.storedRows != rows)
            return fail(QStringLiteral("survey %1's schedule went from %2 rows to %3")
                            .arg(surveyId)
                            .arg(before.storedRows)
                            .arg(rows));
        QSqlQuery stored = m_env.db.exec(
            QStringLiteral(
                "SELECT Supplement, Numperday, Timesperday, expdate FROM SupSch WHERE SurID = ? ORDER BY ID"),
            {surveyId});
        QStringList names;
        while (stored.next()) {
            const QString name = stored.value(0).toString();
            names << name;
            // A product without a recorded dosage is not compared by value but still counts among
            // the names.
            const auto dose = m_doses.constFind(name);
            if (dose == m_doses.constEnd())
                continue;
            if (stored.value(1).toInt() != dose->pills || stored.value(2).toInt() != dose->doses ||
                stored.value(3).toString() != dose->refill)
                return fail(
                    QStringLiteral("%1 is stored as %2 x %3 until %4; the user set %5 x %6 until %7")
                        .arg(name, stored.value(1).toString(), stored.value(2).toString(), stored.value(3).toString())
                        .arg(dose->pills)
                        .arg(dose->doses)
                        .arg(dose->refill));
        }
        // Rows ordered by ID must name exactly the chosen products in the chosen order.
        if (names != m_chosen)
            fail(QStringLiteral("the stored schedule holds %1, the user chose %2")
                     .arg(names.join(QLatin1Char('/')), m_chosen.join(QLatin1Char('/'))));
    }

    // m_random starts from the seed so the run is reproducible.
    quint32 m_seed;
    QRandomGenerator m_random;
    TestEnv m_env;
    std::unique_ptr<frmmain> m_main;
    QTimer m_pump;
    QSet<QWidget*> m_handled;
    int m_pending = 0;
    int m_step = 0;
    int m_enrolled = 0;
    int m_browsed = 0; // patient lists chosen from in this step
    int m_firstEntry = 0;
    bool m_schedulerAtResults = false;
    bool m_pageMove = false; // the step only moved between pages: the draft is written
    QList<Messages::Answer> m_answers;
    QStringList m_trail;
    QString m_failure;
    QStringList m_chosen;
    // -1 until a results screen is accepted; the scheduler and stored-schedule checks apply only
    // when this equals the current survey id.
    int m_chosenForSurvey = -1;
    // Dosages the user set, keyed by product name; cleared or trimmed in chooseResults when the
    // choice of products changes.
    QHash<QString, Dose> m_doses;
};

} // namespace

// Seeded random walks along the survey road through the real main window. A failure prints
// its seed and steps; PELLORA_ROAD_SEED replays one seed, PELLORA_ROAD_RUNS sets how many.
class TestSurveyRoad : public QObject {
    Q_OBJECT
private slots:
    void randomRoads();
};

// PELLORA_ROAD_SEED runs that single seed; otherwise seeds 1 to PELLORA_ROAD_RUNS, 120 by default,
// each for PELLORA_ROAD_STEPS steps, 40 by default.
void TestSurveyRoad::randomRoads() {
    QList<quint32> seeds;
    if (qEnvironmentVariableIsSet("PELLORA_ROAD_SEED")) {
        seeds << quint32(qEnvironmentVariableIntValue("PELLORA_ROAD_SEED"));
    } else {
        const int runs =
            qEnvironmentVariableIsSet("PELLORA_ROAD_RUNS") ? qEnvironmentVariableIntValue("PELLORA_ROAD_RUNS") : 120;
        for (int k = 1; k <= runs; ++k)
            seeds << quint32(k);
    }
    const int steps =
        qEnvironmentVariableIsSet("PELLORA_ROAD_STEPS") ? qEnvironmentVariableIntValue("PELLORA_ROAD_STEPS") : 40;
    QElapsedTimer clock;
    clock.start();
    QMap<QString, int> taken;
    for (const quint32 seed : seeds) {
        QString failure;
        QStringList trail;
        {
            // Each Road lives in its own block, so its windows and environment are gone before the
            // next seed's are built or a failure is reported.
            Road road(seed);
            failure = road.run(steps);
            trail = road.trail();
        }
        for (const QString& step : trail)
            ++taken[step.section(QLatin1Char(' '), 0, 2)];
        if (!failure.isEmpty())
            QFAIL(qPrintable(failure + QStringLiteral("\nsteps: ") + trail.join(QStringLiteral(" | "))));
    }
    qInfo("%d roads in %lld ms", int(seeds.size()), clock.elapsed());
    QStringList counts;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        counts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    qInfo("%s", qPrintable(counts.join(QStringLiteral(", "))));
}

// QTest's main creates the application and runs the private slots; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSurveyRoad)
#include "tst_surveyroad.moc"
