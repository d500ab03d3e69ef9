/*
 * Checks the DoseCalc helpers with Qt data-driven tests: each *_data slot fills a table of named
 * columns and rows, and its partner slot fetches those columns by name and checks one helper per
 * row. FigureDate turns bottles, bottle size, pills per dose and doses per day into a refill
 * instant, which is then checked against its stored text through DateText in both directions. The
 * clock-gap cases swap the process time zone through LocalZone for the length of one row, while
 * the other date cases rely on the European zone the test is run in. The remaining cases cover
 * pipe-list reading, bottle-size checking, schedule totals, rewriting counts in instruction text,
 * and choosing bottle counts.
 */
#include "data/DateText.h"
#include "supplements/BotCounter.h"
#include "supplements/DoseCalc.h"

#include <QTest>
#include <QTimeZone>
#include <ctime>
#include <limits>

using namespace DoseCalc;

namespace {

// The local zone set for one case and put back afterwards.
class LocalZone {
public:
    // Whether TZ was set, and its value, are recorded before it is overwritten, so the destructor
    // can tell an unset variable from an empty one.
    explicit LocalZone(const QByteArray& zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        // tzset makes the C library read TZ again; without it, local-time conversions in this
        // process would keep using the zone that was loaded earlier.
        tzset();
    }
    ~LocalZone() {
        // Restores the earlier TZ, or removes it if there was none, then calls tzset again so the
        // cases that follow see the original zone.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Set only when TZ existed before the constructor ran; m_old is used only in that case.
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestDoseCalc : public QObject {
    Q_OBJECT
private slots:
    void refillDate_data();
    void refillDate();
    void refillInAClockGap_data();
    void refillInAClockGap();
    void noDoseNoDate();
    void pipeLists_data();
    void pipeLists();
    void bottleSizesAreChecked_data();
    void bottleSizesAreChecked();
    void totals_data();
    void totals();
    void instructionReplacers_data();
    void instructionReplacers();
    void bottleCounts_data();
    void bottleCounts();
};

// Each row expects the course to last bottles × size ÷ (pills × doses) days, counted from midnight
// of today, with any fraction of a day shown as clock time.
void TestDoseCalc::refillDate_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("bottles");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pills");
    QTest::addColumn<int>("doses");
    QTest::addColumn<QString>("stored");
    const QDate day(2026, 12, 13);
    // 1 × 90 pills ÷ (1 × 3) a day is 30 days, and 13 December 2026 plus 30 days is 12 January
    // 2027.
    QTest::newRow("1 x 90 at 1 x 3: 30 days") << day << 1 << 90 << 1 << 3 << "2027-01-12 00:00:00";
    // 2 × 90 = 180 pills ÷ (2 × 2) a day is 45 days, and 13 December 2026 plus 45 days is 27
    // January 2027.
    QTest::newRow("2 x 90 at 2 x 2: 45 days") << day << 2 << 90 << 2 << 2 << "2027-01-27 00:00:00";
    // 90 ÷ 4 is 22.5 days, so the half day appears as 12:00 on 4 January 2027.
    QTest::newRow("1 x 90 at 2 x 2: half a day is noon") << day << 1 << 90 << 2 << 2 << "2027-01-04 12:00:00";
    // 90 ÷ 7 is 12.857142… days: 12 days reaches 25 December, and 0.857142 × 24 h is 20 h 34 min
    // 17 s, with the seconds cut off.
    QTest::newRow("90 at 1 x 7: the fraction as clock time") << day << 1 << 90 << 1 << 7 << "2026-12-25 20:34:17";
    // A size of 0 gives no days, so the refill falls at midnight of today.
    QTest::newRow("powder: size 0 is today") << day << 1 << 0 << 1 << 1 << "2026-12-13 00:00:00";
    // The test runs in a European zone (see CMakeLists): summer time starts on 29 March 2026,
    // and a course across it still ends at noon.
    QTest::newRow("across the change to summer time")
        << QDate(2026, 3, 20) << 1 << 90 << 2 << 2 << "2026-04-11 12:00:00";
    // 20 October plus 22.5 days is 11 November at noon, although the clocks went back on the way;
    // the half day is counted in clock time, not in elapsed seconds.
    QTest::newRow("across the change back") << QDate(2026, 10, 20) << 1 << 90 << 2 << 2 << "2026-11-11 12:00:00";
}

void TestDoseCalc::refillDate() {
    QFETCH(QDate, today);
    QFETCH(int, bottles);
    QFETCH(int, size);
    QFETCH(int, pills);
    QFETCH(int, doses);
    QFETCH(QString, stored);
    // FigureDate returns an empty optional when it cannot give a date, so every row here first
    // asserts that a value came back.
    const std::optional<QDateTime> when = FigureDate(today, bottles, size, pills, doses);
    QVERIFY(when.has_value());
    // Writing the result gives the expected table text, and reading that text back gives an equal
    // QDateTime, so a refill date survives a save and reload unchanged.
    QCOMPARE(DateText::toDb(*when), stored);
    QCOMPARE(DateText::fromDb(stored), *when);
}

void TestDoseCalc::refillInAClockGap_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("bottles");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pills");
    QTest::addColumn<int>("doses");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("skipped"); // a reading the clocks skip that must read as stored
    // New York skips 02:00-03:00 on 9 March 2025.
    const QByteArray newYork("America/New_York");
    // 13 ÷ 12 is 1 day and 2 hours, so 8 March plus that lands on 9 March at 02:00, which does not
    // exist in New York; the expected stored text is 03:00.
    QTest::newRow("New York, 1 x 13 at 1 x 12 ends at 02:00")
        << newYork << QDate(2025, 3, 8) << 1 << 13 << 1 << 12 << "2025-03-09 03:00:00"
        << "2025-03-09 02:00:00";
    // 2 × 361 = 722 pills ÷ 24 a day is 30 days and 2 hours; 7 February 2025 plus 30 days is 9
    // March, which again lands on the skipped 02:00.
    QTest::newRow("New York, 2 x 361 at 4 x 6 ends at 02:00")
        << newYork << QDate(2025, 2, 7) << 2 << 361 << 4 << 6 << "2025-03-09 03:00:00"
        << "2025-03-09 02:30:00";
    // 53 ÷ 48 is 1 day and 2.5 hours, landing at 02:30 inside the gap; the reading one second
    // before the gap ends must also read back as 03:00.
    QTest::newRow("New York, ends at 02:30")
        << newYork << QDate(2025, 3, 8) << 1 << 53 << 4 << 12 << "2025-03-09 03:00:00"
        << "2025-03-09 02:59:59";
    // 27 ÷ 24 is 1 day and 3 hours, which lands exactly on the first valid reading after the gap,
    // so there is no skipped reading to test.
    QTest::newRow("New York, ends at 03:00, just after the gap")
        << newYork << QDate(2025, 3, 8) << 1 << 27 << 2 << 12 << "2025-03-09 03:00:00"
        << "";
    // 17 ÷ 16 is 1 day and 1.5 hours; 01:30 on 2 November happens twice in New York, and the
    // expected text keeps it as 01:30.
    QTest::newRow("New York, ends at 01:30 of the hour that comes twice")
        << newYork << QDate(2025, 11, 1) << 1 << 17 << 1 << 16 << "2025-11-02 01:30:00"
        << "";
    // Santiago skips midnight to 01:00 on 7 September 2025: every whole-day course ending that day.
    const QByteArray santiago("America/Santiago");
    // 90 ÷ 3 is 30 days, so 8 August plus 30 days ends at midnight on 7 September, a time that
    // does not exist in Santiago; the refill moves to 01:00.
    QTest::newRow("Santiago, 30 whole days end at midnight")
        << santiago << QDate(2025, 8, 8) << 1 << 90 << 1 << 3 << "2025-09-07 01:00:00"
        << "2025-09-07 00:00:00";
    // 60 ÷ (2 × 30) is exactly 1 day from 6 September, which again lands on the skipped midnight.
    QTest::newRow("Santiago, 1 whole day ends at midnight")
        << santiago << QDate(2025, 9, 6) << 1 << 60 << 2 << 30 << "2025-09-07 01:00:00"
        << "2025-09-07 00:30:00";
}

// A refill whose clock time the change to summer time skips is kept, at the end of the skip.
void TestDoseCalc::refillInAClockGap() {
    QFETCH(QByteArray, zone);
    QFETCH(QDate, today);
    QFETCH(int, bottles);
    QFETCH(int, size);
    QFETCH(int, pills);
    QFETCH(int, doses);
    QFETCH(QString, stored);
    QFETCH(QString, skipped);
    // The zone stays in force only until the end of this slot, when local goes out of scope, so
    // later rows and slots see the zone the process started with.
    LocalZone local(zone);
    // Confirms that Qt really picked up the changed TZ; without this check, a zone that failed to
    // apply could let the gap rows pass for the wrong reason.
    QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
    const std::optional<QDateTime> when = FigureDate(today, bottles, size, pills, doses);
    QVERIFY(when.has_value());
    // A time that falls in a gap could otherwise produce an invalid QDateTime; the row requires
    // that the result stays valid and that it displays as non-empty text.
    QVERIFY(when->isValid());
    QCOMPARE(DateText::toDb(*when), stored);
    QVERIFY(!DisplayDate(*when).isEmpty());
    // Comparing the table text back to the result shows that the moved time is stored as a real
    // instant, not as the skipped reading.
    QCOMPARE(DateText::fromDb(stored), *when);
    // Such a reading already in the table is not taken for that day's midnight.
    if (!skipped.isEmpty())
        QCOMPARE(DateText::toDb(DateText::fromDb(skipped)), stored);
}

void TestDoseCalc::noDoseNoDate() {
    // The rows below and the European rows of refillDate assume the test process runs in a
    // European zone; this check makes that precondition fail loudly if it does not hold.
    QVERIFY(QTimeZone::systemTimeZoneId().startsWith("Europe/"));
    // A zero pill count or a zero dose count gives no daily use and so no date; the test expects
    // an empty optional rather than a division by zero.
    QVERIFY(!FigureDate(QDate(2026, 1, 1), 1, 90, 0, 3));
    QVERIFY(!FigureDate(QDate(2026, 1, 1), 1, 90, 2, 0));
    // 100 × 32767 pills at 1 a day is 3,276,700 days, roughly 8,971 years after 2026, so the date
    // would pass the year 9999 and no date is expected.
    QVERIFY(!FigureDate(QDate(2026, 1, 1), 100, 32767, 1, 1)); // past the year 9999
    // Stored as the zero date.
    QCOMPARE(DateText::toDb(QDateTime()), DateText::ZeroDate);
    QVERIFY(DisplayDate(QDateTime()).isEmpty());
}

void TestDoseCalc::pipeLists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    // Items come back in reverse order of the text, with the last item first.
    QTest::newRow("last first") << "|90|360|" << QStringList{"360", "90"};
    QTest::newRow("one") << "|0|" << QStringList{"0"};
    QTest::newRow("empty") << "" << QStringList{};
    // Two pipes with nothing between them still form one item, an empty one; text that does not
    // start with a pipe gives no items at all.
    QTest::newRow("one empty item") << "||" << QStringList{""};
    QTest::newRow("not a pipe list") << "90|360" << QStringList{};
}

