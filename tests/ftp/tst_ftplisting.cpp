/*
 * Drives ListingParser over single listing lines and through its streaming ListingReader, and
 * checks the clsDirectoryItem fields each one yields. parseMlsdLine reads MLSD fact lines.
 * parseListLine reads Unix-style and DOS-style LIST lines against a caller-given current time and,
 * optionally, an account name. ListingReader takes raw bytes in chunks of any size, cuts them into
 * lines and collects entries until finish(). Later tests check that the reader agrees with the
 * per-line functions on read-only rules and on local times, and that its byte and entry limits
 * fail the whole listing with an error text.
 */
#include "ListingParser.h"

#include <QScopeGuard>
#include <QTest>
#include <ctime>

// Listing lines as servers send them, read into entries.
class TestFtpListing : public QObject {
    Q_OBJECT
private slots:
    void readsListingLines_data();
    void readsListingLines();
    void creationTimeComesFromItsOwnFact();
    void listReadOnlyIsReadForTheAccount_data();
    void listReadOnlyIsReadForTheAccount();
    void readerStreamsWithinLimits_data();
    void readerStreamsWithinLimits();
    void readerLocalTimesMatchPerLineConversion();
};

// One row per listing line. The entry column says whether any clsDirectoryItem is expected at all,
// and the other columns matter only when it is. written is compared as UTC text to the second, so
// the .5 fraction in an MLSD time drops out.
void TestFtpListing::readsListingLines_data() {
    QTest::addColumn<bool>("mlsd");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("written"); // UTC; empty: no time given

    // row always expects an entry. none fills the unused columns with neutral values, because
    // QTest needs a value for every column in every row.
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
    // The name is everything after the first "; ", so it may hold blanks and semicolons. The facts
    // may come in any order.
    row("mlsd name with blanks and ;", true, "modify=20240102030405.5;type=file;size=1; a b;c.txt", "a b;c.txt", 1,
        false, false, "2024-01-02 03:04:05");
    // A folder's own size fact is not kept: the line says 4096, yet the expected size is 0.
    row("mlsd folder", true, "type=dir;size=4096;modify=20231231235959;perm=flcdmpe; Pub", "Pub", 0, true, false,
        "2023-12-31 23:59:59");
    // perm letters as they apply to a file: only "w" lets it be written; "a" appends at most.
    row("mlsd read-only", true, "type=file;size=5;perm=r; ro.txt", "ro.txt", 5, false, true, "");
    row("mlsd append, delete, rename, read", true, "type=file;size=5;perm=adfr; ro.txt", "ro.txt", 5, false, true, "");
    row("mlsd append only", true, "type=file;size=5;perm=a; ap.txt", "ap.txt", 5, false, true, "");
    row("mlsd write only", true, "type=file;size=5;perm=w; wo.txt", "wo.txt", 5, false, false, "");
    // An empty perm fact holds no w, so the file is read-only.
    row("mlsd no perm letters", true, "type=file;size=5;perm=; np.txt", "np.txt", 5, false, true, "");
    // Fact names match without regard to case. With no perm fact at all the file is not read-only,
    // unlike the empty perm fact above.
    row("mlsd fact names in capitals", true, "Type=File;Size=7;Modify=20240102030405; X.TXT", "X.TXT", 7, false, false,
        "2024-01-02 03:04:05");
    // cdir and pdir name the listed folder and its parent, so neither becomes an entry.
    none("mlsd this folder", true, "type=cdir;perm=el; /pub");
    none("mlsd parent folder", true, "type=pdir;perm=el; ..");

    // LIST times without a year are read against the fixed now of mid-March. "Mar 10" stays in
    // now's year.
    row("unix file", false, "-rw-r--r--   1 owner    group        1234 Mar 10 14:05 notes.txt", "notes.txt", 1234,
        false, false, "2024-03-10 14:05:00");
    // "Dec 20" would lie after mid-March in now's year, so it moves back one year.
    row("unix time in last year", false, "-rw-r--r-- 1 owner group 10 Dec 20 10:00 old.txt", "old.txt", 10, false,
        false, "2023-12-20 10:00:00");
    // A year in place of the clock time gives midnight of that day.
    row("unix with year", false, "-rw-r--r-- 1 owner group 10 Jan  5  2021 y.txt", "y.txt", 10, false, false,
        "2021-01-05 00:00:00");
    // As with MLSD, a folder's size column is reported as 0.
    row("unix folder", false, "drwxr-xr-x   2 owner group 4096 Mar 10 14:05 pub", "pub", 0, true, false,
        "2024-03-10 14:05:00");
    row("unix read-only", false, "-r--r--r-- 1 o g 5 Mar 10 14:05 ro.txt", "ro.txt", 5, false, true,
        "2024-03-10 14:05:00");
    // For a link the name stops before " -> ". The size is the link's own 11 bytes, and the entry
    // is not a folder.
    row("unix link", false, "lrwxrwxrwx 1 o g 11 Mar 10 14:05 link -> target.txt", "link", 11, false, false,
        "2024-03-10 14:05:00");
    // Runs of blanks inside a name are kept as sent.
    row("unix blanks in name", false, "-rw-r--r-- 1 o g 5 Mar 10 14:05 my  file.txt", "my  file.txt", 5, false, false,
        "2024-03-10 14:05:00");
    // Owner and group may be a single column. The size is then found one column earlier, and the
    // line still parses.
    row("unix without group", false, "-rw-r--r-- 1 owner 5 Mar 10 14:05 nogroup.txt", "nogroup.txt", 5, false, false,
        "2024-03-10 14:05:00");
    // The "total" summary line and the "." and ".." folders yield no entry.
    none("unix total line", false, "total 12");
    none("unix dot", false, "drwxr-xr-x 2 o g 4096 Mar 10 14:05 .");
    none("unix dot dot", false, "drwxr-xr-x 2 o g 4096 Mar 10 14:05 ..");
    // A name with a folder part would send a caller into another folder.
    none("unix name with a slash", false, "-rw-r--r-- 1 o g 5 Mar 10 14:05 ../etc/passwd");
    // The slash rule holds for MLSD and DOS names as well. ".." is refused even when typed as a
    // file.
    none("mlsd name with a slash", true, "type=file;size=1; sub/x.txt");
    none("mlsd dot dot as a file", true, "type=file;size=1; ..");
    none("dos name with a slash", false, "03-10-24  12:15AM  5 a/b.txt");
    // A size past 64 bits is a broken listing, never a file of 0 bytes.
    none("mlsd size past 64 bits", true, "type=file;size=99999999999999999999; big.bin");
    none("unix size past 64 bits", false, "-rw-r--r-- 1 o g 99999999999999999999 Mar 10 14:05 big.bin");

    // DOS lines give MM-DD-YY and a 12-hour clock: 02:05PM becomes 14:05 and 12:15AM becomes
    // 00:15. <DIR> in the size column marks a folder.
    row("dos folder", false, "03-10-24  02:05PM       <DIR>          Pub", "Pub", 0, true, false,
        "2024-03-10 14:05:00");
    row("dos file after midnight", false, "03-10-24  12:15AM                 1234 file.txt", "file.txt", 1234, false,
        false, "2024-03-10 00:15:00");
    // A four-digit year is taken as written, and 11:59PM gives 23:59.
    row("dos four-digit year", false, "12-31-1999  11:59PM  5 y2k.txt", "y2k.txt", 5, false, false,
        "1999-12-31 23:59:00");
}

