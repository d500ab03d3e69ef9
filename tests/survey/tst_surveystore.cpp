/*
 * Tests the survey storage layer without widgets. SurveyAnswers holds one single-character answer
 * per question plus complaint lines, and converts to and from the stored answer string.
 * GroupQuestionRange and SymptomGroups map group codes to question index ranges. LoadSurvey,
 * SaveSurvey, Clean_Tables and Session::ResetSurveyState read and write the Survey table and
 * working tables through the session's database. Each test opens a fresh TestEnv, and the static
 * helpers insert rows directly with SQL so the code under test reads data it did not write itself.
 * One test holds the write lock from a second SQLite connection on another thread while a save
 * runs.
 */
#include "analysis/Catalogue.h"
#include "core/AppError.h"
#include "data/DateText.h"
#include "support/TestEnv.h"
#include "survey/SurveyAnswers.h"
#include "survey/SurveyGroups.h"
#include "survey/SurveyStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <future>
#include <thread>

class TestSurveyStore : public QObject {
    Q_OBJECT
private slots:
    void modelRefusesWhatNoBoxAccepts_data();
    void modelRefusesWhatNoBoxAccepts();
    void answerString_data();
    void answerString();
    void loadsShortAndNullAsBlank_data();
    void loadsShortAndNullAsBlank();
    void loadOfMissingSurveyFails();
    void groupQuestionRange_data();
    void groupQuestionRange();
    void rangesCoverEveryQuestionOnce();
    void newSurveyIsInserted_data();
    void newSurveyIsInserted();
    void resaveWritesOnlyWhenChanged();
    void resaveOfVanishedSurveyFails();
    void resaveWaitsForAnotherWorkstationsWrite();
    void cleanTables_data();
    void cleanTables();
    void resetClearsSurveyState();

private:
    // Inserts a patient with ptSex 2 and ptAgeRef 2 and returns the new row id.
    static int addPatient(Database& db, const QString& name = QStringLiteral("Ann Example"));
    // answers is a QVariant so that NULL, empty and short strings can be stored as they are. Up to
    // five complaints fill qmaj1 to qmaj5, and missing ones are NULL. Every survey gets the same
    // fixed date.
    static int addSurvey(Database& db, int patient, const QVariant& answers, const QVariantList& complaints = {},
                         int forReview = 1);
};

// "q224=2 q1=1": answer index of question n is n - 1.
static SurveyAnswers answersFrom(const QString& text) {
    SurveyAnswers survey;
    // Empty items are skipped, so "" yields a survey with no answers. mid(1) drops the leading
    // 'q'. Later items for the same question overwrite earlier ones: "q5=2 q5=-" leaves question 5
    // blank.
    for (const QString& item : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.mid(1).split(u'=');
        survey.setAnswer(parts[0].toInt() - 1, parts[1]);
    }
    return survey;
}

int TestSurveyStore::addPatient(Database& db, const QString& name) {
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO ptdata (ptname, ptSex, ptAgeRef) VALUES (?, 2, 2)"), {name});
    return int(db.lastInsertId(q));
}

int TestSurveyStore::addSurvey(Database& db, int patient, const QVariant& answers, const QVariantList& complaints,
                               int forReview) {
    // The order must match the column list of the INSERT below: patient, date, answers, ForReview,
    // then the five complaints.
    QVariantList values{patient, QStringLiteral("2026-01-05 09:00:00"), answers, forReview};
    // Pads with NULL to exactly five complaint values, so the statement always gets nine values.
    for (int i = 0; i < 5; ++i)
        values << (i < complaints.size() ? complaints[i] : QVariant());
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Dat, Surv_Ans, ForReview, qmaj1, qmaj2, "
                                         "qmaj3, qmaj4, qmaj5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          values);
    return int(db.lastInsertId(q));
}

// Accepted answers are 0 to 3; "" and "-" both mean blank and read back as "". Anything else is
// refused, and the previous "2" stays.
void TestSurveyStore::modelRefusesWhatNoBoxAccepts_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("kept"); // the answer afterwards; it was "2" before
    QTest::newRow("0") << "0" << true << "0";
    QTest::newRow("3") << "3" << true << "3";
    QTest::newRow("empty: blank") << "" << true << "";
    QTest::newRow("dash: blank") << "-" << true << "";
    QTest::newRow("4") << "4" << false << "2";
    QTest::newRow("letter") << "x" << false << "2";
    QTest::newRow("two digits") << "12" << false << "2";
    QTest::newRow("space") << " " << false << "2";
}