void TestDoseCalc::pipeLists() {
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QCOMPARE(LoadPipeList(text), shown);
}

// BottleSizes is stricter than LoadPipeList: it returns no value at all unless every item is a
// non-negative integer no larger than 32767, there are at most 16 items, and the text ends with a
// pipe.
void TestDoseCalc::bottleSizesAreChecked_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("two sizes") << "|90|360|" << true << QList<int>{90, 360};
    QTest::newRow("powder") << "|0|" << true << QList<int>{0};
    QTest::newRow("none") << "" << true << QList<int>{};
    // 32767 is the largest size accepted; 40000 in the "too large" row is rejected for the whole
    // list, not just for that one item.
    QTest::newRow("largest") << "|32767|" << true << QList<int>{32767};
    QTest::newRow("sixteen") << QString("|") + QString("1|").repeated(16) << true << QList<int>(16, 1);
    // Sixteen "1|" items are accepted and seventeen are rejected, so the limit is 16 sizes.
    QTest::newRow("seventeen") << QString("|") + QString("1|").repeated(17) << false << QList<int>{};
    QTest::newRow("too large") << "|90|40000|" << false << QList<int>{};
    QTest::newRow("a word") << "|90|large|" << false << QList<int>{};
    QTest::newRow("negative") << "|-5|" << false << QList<int>{};
    // An empty item is accepted as text by LoadPipeList but rejected as a size, because it is not
    // a number.
    QTest::newRow("empty item") << "||" << false << QList<int>{};
    QTest::newRow("no closing pipe") << "|90" << false << QList<int>{};
}