// now is fixed so that yearless Unix rows resolve the same way on any day. It reaches only
// parseListLine, since MLSD times carry their own year.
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
    // Normal is expected exactly when the entry is neither a folder nor read-only.
    QCOMPARE(item->Normal, !directory && !readOnly);
    QCOMPARE(item->ReadOnly, readOnly);
    // Without a modify fact the write time is clsDirectoryItem::zeroDate(), not a null QDateTime.
    if (written.isEmpty())
        QCOMPARE(item->LastWriteTime, clsDirectoryItem::zeroDate());
    else
        QCOMPARE(item->LastWriteTime.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), written);
}

// Read-only follows the account given to parseListLine. When the owner column equals the account,
// only the owner's write bit counts. Otherwise only the bit for others counts, as the first four
// rows show.
void TestFtpListing::listReadOnlyIsReadForTheAccount_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("own, owner may write") << "-rw-r--r-- 1 anna staff 5 Mar 10 14:05 f.txt"
                                          << "anna" << false;
    QTest::newRow("own, owner may not write") << "-r--rw-rw- 1 anna staff 5 Mar 10 14:05 f.txt"
                                              << "anna" << true;
    QTest::newRow("someone else's") << "-rw-r--r-- 1 bert staff 5 Mar 10 14:05 f.txt"
                                    << "anna" << true;
    QTest::newRow("someone else's, all may write") << "-rw-rw-rw- 1 bert staff 5 Mar 10 14:05 f.txt"
                                                   << "anna" << false;
    // Group membership is not in a listing: the group's bit alone does not make it writable.
    QTest::newRow("group may write") << "-rw-rw-r-- 1 bert anna 5 Mar 10 14:05 f.txt"
                                     << "anna" << true;
    // A numeric owner does not match the account name, so the r-- for others makes it read-only.
    QTest::newRow("owner as a number") << "-rw-r--r-- 1 1000 1000 5 Mar 10 14:05 f.txt"
                                       << "anna" << true;
    QTest::newRow("without a group") << "-rw-r--r-- 1 anna 5 Mar 10 14:05 f.txt"
                                     << "anna" << false;
    // With an empty account the owner's bit decides whoever the owner is, as in the single-line
    // rows of readsListingLines.
    QTest::newRow("account unknown") << "-rw-r--r-- 1 bert staff 5 Mar 10 14:05 f.txt"
                                     << "" << false;
    // A DOS line carries no permission bits, so the entry stays writable.
    QTest::newRow("DOS style") << "03-10-24  02:05PM  5 f.txt"
                               << "anna" << false;
}