void TestSurveyStore::modelRefusesWhatNoBoxAccepts() {
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QFETCH(QString, kept);
    SurveyAnswers survey;
    QVERIFY(survey.setAnswer(7, QStringLiteral("2")));
    QCOMPARE(survey.setAnswer(7, value), accepted);
    QCOMPARE(survey.answer(7), kept);
    // Index 224 is one past the last question and is refused.
    QVERIFY(!survey.setAnswer(224, QStringLiteral("1")));
    // Stored text that no box could have written reads as blank.
    QCOMPARE(SurveyAnswers::fromAnswerString(QStringLiteral("9x3")).answer(0), QString());
    // Only the bad character reads as blank: the '3' at index 2 is still read.
    QCOMPARE(SurveyAnswers::fromAnswerString(QStringLiteral("9x3")).answer(2), QStringLiteral("3"));
}

// Stored form: one character per question, '-' for blank, 224 in all. "q2=0 q200=3" gives a dash,
// '0', 197 dashes, '3' at index 199 and 24 dashes: 1 + 1 + 197 + 1 + 24 = 224.
void TestSurveyStore::answerString_data() {
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("stored");
    QTest::newRow("all blank") << "" << QString(224, u'-');
    QTest::newRow("only question 224") << "q224=2" << QString(223, u'-') + u'2';
    QTest::newRow("questions 1 and 3") << "q1=1 q3=3" << QStringLiteral("1-3") + QString(221, u'-');
    QTest::newRow("zero is an answer") << "q2=0 q200=3"
                                       << QString(1, u'-') + u'0' + QString(197, u'-') + u'3' + QString(24, u'-');
    QTest::newRow("a dash clears") << "q5=2 q5=-" << QString(224, u'-');
}

void TestSurveyStore::answerString() {
    QFETCH(QString, answers);
    QFETCH(QString, stored);
    const SurveyAnswers survey = answersFrom(answers);
    QCOMPARE(AnswerString(survey), stored);
    // The string converts back to an equal survey, so saving and loading keep the answers.
    QCOMPARE(SurveyAnswers::fromAnswerString(stored), survey);
}

void TestSurveyStore::loadsShortAndNullAsBlank_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("empty") << QVariant(QString()) << "";
    // A stored string shorter than 224 characters loads what it has: "1-0" sets questions 1 and 3
    // and leaves the rest blank.
    QTest::newRow("short") << QVariant(QStringLiteral("1-0")) << "q1=1 q3=0";
    QTest::newRow("full") << QVariant(QString(223, u'-') + u'3') << "q224=3";
}

void TestSurveyStore::loadsShortAndNullAsBlank() {
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    TestEnv env;
    Session& s = *env.session;
    // The middle complaint is NULL, so complaint 1 must come back empty while 0 and 2 are kept.
    const int id = addSurvey(env.db, addPatient(env.db), stored, {QStringLiteral("Headaches"), QVariant(), "Back"});
    // What the previous survey left must not show through.
    s.SurveyAnswers = answersFrom(QStringLiteral("q10=3 q224=1"));
    s.SurveyAnswers.setComplaint(1, QStringLiteral("stale"));

    // Assigning the loaded survey whole replaces every stale answer and complaint, not just the
    // ones stored.
    s.SurveyAnswers = LoadSurvey(s.db, id);

    SurveyAnswers want = answersFrom(expected);
    want.setComplaint(0, QStringLiteral("Headaches"));
    want.setComplaint(2, QStringLiteral("Back"));
    QCOMPARE(s.SurveyAnswers, want);
}

void TestSurveyStore::loadOfMissingSurveyFails() {
    TestEnv env;
    const int patient = addPatient(env.db);
    const int id = addSurvey(env.db, patient, QString(224, u'-'));
    try {
        // id + 1 was never inserted, so the load must throw an AppError numbered NoCurrentRecord
        // rather than return an empty survey.
        LoadSurvey(env.db, id + 1);
        QFAIL("no error for a survey that does not exist");
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::NoCurrentRecord);
    }
}

void TestSurveyStore::groupQuestionRange_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // Ranges are zero-based question indexes, inclusive at both ends. "None" is a known code with
    // range 0 to 0. Codes are case-sensitive, so "g6" is unknown.
    const struct {
        const char* code;
        int first, last;
    } table[] = {{"G1", 0, 19},     {"G2", 20, 40},    {"G3", 41, 54},    {"G4", 55, 71},
                 {"G5", 72, 96},    {"G6", 97, 105},   {"G7a", 106, 120}, {"G7b", 121, 135},
                 {"G7c", 136, 140}, {"G7d", 141, 148}, {"G7e", 149, 155}, {"G7f", 156, 171},
                 {"G8", 172, 198},  {"GF", 199, 211},  {"GM", 212, 223},  {"None", 0, 0}};
    for (const auto& row : table)
        QTest::newRow(row.code) << QString::fromLatin1(row.code) << true << row.first << row.last;
    QTest::newRow("lower case") << "g6" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
    QTest::newRow("unknown") << "G9" << false << 0 << 0;
}