void TestDoseCalc::bottleSizesAreChecked() {
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(QList<int>, sizes);
    const std::optional<QList<int>> read = BottleSizes(text);
    QCOMPARE(read.has_value(), readable);
    if (readable)
        QCOMPARE(*read, sizes);
}

// The limit in each row is pills × doses, and the row fits when the eight scheduling fields add up
// to no more than that limit.
void TestDoseCalc::totals_data() {
    QTest::addColumn<QString>("pills");
    QTest::addColumn<QString>("doses");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("limit");
    // 2 + 2 + 2 = 6 with a limit of 2 × 3 = 6: a sum equal to the limit fits.
    QTest::newRow("exactly the limit") << "2"
                                       << "3" << QStringList{"2", "2", "0", "0", "0", "2", "0", "0"} << true << 6;
    // A single field of 7 is over the limit of 6.
    QTest::newRow("one over") << "2"
                              << "3" << QStringList{"0", "7", "0", "0", "0", "0", "0", "0"} << false << 6;
    QTest::newRow("empty boxes count 0") << "1"
                                         << "1" << QStringList{"", "1", "", "", "", "", "", ""} << true << 1;
    // 8 × 999 = 7992, which is within the limit of 100 × 100 = 10000.
    QTest::newRow("largest boxes") << "100"
                                   << "100" << QStringList{"999", "999", "999", "999", "999", "999", "999", "999"}
                                   << true << 10000;
}