void TestFtpListing::listReadOnlyIsReadForTheAccount() {
    QFETCH(QString, line);
    QFETCH(QString, user);
    QFETCH(bool, readOnly);
    const QDateTime now(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC);
    const auto item = ListingParser::parseListLine(line, now, user);
    QVERIFY(item);
    QCOMPARE(item->ReadOnly, readOnly);
    // The streaming reader reads it the same way.
    ListingParser::ListingReader reader(false, now, ListingParser::ListingReader::DefaultMaxBytes,
                                        ListingParser::ListingReader::DefaultMaxEntries, user);
    const QByteArray bytes = line.toUtf8() + "\r\n";
    QVERIFY(reader.feed(bytes.constData(), bytes.size()) && reader.finish());
    QCOMPARE(reader.entries().size(), 1);
    QCOMPARE(reader.entries().first().ReadOnly, readOnly);
}

// create and modify fill CreationTime and LastWriteTime separately, both in UTC. The creation time
// is not copied from modify.
void TestFtpListing::creationTimeComesFromItsOwnFact() {
    const auto item =
        ListingParser::parseMlsdLine(QStringLiteral("type=file;create=20200101000000;modify=20240102030405; f"));
    QVERIFY(item);
    QCOMPARE(item->CreationTime, QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(item->LastWriteTime, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

// Each listing goes to an MLSD reader with the given byte and entry limits. names lists the
// entries kept, and error is a prefix of reader.error().
void TestFtpListing::readerStreamsWithinLimits_data() {
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error"); // how it begins; empty: none

    // Each line is 21 bytes ("type=file;" 10, "size=n;" 7, " a" 2, CR LF 2), so three is 63 bytes.
    // That gives exact limits of 63 bytes and 3 entries.
    const QByteArray three("type=file;size=1; a\r\ntype=file;size=2; b\r\ntype=file;size=3; c\r\n");
    // The second line ends in a bare LF and the last one has no line end at all. Both are
    // accepted, the last one by finish().
    QTest::newRow("whole, last line without its end")
        << QByteArray("type=file;size=1; a.txt\r\ntype=dir; pub\ntype=file;size=4; last") << qint64(1000) << 10
        << QStringList{"a.txt", "pub", "last"} << QString();
    // The explicit length 71 keeps the embedded NUL inside the QByteArray. The name stops at the
    // NUL, so "b" survives, while "c/d" and ".." are skipped without failing the listing.
    QTest::newRow("NUL cuts a name; slashes and dots are skipped")
        << QByteArray("type=file;size=2; b\0.exe\r\ntype=file;size=3; c/d\r\ntype=file;size=3; ..\r\n", 71)
        << qint64(1000) << 10 << QStringList{"b"} << QString();
    QTest::newRow("exactly at both limits")
        << three << qint64(three.size()) << 3 << QStringList{"a", "b", "c"} << QString();
    // A broken limit discards every entry, including those of lines read before it.
    QTest::newRow("one byte past the limit")
        << three << qint64(three.size() - 1) << 3 << QStringList() << QStringLiteral("The folder listing is longer");
    QTest::newRow("one entry past the limit")
        << three << qint64(1000) << 2 << QStringList() << QStringLiteral("The folder listing holds more than 2");
    // A size that cannot be read fails the whole stream, whereas a bad name is only skipped.
    QTest::newRow("a size past 64 bits fails it")
        << QByteArray("type=file;size=1; a\r\ntype=file;size=99999999999999999999; b\r\n") << qint64(1000) << 10
        << QStringList() << QStringLiteral("The folder listing gives a size");
}

void TestFtpListing::readerStreamsWithinLimits() {
    QFETCH(QByteArray, listing);
    QFETCH(qint64, maxBytes);
    QFETCH(int, maxEntries);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    // Chunks of every size from 1 to 8 bytes, so lines and CR LF pairs are split everywhere.
    for (int chunk = 1; chunk <= 8; ++chunk) {
        // Each chunk size gets a fresh reader. now is the real clock, since MLSD lines do not
        // depend on it for their year.
        ListingParser::ListingReader reader(true, QDateTime::currentDateTimeUtc(), maxBytes, maxEntries);
        bool ok = true;
        // Feeding stops at the first false, and finish runs only if every chunk was taken. Either
        // failure must come with an expected error.
        for (qsizetype at = 0; ok && at < listing.size(); at += chunk)
            ok = reader.feed(listing.constData() + at, qMin<qsizetype>(chunk, listing.size() - at));
        ok = ok && reader.finish();
        QCOMPARE(ok, error.isEmpty());
        // startsWith on an empty prefix always holds, so this check only bites on rows that expect
        // an error.
        QVERIFY2(reader.error().startsWith(error), qPrintable(reader.error()));
        QStringList got;
        for (const clsDirectoryItem& item : reader.entries())
            got << item.Filename;
        // On failure the expected list is empty, so no partial entries may be left behind.
        QCOMPARE(got, names);
    }
}

void TestFtpListing::readerLocalTimesMatchPerLineConversion() {
    // A zone with a change of offset inside the listing's days.
    const QByteArray oldTz = qgetenv("TZ");
    // TZ and tzset change the process zone that local-time conversion uses in both paths.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    // The guard restores TZ, or removes it if it was unset, on every exit, including an early
    // return from a failed QVERIFY.
    const auto restore = qScopeGuard([&] {
        oldTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldTz);
        ::tzset();
    });
    // The first two lines sit on either side of the offset change. The rest fall on a plain day
    // before it and in summer and winter, so one offset reused for the whole listing would differ
    // from per-line parsing.
    const QStringList lines{"type=file;modify=20240331003000; before", "type=file;modify=20240331013000; after",
                            "type=file;modify=20240330120000; day before", "type=file;modify=20240701120000; summer",
                            "type=file;modify=20241231235959; winter"};
    ListingParser::ListingReader reader(true, QDateTime::currentDateTimeUtc());
    for (const QString& line : lines) {
        const QByteArray bytes = line.toUtf8() + "\r\n";
        QVERIFY(reader.feed(bytes.constData(), bytes.size()));
    }
    QVERIFY(reader.finish());
    QCOMPARE(reader.entries().size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const auto one = ListingParser::parseMlsdLine(lines[i]);
        const QDateTime streamed = reader.entries()[i].LastWriteTime;
        // QDateTime equality compares instants only, so the wall-clock text and offsetFromUtc are
        // compared as well.
        QCOMPARE(streamed, one->LastWriteTime);
        // The same wall-clock time, as a caller shows it.
        QCOMPARE(streamed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t")).left(19),
                 one->LastWriteTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(streamed.offsetFromUtc(), one->LastWriteTime.offsetFromUtc());
    }
}

QTEST_GUILESS_MAIN(TestFtpListing)
#include "tst_ftplisting.moc"