void TestSurveyStore::groupQuestionRange() {
    QFETCH(QString, code);
    QFETCH(bool, known);
    QFETCH(int, first);
    QFETCH(int, last);
    const auto range = GroupQuestionRange(code);
    // The range is compared only when the code is known; unknown codes give no value.
    QCOMPARE(range.has_value(), known);
    if (known)
        QCOMPARE(*range, (QuestionRange{first, last}));
}

void TestSurveyStore::rangesCoverEveryQuestionOnce() {
    int next = 0;
    // The groups must be in order, with no gaps and no overlaps, starting at index 0 and ending on
    // the last question.
    for (const SymptomGroup& g : SymptomGroups) {
        QCOMPARE(g.first, next);
        QVERIFY(g.last >= g.first);
        next = g.last + 1;
    }
    // After the last group, next is one past its end, which must equal the question count.
    QCOMPARE(next, SurveyAnswers::QuestionCount);
}

// existing is passed as SaveSurvey's flag for an opened survey; storedForReview is the ForReview
// value expected in the new row.
void TestSurveyStore::newSurveyIsInserted_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("forReview");
    QTest::addColumn<int>("storedForReview");
    QTest::newRow("completed") << false << false << 0;
    QTest::newRow("for review") << false << true << 1;
    // The review button is off for an opened survey; if it is pressed anyway a new row results.
    QTest::newRow("for review, opened") << true << true << 1;
}

void TestSurveyStore::newSurveyIsInserted() {
    QFETCH(bool, existing);
    QFETCH(bool, forReview);
    QFETCH(int, storedForReview);
    TestEnv env;
    Session& s = *env.session;
    const int other = addPatient(env.db, QStringLiteral("Other"));
    // Another patient's survey makes sure the row read below is found by PT_ID, not by being the
    // only row.
    addSurvey(env.db, other, QString(224, u'-'));
    s.CurrentPatientId = addPatient(env.db);
    s.SurveyAnswers = answersFrom(QStringLiteral("q1=1 q3=3 q224=0"));
    s.SurveyAnswers.setComplaint(0, QStringLiteral("Fatigue"));
    s.SurveyAnswers.setComplaint(3, QStringLiteral("Insomnia"));

    // The arguments are the database, the timestamp, the patient id, the session, the
    // opened-survey flag and the review flag.
    SaveSurvey(s.db, s.clock.now(), s.CurrentPatientId, s, existing, forReview);

    const QSqlRecord row =
        env.db.requireRow(QStringLiteral("SELECT * FROM Survey WHERE PT_ID = ?"), {s.CurrentPatientId});
    // The session's CurrentSurveyId is set to the id of the inserted row.
    QCOMPARE(s.CurrentSurveyId, row.value("Sur_ID").toInt());
    // The date comes from the session clock, formatted by DateText::toDb.
    QCOMPARE(row.value("Surv_Dat").toString(), DateText::toDb(env.clock.now()));
    // q1 is '1', q3 is '3' and q224 is '0': "1-3", 220 dashes and '0' make 224 characters.
    QCOMPARE(row.value("Surv_Ans").toString(), QStringLiteral("1-3") + QString(220, u'-') + u'0');
    QCOMPARE(row.value("ForReview").toInt(), storedForReview);
    // A new row is stored with Display 0.
    QCOMPARE(row.value("Display").toInt(), 0);
    QCOMPARE(row.value("qmaj1").toString(), QStringLiteral("Fatigue"));
    QCOMPARE(row.value("qmaj4").toString(), QStringLiteral("Insomnia"));
    // Complaints never set are stored as NULL, not as empty text.
    for (const char* empty : {"qmaj2", "qmaj3", "qmaj5"})
        QVERIFY2(row.value(empty).isNull(), empty);
}

