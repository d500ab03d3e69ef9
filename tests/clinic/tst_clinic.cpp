/*
 * Unit tests for the clinic record with no window open. They cover the order in which
 * Clinic::Validate reports the first missing field, the casing ProperCase gives typed text, which
 * two-letter codes CheckState accepts, and how Clinic::Save and Clinic::Load handle the rows of
 * the CoData table. Validation rows start from the fully filled fullClinic and overwrite chosen
 * fields through blank. The storage tests run on a fresh TestEnv database, which starts with no
 * clinic row.
 */
#include "clinic/CheckState.h"
#include "clinic/Clinic.h"
#include "support/TestEnv.h"

#include <QTest>

namespace {

// A clinic that passes validation, as the last validationOrder row shows; only the first of the
// five CoPrac entries is filled, and the other four stay empty.
ClinicData fullClinic() {
    ClinicData c;
    c.CoName = QStringLiteral("Harbor Wellness");
    c.CoAddress = QStringLiteral("12 Pier Road");
    c.CoCity = QStringLiteral("Portland");
    c.CoState = QStringLiteral("ME");
    c.CoZip = QStringLiteral("04101");
    c.CoPhone = QStringLiteral("(207) 555-0100");
    c.CoFax = QStringLiteral("(207) 555-0101");
    c.CoPrac = {QStringLiteral("Dr Jane Reed"), {}, {}, {}, {}};
    return c;
}

// Sets the ClinicData member matching a short field key to with; a key it does not know leaves c
// unchanged, and "prac1" reaches only CoPrac[0].
void blank(ClinicData& c, const QString& field, const QString& with) {
    if (field == QLatin1String("name"))
        c.CoName = with;
    else if (field == QLatin1String("address"))
        c.CoAddress = with;
    else if (field == QLatin1String("city"))
        c.CoCity = with;
    else if (field == QLatin1String("state"))
        c.CoState = with;
    else if (field == QLatin1String("zip"))
        c.CoZip = with;
    else if (field == QLatin1String("phone"))
        c.CoPhone = with;
    else if (field == QLatin1String("fax"))
        c.CoFax = with;
    else if (field == QLatin1String("prac1"))
        c.CoPrac[0] = with;
}

} // namespace

class TestClinic : public QObject {
    Q_OBJECT
private slots:
    void validationOrder_data();
    void validationOrder();
    void properCase_data();
    void properCase();
    void checkState_data();
    void checkState();
    void savingKeepsOneRow();
    void savingOverwritesTheFirstOfSeveralRows();
};

void TestClinic::validationOrder_data() {
    QTest::addColumn<QStringList>("blanked");
    QTest::addColumn<QString>("with"); // what the blanked fields hold
    QTest::addColumn<QString>("message");
    const QStringList all{"name", "address", "city", "state", "zip", "phone", "fax", "prac1"};
    // Rows blank several fields at once so that only the earliest field in the check order may be
    // named; for example, blanking city and fax must report city, which shows that city is checked
    // before fax.
    QTest::newRow("everything empty") << all << ""
                                      << "Clinic name must be entered.";
    QTest::newRow("address and all after it") << all.mid(1) << ""
                                              << "Clinic address must be entered.";
    QTest::newRow("city and fax") << QStringList{"city", "fax"} << ""
                                  << "Clinic city must be entered.";
    QTest::newRow("state and practitioner") << QStringList{"state", "prac1"} << ""
                                            << "Clinic state must be entered.";
    QTest::newRow("zip and phone") << QStringList{"zip", "phone"} << ""
                                   << "Clinic zip code must be entered.";
    QTest::newRow("phone") << QStringList{"phone"} << ""
                           << "Clinic phone must be entered.";
    // A phone holding nothing but its punctuation "() -" counts as missing; fax holds the same,
    // yet the phone message is expected because phone is checked first.
    QTest::newRow("phone box showing only its punctuation") << QStringList{"phone", "fax"} << "() -"
                                                            << "Clinic phone must be entered.";
    QTest::newRow("fax") << QStringList{"fax"} << ""
                         << "Clinic fax must be entered.";
    QTest::newRow("first practitioner") << QStringList{"prac1"} << ""
                                        << "At least one clinican must be entered.";
    // With no field blanked, Validate is expected to return nothing, which proves that
    // practitioners two to five are optional.
    QTest::newRow("practitioners 2 to 5 may stay empty") << QStringList{} << ""
                                                         << "";
}

