#include "ListingParser.h"

#include <QTest>

// Listing lines as servers send them, read into entries.
class TestFtpListing : public QObject {
    Q_OBJECT
private slots:
    void readsListingLines_data();
    void readsListingLines();
    void creationTimeComesFromItsOwnFact();
};

void TestFtpListing::readsListingLines_data() {
    QTest::addColumn<bool>("mlsd");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("written"); // UTC; empty: no time given

    auto row = [](const char* tag, bool mlsd, const char* line, const char* name, qint64 size, bool dir, bool ro,
                  const char* written) {
        QTest::newRow(tag) << mlsd << QString::fromUtf8(line) << true << QString::fromUtf8(name) << size << dir << ro
                           << QString::fromUtf8(written);
    };
    auto none = [](const char* tag, bool mlsd, const char* line) {
        QTest::newRow(tag) << mlsd << QString::fromUtf8(line) << false << QString() << qint64(0) << false << false
                           << QString();
    };

    row("mlsd file", true, "type=file;size=1234;modify=20240102030405;perm=adfrw; report.pdf", "report.pdf", 1234,
        false, false, "2024-01-02 03:04:05");
    row("mlsd name with blanks and ;", true, "modify=20240102030405.5;type=file;size=1; a b;c.txt", "a b;c.txt", 1,
        false, false, "2024-01-02 03:04:05");
    row("mlsd folder", true, "type=dir;size=4096;modify=20231231235959;perm=flcdmpe; Pub", "Pub", 0, true, false,
        "2023-12-31 23:59:59");
    // perm letters as they apply to a file: only "w" lets it be written; "a" appends at most.
    row("mlsd read-only", true, "type=file;size=5;perm=r; ro.txt", "ro.txt", 5, false, true, "");
    row("mlsd append, delete, rename, read", true, "type=file;size=5;perm=adfr; ro.txt", "ro.txt", 5, false, true, "");
    row("mlsd append only", true, "type=file;size=5;perm=a; ap.txt", "ap.txt", 5, false, true, "");
    row("mlsd write only", true, "type=file;size=5;perm=w; wo.txt", "wo.txt", 5, false, false, "");
    row("mlsd no perm letters", true, "type=file;size=5;perm=; np.txt", "np.txt", 5, false, true, "");
    row("mlsd fact names in capitals", true, "Type=File;Size=7;Modify=20240102030405; X.TXT", "X.TXT", 7, false, false,
        "2024-01-02 03:04:05");
    none("mlsd this folder", true, "type=cdir;perm=el; /pub");
    none("mlsd parent folder", true, "type=pdir;perm=el; ..");

    row("unix file", false, "-rw-r--r--   1 owner    group        1234 Mar 10 14:05 notes.txt", "notes.txt", 1234,
        false, false, "2024-03-10 14:05:00");
    row("unix time in last year", false, "-rw-r--r-- 1 owner group 10 Dec 20 10:00 old.txt", "old.txt", 10, false,
        false, "2023-12-20 10:00:00");
    row("unix with year", false, "-rw-r--r-- 1 owner group 10 Jan  5  2021 y.txt", "y.txt", 10, false, false,
        "2021-01-05 00:00:00");
    row("unix folder", false, "drwxr-xr-x   2 owner group 4096 Mar 10 14:05 pub", "pub", 0, true, false,
        "2024-03-10 14:05:00");
    row("unix read-only", false, "-r--r--r-- 1 o g 5 Mar 10 14:05 ro.txt", "ro.txt", 5, false, true,
        "2024-03-10 14:05:00");
    row("unix link", false, "lrwxrwxrwx 1 o g 11 Mar 10 14:05 link -> target.txt", "link", 11, false, false,
        "2024-03-10 14:05:00");
    row("unix blanks in name", false, "-rw-r--r-- 1 o g 5 Mar 10 14:05 my  file.txt", "my  file.txt", 5, false, false,
        "2024-03-10 14:05:00");
    row("unix without group", false, "-rw-r--r-- 1 owner 5 Mar 10 14:05 nogroup.txt", "nogroup.txt", 5, false, false,
        "2024-03-10 14:05:00");
    none("unix total line", false, "total 12");
    none("unix dot", false, "drwxr-xr-x 2 o g 4096 Mar 10 14:05 .");
    none("unix dot dot", false, "drwxr-xr-x 2 o g 4096 Mar 10 14:05 ..");

    row("dos folder", false, "03-10-24  02:05PM       <DIR>          Pub", "Pub", 0, true, false,
        "2024-03-10 14:05:00");
    row("dos file after midnight", false, "03-10-24  12:15AM                 1234 file.txt", "file.txt", 1234, false,
        false, "2024-03-10 00:15:00");
    row("dos four-digit year", false, "12-31-1999  11:59PM  5 y2k.txt", "y2k.txt", 5, false, false,
        "1999-12-31 23:59:00");
}

void TestFtpListing::readsListingLines() {
    QFETCH(bool, mlsd);
    QFETCH(QString, line);
    QFETCH(bool, entry);
    const QDateTime now(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC);

    const auto item = mlsd ? ListingParser::parseMlsdLine(line) : ListingParser::parseListLine(line, now);
    QCOMPARE(item.has_value(), entry);
    if (!entry)
        return;
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, directory);
    QFETCH(bool, readOnly);
    QFETCH(QString, written);
    QCOMPARE(item->Filename, name);
    QCOMPARE(item->FileSize, size);
    QCOMPARE(item->Directory, directory);
    QCOMPARE(item->Normal, !directory && !readOnly);
    QCOMPARE(item->ReadOnly, readOnly);
    if (written.isEmpty())
        QCOMPARE(item->LastWriteTime, clsDirectoryItem::zeroDate());
    else
        QCOMPARE(item->LastWriteTime.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), written);
}

void TestFtpListing::creationTimeComesFromItsOwnFact() {
    const auto item =
        ListingParser::parseMlsdLine(QStringLiteral("type=file;create=20200101000000;modify=20240102030405; f"));
    QVERIFY(item);
    QCOMPARE(item->CreationTime, QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(item->LastWriteTime, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

QTEST_GUILESS_MAIN(TestFtpListing)
#include "tst_ftplisting.moc"