void TestSurveyStore::resaveWritesOnlyWhenChanged() {
    TestEnv env;
    Session& s = *env.session;
    const int patient = addPatient(env.db);
    const QString original = QStringLiteral("1") + QString(223, u'-');
    const int id = addSurvey(env.db, patient, original, {"Headaches", "Back pain"});
    const QString rowSql = QStringLiteral("SELECT * FROM Survey WHERE Sur_ID = ?");
    const QSqlRecord before = env.db.requireRow(rowSql, {id});

    s.CurrentSurveyId = id;
    // The view-only flag is passed as the opened-survey flag; with SurveyChanged false the first
    // save writes nothing, and the whole record must match.
    s.CurrentPatientId = 0; // an opened survey keeps its own patient
    s.SurveyAnswers = LoadSurvey(s.db, id);
    s.SurveyViewOnly = true;
    s.SurveyChanged = false;
    SaveSurvey(s.db, s.clock.now(), s.CurrentPatientId, s, s.SurveyViewOnly, false);
    QCOMPARE(env.db.requireRow(rowSql, {id}), before);

    // Once changed, the same row is updated in place; no second row is added.
    s.SurveyChanged = true;
    s.SurveyAnswers.setAnswer(0, QString());
    s.SurveyAnswers.setAnswer(97, QStringLiteral("3"));
    s.SurveyAnswers.setComplaint(1, QString()); // an emptied line is not written
    s.SurveyAnswers.setComplaint(2, QStringLiteral("Cold hands"));
    SaveSurvey(s.db, s.clock.now(), s.CurrentPatientId, s, s.SurveyViewOnly, false);

    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Survey")).toInt(), 1);
    const QSqlRecord after = env.db.requireRow(rowSql, {id});
    QCOMPARE(s.CurrentSurveyId, id);
    QCOMPARE(after.value("PT_ID"), before.value("PT_ID"));
    QCOMPARE(after.value("Surv_Dat"), before.value("Surv_Dat"));
    // The patient and date stay as stored, while ForReview is rewritten to 0 because the save
    // passed false.
    QCOMPARE(after.value("ForReview").toInt(), 0);
    // Question 1 was cleared and index 97 set to '3': 97 dashes, '3', 126 dashes.
    QCOMPARE(after.value("Surv_Ans").toString(), QString(97, u'-') + u'3' + QString(126, u'-'));
    QCOMPARE(after.value("qmaj1").toString(), QStringLiteral("Headaches"));
    // The emptied complaint line leaves the stored "Back pain" in place, while the new third line
    // is written.
    QCOMPARE(after.value("qmaj2").toString(), QStringLiteral("Back pain"));
    QCOMPARE(after.value("qmaj3").toString(), QStringLiteral("Cold hands"));
}

void TestSurveyStore::resaveOfVanishedSurveyFails() {
    TestEnv env;
    Session& s = *env.session;
    const int id = addSurvey(env.db, addPatient(env.db), QString(224, u'-'));
    // Every row is deleted, so the update of the opened survey finds nothing.
    env.db.exec(QStringLiteral("DELETE FROM Survey"));
    s.CurrentSurveyId = id;
    s.SurveyChanged = true;
    try {
        SaveSurvey(s.db, s.clock.now(), s.CurrentPatientId, s, true, false);
        QFAIL("no error for a survey that is gone");
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::NoCurrentRecord);
    }
    // The failed update does not fall back to inserting a new row.
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Survey")).toInt(), 0);
}

void TestSurveyStore::resaveWaitsForAnotherWorkstationsWrite() {
    TestEnv env;
    Session& s = *env.session;
    const int id = addSurvey(env.db, addPatient(env.db), QString(224, u'-'));
    s.CurrentSurveyId = id;
    s.SurveyChanged = true;
    s.SurveyAnswers.setAnswer(0, QStringLiteral("2"));

    // Another workstation holds the write lock for a moment, as a save of its own would.
    std::promise<void> locked;
    // A separate named connection is needed because a QSqlDatabase connection is tied to the
    // thread that made it. The inner block ends before removeDatabase so that no QSqlDatabase or
    // QSqlQuery for "other" still exists when it is removed.
    std::thread other([path = env.dbPath(), &locked] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            // BEGIN IMMEDIATE takes SQLite's write lock at once. The promise tells the main thread
            // the lock is held, and it is kept for 500 ms before COMMIT.
            q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            q.exec(QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    });
    // The save starts only once the lock is surely held, so it has to wait.
    locked.get_future().wait();
    // The save waits for the lock instead of failing half-way ("Please Try again Later").
    QString failure;
    try {
        SaveSurvey(s.db, s.clock.now(), s.CurrentPatientId, s, true, false);
    } catch (const AppError& e) {
        failure = e.description();
    }
    // Joined before asserting, so the other connection is closed and removed whatever the outcome.
    other.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The first answer character is '2', so the save went through after the lock was released.
    QCOMPARE(
        env.db.scalar(QStringLiteral("SELECT substr(Surv_Ans, 1, 1) FROM Survey WHERE Sur_ID = ?"), {id}).toString(),
        QStringLiteral("2"));
}