void TestDoseCalc::totals() {
    QFETCH(QString, pills);
    QFETCH(QString, doses);
    QFETCH(QStringList, times);
    QFETCH(bool, fits);
    QFETCH(int, limit);
    const TotalsCheck check = CheckScheduleTotals(pills, doses, times);
    QCOMPARE(check.fits, fits);
    QCOMPARE(check.limit, limit);
    // The message text does not depend on the row, so the same check runs in every row.
    QCOMPARE(TotalsMessage(6), QStringLiteral("The total in all scheduling fields can not be more than 6."));
}

void TestDoseCalc::instructionReplacers_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("after");
    const QString sentence = QStringLiteral("Take 2 supplement(s) 3 times per day.");
    // ReplacePills and ReplaceDoses receive only the new count; the rows expect a change only
    // where a standalone number in the text differs from the new count by one.
    QTest::newRow("pills up") << "pills" << sentence << 2 << 3 << "Take 3 supplement(s) 3 times per day.";
    QTest::newRow("pills down") << "pills" << sentence << 2 << 1 << "Take 1 supplement(s) 3 times per day.";
    QTest::newRow("doses up") << "doses"
                              << "Take 3 supplement(s) 3 times per day." << 3 << 4
                              << "Take 3 supplement(s) 4 times per day.";
    QTest::newRow("doses of a powder") << "doses"
                                       << "Take 1 scoop(s) 2 times per day." << 2 << 3
                                       << "Take 1 scoop(s) 3 times per day.";
    QTest::newRow("doses of a liquid") << "doses"
                                       << "Take 1 dropperful(s) 3 times per day." << 3 << 2
                                       << "Take 1 dropperful(s) 2 times per day.";
    // Only the number changes, so "take" keeps its lower-case letter.
    QTest::newRow("letter case kept") << "pills"
                                      << "take 2 with water" << 2 << 3 << "take 3 with water";
    // "20" is not taken as the number 2, because only a whole number is matched.
    QTest::newRow("a longer number is left") << "pills"
                                             << "Take 20 drops" << 2 << 3 << "Take 20 drops";
    // Going from 2 to 5 is more than one step away, so the text is expected to stay as it was.
    QTest::newRow("a jump is not followed") << "pills" << sentence << 2 << 5 << sentence;
    // ReplaceBottles appends " sending N bottles" when the count rises from 1, rewrites an
    // existing phrase, and removes the phrase when the count falls to 1.
    QTest::newRow("bottles 1 to 2 appends") << "bottles"
                                            << "Take with food." << 1 << 2 << "Take with food. sending 2 bottles";
    QTest::newRow("bottles 2 to 3 replaces")
        << "bottles"
        << "Take with food. sending 2 bottles" << 2 << 3 << "Take with food. sending 3 bottles";
    // The phrase is found regardless of letter case and is rewritten in lower case.
    QTest::newRow("bottles 3 to 2 replaces")
        << "bottles"
        << "Take with food. Sending 3 Bottles" << 3 << 2 << "Take with food. sending 2 bottles";
    QTest::newRow("bottles 2 to 1 removes") << "bottles"
                                            << "Take with food. sending 2 bottles" << 2 << 1 << "Take with food.";
    QTest::newRow("bottles typed 1 to 5") << "bottles"
                                          << "Eat." << 1 << 5 << "Eat. sending 5 bottles";
}