void TestClinic::validationOrder() {
    QFETCH(QStringList, blanked);
    QFETCH(QString, with);
    QFETCH(QString, message);
    ClinicData c = fullClinic();
    for (const QString& field : blanked)
        blank(c, field, with);
    const auto problem = Clinic::Validate(c);
    // An empty result is mapped to a null QString, which compares equal to the empty message of
    // the last row.
    QCOMPARE(problem ? problem->message : QString(), message);
}

void TestClinic::properCase_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower case") << "harbor wellness center"
                                << "Harbor Wellness Center";
    QTest::newRow("upper case") << "HARBOR WELLNESS"
                                << "Harbor Wellness";
    // Every letter after the first of a word is lowered, so an inner capital as in McDonald is not
    // kept.
    QTest::newRow("inner capital is lost") << "Dr McDonald"
                                           << "Dr Mcdonald";
    // An apostrophe or hyphen does not start a new word, so the letters after it stay lower case.
    QTest::newRow("apostrophe and hyphen are inside a word") << "o'brien-smith"
                                                             << "O'brien-smith";
    QTest::newRow("house number") << "12 pier road"
                                  << "12 Pier Road";
    // Leading, doubled and trailing spaces are kept as typed, and the letter after each space is
    // raised.
    QTest::newRow("spaces kept as typed") << "  two  words "
                                          << "  Two  Words ";
    // Letters outside ASCII are raised and lowered too, not only a to z.
    QTest::newRow("accented letters") << QString::fromUtf8("\u00e9lise \u00c5NGSTR\u00d6M")
                                      << QString::fromUtf8("\u00c9lise \u00c5ngstr\u00f6m");
    QTest::newRow("empty") << ""
                           << "";
}

void TestClinic::properCase() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(ProperCase(typed), shown);
}

void TestClinic::checkState_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("state") << "CA" << true;
    // Both ends of the accepted list, the district and a territory are all valid; the tx row shows
    // that the check ignores case.
    QTest::newRow("first of the list") << "AK" << true;
    QTest::newRow("last of the list") << "WY" << true;
    QTest::newRow("district") << "DC" << true;
    QTest::newRow("territory") << "PR" << true;
    QTest::newRow("lower case") << "tx" << true;
    QTest::newRow("no such state") << "ZZ" << false;
    QTest::newRow("a province") << "ON" << false;
    QTest::newRow("one letter") << "C" << false;
    QTest::newRow("three letters") << "CAL" << false;
    QTest::newRow("empty") << "" << false;
    // The first character only looks like a Latin letter, so the code must be refused even though
    // it reads the same on screen.
    QTest::newRow("look-alike letters") << QString::fromUtf8("\u0421A") << false; // Cyrillic Es
}

void TestClinic::checkState() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(CheckState(text), valid);
}

// Load on an empty table gives no value, and one Save creates the row. A second Save of changed
// data replaces that row instead of adding another, so the count stays 1 and Load returns the
// second version, including practitioner five.
void TestClinic::savingKeepsOneRow() {
    TestEnv env;
    QVERIFY(!Clinic::Load(env.db));
    ClinicData first = fullClinic();
    Clinic::Save(env.db, first);
    QCOMPARE(Clinic::Load(env.db), first);

    ClinicData second = first;
    second.CoCity = QStringLiteral("Bangor");
    second.CoPrac[4] = QStringLiteral("dr lowe");
    Clinic::Save(env.db, second);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM CoData")).toInt(), 1);
    QCOMPARE(Clinic::Load(env.db), second);
}

void TestClinic::savingOverwritesTheFirstOfSeveralRows() {
    TestEnv env;
    // An old database with a stray second row: readers use the first, so saving writes there.
    env.db.exec(QStringLiteral("INSERT INTO CoData (CoName) VALUES ('Old Name')"));
    env.db.exec(QStringLiteral("INSERT INTO CoData (CoName) VALUES ('Stray')"));
    // Load returns Old Name, the row inserted first, and not the stray row.
    const ClinicData loaded = *Clinic::Load(env.db);
    QCOMPARE(loaded.CoName, QStringLiteral("Old Name"));
    // Fields the INSERT did not set come back as empty strings, not as missing values.
    QVERIFY(loaded.CoCity.isEmpty()); // a Null field reads as empty

    Clinic::Save(env.db, fullClinic());
    QCOMPARE(Clinic::Load(env.db), fullClinic());
    // The highest ID still holds Stray, so Save changed only the first row, and the table keeps
    // both rows.
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT CoName FROM CoData ORDER BY ID DESC")).toString(),
             QStringLiteral("Stray"));
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM CoData")).toInt(), 2);
}

QTEST_MAIN(TestClinic)
#include "tst_clinic.moc"