// Each flag says whether Clean_Tables empties Groups, _grouptmp, _surveytmp or _CompTotals. Each
// row names the situation that uses that combination.
void TestSurveyStore::cleanTables_data() {
    QTest::addColumn<bool>("groups");
    QTest::addColumn<bool>("grouptmp");
    QTest::addColumn<bool>("surveytmp");
    QTest::addColumn<bool>("comptotals");
    QTest::newRow("end of scoring") << true << true << false << false;
    QTest::newRow("before scoring") << true << true << true << false;
    QTest::newRow("results closed") << false << false << true << false;
    QTest::newRow("comparison") << true << true << true << true;
    QTest::newRow("nothing") << false << false << false << false;
}

void TestSurveyStore::cleanTables() {
    QFETCH(bool, groups);
    QFETCH(bool, grouptmp);
    QFETCH(bool, surveytmp);
    QFETCH(bool, comptotals);
    TestEnv env;
    Session& s = *env.session;
    // One row in each of the four tables, so every table shows whether it was emptied (0 rows) or
    // kept (1 row).
    env.db.exec(QStringLiteral("INSERT INTO Groups (groupname, GroupTotal) VALUES ('G1', 3)"));
    env.db.exec(QStringLiteral("INSERT INTO _grouptmp (groupname, GroupTotal, GRank) VALUES ('G1', 3, 12)"));
    env.db.exec(QStringLiteral("INSERT INTO _surveytmp (Vit, TmpCount) VALUES ('X', 2)"));
    env.db.exec(QStringLiteral("INSERT INTO _CompTotals (GroupOne, GroupOneScore) VALUES ('G1', 3)"));

    Clean_Tables(s, s.db, groups, grouptmp, surveytmp, comptotals);

    // Table names come only from the fixed literals below.
    const auto rows = [&](const char* table) {
        return env.db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
    };
    QCOMPARE(rows("Groups"), groups ? 0 : 1);
    QCOMPARE(rows("_grouptmp"), grouptmp ? 0 : 1);
    QCOMPARE(rows("_surveytmp"), surveytmp ? 0 : 1);
    QCOMPARE(rows("_CompTotals"), comptotals ? 0 : 1);
    // Cleaning logs no message.
    QVERIFY(env.messages.entries.isEmpty());
}

void TestSurveyStore::resetClearsSurveyState() {
    TestEnv env;
    Session& s = *env.session;
    // Every survey-related field is set to something other than its empty value, so a field the
    // reset misses fails below.
    s.CurrentPatientId = 7;
    s.CurrentPatientName = QStringLiteral("Ann Example");
    s.CurrentPatientSex = 2;
    s.CurrentPatientVegetarian = 1;
    s.CurrentSurveyId = 12;
    s.SurveyAnswers = answersFrom(QStringLiteral("q98=3"));
    s.SurveyAnswers.setComplaint(0, QStringLiteral("Headaches"));
    s.GroupTotals[5] = 3;
    s.PrimaryGroup = QStringLiteral("G6");
    s.PrimaryGroupTotal = 3;
    s.SecondaryGroup = QStringLiteral("G1");
    s.SecondaryGroupTotal = 1;
    s.SurveyTmp = {TallyRow{std::make_shared<CatalogueProduct>(), 2, 0}};
    s.TallyCatalogue = std::make_shared<Catalogue>();

    s.ResetSurveyState();

    QCOMPARE(s.CurrentPatientId, 0);
    QVERIFY(s.CurrentPatientName.isEmpty());
    QCOMPARE(s.CurrentPatientSex, 0);
    QCOMPARE(s.CurrentPatientVegetarian, 0);
    QCOMPARE(s.CurrentSurveyId, 0);
    QVERIFY(s.SurveyAnswers.isEmpty());
    // GroupTotals returns to an all-zero array of GroupCount entries.
    QCOMPARE(s.GroupTotals, (std::array<int, GroupCount>{}));
    QVERIFY(s.PrimaryGroup.isEmpty());
    QCOMPARE(s.PrimaryGroupTotal, 0);
    QVERIFY(s.SecondaryGroup.isEmpty());
    QCOMPARE(s.SecondaryGroupTotal, 0);
    QVERIFY(s.SurveyTmp.isEmpty());
    // The shared catalogue pointer is released, not just emptied.
    QVERIFY(!s.TallyCatalogue);
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication; no test here uses widgets.
QTEST_GUILESS_MAIN(TestSurveyStore)
#include "tst_surveystore.moc"