void TestDoseCalc::instructionReplacers() {
    QFETCH(QString, kind);
    QFETCH(QString, before);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, after);
    // kind selects the helper; any other value, here "bottles", goes to ReplaceBottles, which is
    // the only one of the three that is given from.
    if (kind == QLatin1String("pills"))
        QCOMPARE(ReplacePills(before, to), after);
    else if (kind == QLatin1String("doses"))
        QCOMPARE(ReplaceDoses(before, to), after);
    else
        QCOMPARE(ReplaceBottles(before, from, to), after);
}

void TestDoseCalc::bottleCounts_data() {
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("pills");
    QTest::addColumn<int>("doses");
    // Per row shown: bottles, left over, size; 0 bottles means no option.
    QTest::addColumn<QList<BottleOption>>("rows");
    // The course needs 30 × 1 × 3 = 90 pills: one 90-size bottle is used up exactly, one 360-size
    // bottle leaves 270, and the third slot holds no option.
    QTest::newRow("30 days, 1 x 3") << QList<int>{90, 360} << 30 << 1 << 3
                                    << QList<BottleOption>{{1, 0, 90}, {1, 270, 360}, {}};
    // The course needs 90 × 2 × 3 = 540 pills: six 90-size bottles are exact, and two 360-size
    // bottles hold 720 pills, leaving 180.
    QTest::newRow("90 days, 2 x 3") << QList<int>{90, 360} << 90 << 2 << 3
                                    << QList<BottleOption>{{6, 0, 90}, {2, 180, 360}, {}};
    // The course needs 90 × 10 × 3 = 2700 pills, which is 30 bottles of 90; that is more than 17,
    // so there is no option.
    QTest::newRow("more than 17 bottles") << QList<int>{90} << 90 << 10 << 3 << QList<BottleOption>{{}, {}};
    // The course needs 34 × 10 × 3 = 1020 pills, which is exactly 17 bottles of 60, the largest
    // count still offered.
    QTest::newRow("exactly 17 bottles") << QList<int>{60} << 34 << 10 << 3 << QList<BottleOption>{{17, 0, 60}};
    QTest::newRow("powder") << QList<int>{0} << 30 << 1 << 1 << QList<BottleOption>{{}, {}};
    // 900,000 pills: far past what a 16-bit count holds; counted, just not coverable.
    QTest::newRow("largest course") << QList<int>{32767} << 90 << 100 << 100 << QList<BottleOption>{{}};
    // The course needs 90 × 100 × 60 = 540,000 pills; 17 bottles hold 557,039, leaving 17,039,
    // whereas the largest course (900,000 pills) would need 28 bottles.
    QTest::newRow("largest coverable") << QList<int>{32767} << 90 << 100 << 60
                                       << QList<BottleOption>{{17, 17039, 32767}};
    // 2^22 days x 2^21 x 2^21 pills is 2^64: a 64-bit product comes back round to 0.
    QTest::newRow("a course past 64 bits")
        << QList<int>{90} << 4194304 << 2097152 << 2097152 << QList<BottleOption>{{}, {}};
    // 17 bottles of the largest size a count can hold: exactly covered, and one course more is not.
    constexpr int most = std::numeric_limits<int>::max();
    // The course needs 1 × 17 × most pills, which is exactly 17 bottles of size most; the product
    // is well past int, yet it is counted exactly.
    QTest::newRow("17 of the largest size")
        << QList<int>{most} << 1 << 17 << most << QList<BottleOption>{{17, 0, most}};
    // Twice that course needs 34 bottles, so there is no option.
    QTest::newRow("past 17 of the largest size") << QList<int>{most} << 2 << 17 << most << QList<BottleOption>{{}};
    // A negative pill count is expected to give no option rather than a negative bottle count.
    QTest::newRow("a negative count") << QList<int>{90} << 30 << -1 << 3 << QList<BottleOption>{{}, {}};
}

void TestDoseCalc::bottleCounts() {
    QFETCH(QList<int>, sizes);
    QFETCH(int, days);
    QFETCH(int, pills);
    QFETCH(int, doses);
    QFETCH(QList<BottleOption>, rows);
    const BottleOptions got = FindBestBotCount(sizes, days, pills, doses);
    // Only as many slots as the row lists are compared; any slots of the result beyond those are
    // not checked.
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(got[size_t(i)], rows[i]);
}

// There are no widgets here, so the test needs no application object.
QTEST_APPLESS_MAIN(TestDoseCalc)
#include "tst_dosecalc.moc"
