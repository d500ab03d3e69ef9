// The custom article library: adding, refusing and deleting articles through the maintenance
// screen, the browse screen's search, and what a failed step leaves behind. Articles are real
// files in the test's data folder; the word processor records instead of opening an editor.
#include "core/ErrorTrap.h"
#include "reports/CustomArticles.h"
#include "reports/frmMaintainDocs.h"
#include "support/RecordingEngine.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Article names in the order CustomArticles::all returns them.
QStringList names(Database& db) {
    QStringList out;
    for (const CustomArticles::Article& a : CustomArticles::all(db))
        out << a.name;
    return out;
}

// The expected file for an article, e.g. "diet tips" gives <test folder>/Documents/diet tips.odt.
QString articleFile(TestEnv& env, const QString& name) {
    return QDir(env.folder()).filePath(QStringLiteral("Documents/") + name + QStringLiteral(".odt"));
}

// What the user does to add an article: Add, type, Save.
void addThroughScreen(frmMaintainDocs& screen, const QString& name, const QString& description) {
    // Name and description are typed key by key as a user would, between the Add and Save button
    // clicks.
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    QTest::keyClicks(screen.nameBox(), name);
    QTest::keyClicks(screen.descriptionBox(), description);
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
}

// A word processor whose documents cannot be written.
class FailingSave : public RecordingEngine {
public:
    // Only saveAs is overridden, so every other engine call is still recorded. The message carries
    // the file name, e.g. "Disk full writing sleep.odt", which the failed-step test checks.
    void saveAs(const QString& path) override {
        throw AppError(ErrorNumber::DocumentFailed, QStringLiteral("Disk full writing ") + QFileInfo(path).fileName());
    }
};

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows that its same-named test
// reads with QFETCH.
class TestArticles : public QObject {
    Q_OBJECT
private slots:
    void addingMakesTheFolderTheDocumentAndTheRow();
    void aNameIsRefusedBeforeAnythingIsMade_data();
    void aNameIsRefusedBeforeAnythingIsMade();
    void aFailedStepLeavesNeitherRowNorFile();
    void deletingTakesOnlyThatArticle();
    void searchTakesTheTextAsTyped_data();
    void searchTakesTheTextAsTyped();
    void overlongSearchFindsNothingAndGoesOn_data();
    void overlongSearchFindsNothingAndGoesOn();
};

void TestArticles::addingMakesTheFolderTheDocumentAndTheRow() {
    TestEnv env;
    RecordingEngine engine;
    // The Documents folder is absent before the screen exists, so the first save has to create it.
    QVERIFY(!QFileInfo::exists(QDir(env.folder()).filePath(QStringLiteral("Documents"))));
    frmMaintainDocs screen(*env.session, env.db, engine);
    screen.show();

    // The Documents folder is missing at first: made once, and the article created again.
    addThroughScreen(screen, QStringLiteral("Diet Tips"), QStringLiteral("Eating well"));
    QCOMPARE(env.messages.texts(), QStringList());
    // The name typed as "Diet Tips" is stored in lower case.
    QCOMPARE(names(env.db), QStringList{QStringLiteral("diet tips")});
    QVERIFY(QFileInfo(articleFile(env, QStringLiteral("diet tips"))).isFile());
    // Filtering on "edit " keeps only the calls that open an editor: exactly one, for the
    // lower-cased file name.
    QCOMPARE(engine.calls.filter(QStringLiteral("edit ")), QStringList{QStringLiteral("edit diet tips.odt")});
    // After a successful add, the name box is locked and no document name is left pending.
    QVERIFY(!screen.nameBox()->isEnabled());
    QCOMPARE(env.session->PendingDocumentName, QString());

    // The same name in any letter case is refused, and nothing changes.
    addThroughScreen(screen, QStringLiteral("DIET Tips"), QStringLiteral("Again"));
    // The typed name is lowered before the check, so "DIET Tips" matches the stored "diet tips",
    // and the message quotes the lowered form.
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("Article or Document diet tips already exists, please "
                                                              "select a differant name.")});
    QCOMPARE(names(env.db), QStringList{QStringLiteral("diet tips")});
    // Still one editor call, so no second document was opened.
    QCOMPARE(engine.calls.filter(QStringLiteral("edit ")).size(), 1);
    // The unique index holds even where the screen's check is passed by.
    QVERIFY_THROWS_EXCEPTION(AppError, CustomArticles::addRow(env.db, QStringLiteral("Diet TIPS"), {}));
}

void TestArticles::aNameIsRefusedBeforeAnythingIsMade_data() {
    QTest::addColumn<QString>("name");
    // Each row breaks one naming rule: empty, a folder separator of either kind, a leading dot, or
    // a control character.
    QTest::newRow("empty") << QString();
    QTest::newRow("folder part") << QStringLiteral("notes/diet");
    QTest::newRow("back slash") << QStringLiteral("notes\\diet");
    QTest::newRow("parent folder") << QStringLiteral("..diet");
    QTest::newRow("hidden file") << QStringLiteral(".diet");
    QTest::newRow("control character") << QStringLiteral("diet\ttips");
}

void TestArticles::aNameIsRefusedBeforeAnythingIsMade() {
    QFETCH(QString, name);
    TestEnv env;
    RecordingEngine engine;
    frmMaintainDocs screen(*env.session, env.db, engine);
    screen.show();
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    screen.nameBox()->setText(name);
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    // A refusal gives exactly one message and creates no row, makes no engine call and no folder.
    QCOMPARE(env.messages.entries.size(), 1);
    QVERIFY(names(env.db).isEmpty());
    QVERIFY(engine.calls.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(env.folder()).filePath(QStringLiteral("Documents"))));
    // Still in the box for another try.
    QVERIFY(screen.nameBox()->isEnabled());
    // MaxNameLength is inclusive: a name of exactly that many letters raises no problem, and one
    // letter more does.
    QVERIFY(!CustomArticles::nameProblem(QString(CustomArticles::MaxNameLength, u'a')));
    QVERIFY(CustomArticles::nameProblem(QString(CustomArticles::MaxNameLength + 1, u'a')));
}

void TestArticles::aFailedStepLeavesNeitherRowNorFile() {
    TestEnv env;
    Session& s = *env.session;
    // The folder is made beforehand, so the first failure comes from saveAs alone.
    QDir(env.folder()).mkpath(QStringLiteral("Documents"));

    // The document cannot be written: no row.
    FailingSave failing;
    bool recorded = false;
    // The document is written before the row is recorded: when saving throws, CreateNewEd returns
    // false without calling the callback and reports the error once.
    QVERIFY(!CreateNewEd(s, failing, QStringLiteral("sleep"), [&] { recorded = true; }));
    QVERIFY(!recorded);
    QCOMPARE(env.messages.entries.size(), 1);
    QVERIFY(env.messages.lastText().contains(QLatin1String("Disk full writing sleep.odt")));

    // The row cannot be added: the document goes again and no editor opens.
    RecordingEngine engine;
    // Here saving succeeds but the row callback throws. CreateNewEd returns false, removes the
    // file just written and opens no editor.
    QVERIFY(!CreateNewEd(s, engine, QStringLiteral("sleep"),
                         [] { throw AppError(ErrorNumber::DocumentFailed, QStringLiteral("No room for the row")); }));
    QVERIFY(!QFileInfo::exists(articleFile(env, QStringLiteral("sleep"))));
    QVERIFY(engine.calls.filter(QStringLiteral("edit ")).isEmpty());
    QVERIFY(names(env.db).isEmpty());
}

void TestArticles::deletingTakesOnlyThatArticle() {
    TestEnv env;
    RecordingEngine engine;
    frmMaintainDocs screen(*env.session, env.db, engine);
    screen.show();
    // "diet" is a prefix of "diet tips", so deleting "diet" must match the whole name.
    for (const QString& name : {QStringLiteral("diet tips"), QStringLiteral("diet"), QStringLiteral("sleep")})
        addThroughScreen(screen, name, name + QStringLiteral(" text"));
    QCOMPARE(names(env.db).size(), 3);

    // Picks the article as the browse screen would. It is picked again before the second attempt.
    screen.takeArticle({QStringLiteral("diet"), QStringLiteral("diet text")});
    auto* remove = screen.findChild<QPushButton*>(QStringLiteral("cmdDelete"));
    // No: everything stays.
    env.messages.answers.enqueue(Messages::Answer::No);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(names(env.db).size(), 3);

    screen.takeArticle({QStringLiteral("diet"), QStringLiteral("diet text")});
    env.messages.answers.enqueue(Messages::Answer::Yes);
    QTest::mouseClick(remove, Qt::LeftButton);
    // The last message is the confirmation question naming the article.
    QCOMPARE(env.messages.lastText(), QStringLiteral("Are you sure you want to delete the document titled 'diet'?"));
    QCOMPARE(names(env.db), (QStringList{QStringLiteral("diet tips"), QStringLiteral("sleep")}));
    // Only the deleted article's file is gone, and the other two remain on disk.
    QVERIFY(!QFileInfo::exists(articleFile(env, QStringLiteral("diet"))));
    QVERIFY(QFileInfo::exists(articleFile(env, QStringLiteral("diet tips"))));
    QVERIFY(QFileInfo::exists(articleFile(env, QStringLiteral("sleep"))));
    // The name box is emptied after a deletion.
    QVERIFY(screen.nameBox()->text().isEmpty());
}

void TestArticles::searchTakesTheTextAsTyped_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");
    // A match may fall anywhere in the name and in any letter case.
    QTest::newRow("part of a name") << QStringLiteral("tip")
                                    << QStringList{QStringLiteral("diet tips"), QStringLiteral("tip's of the day")};
    QTest::newRow("any letter case") << QStringLiteral("SLEEP") << QStringList{QStringLiteral("sleep")};
    // A quote, a percent sign and an underscore are taken literally, so "_" finds nothing instead
    // of matching every single character.
    QTest::newRow("a quote") << QStringLiteral("'s") << QStringList{QStringLiteral("tip's of the day")};
    QTest::newRow("a percent sign") << QStringLiteral("100%") << QStringList{QStringLiteral("100% natural")};
    QTest::newRow("an underscore") << QStringLiteral("_") << QStringList();
    // Results come back sorted by name: inserted as sleep, tip's, diet, 100%, they list as 100%,
    // diet, sleep, tip's.
    QTest::newRow("empty lists all") << QString()
                                     << QStringList{QStringLiteral("100% natural"), QStringLiteral("diet tips"),
                                                    QStringLiteral("sleep"), QStringLiteral("tip's of the day")};
}

void TestArticles::searchTakesTheTextAsTyped() {
    QFETCH(QString, search);
    QFETCH(QStringList, found);
    TestEnv env;
    for (const QString& name : {QStringLiteral("sleep"), QStringLiteral("tip's of the day"),
                                QStringLiteral("diet tips"), QStringLiteral("100% natural")})
        CustomArticles::addRow(env.db, name, {});
    frmdocbrowse browse(*env.session, env.db);
    QTest::keyClicks(browse.searchBox(), search);
    // The search handler is called directly after typing.
    browse.cmdSearch_Click();
    QStringList shown;
    QAbstractItemModel* model = browse.grid()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, 0).data().toString();
    QCOMPARE(shown, found);
    // OK is enabled only when at least one row is shown.
    QCOMPARE(browse.findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled(), !found.isEmpty());
    // No search, including one with a quote, produces a message.
    QCOMPARE(env.messages.texts(), QStringList());
}

void TestArticles::overlongSearchFindsNothingAndGoesOn_data() {
    QTest::addColumn<QString>("search");
    // Both rows are far longer than any article name.
    QTest::newRow("32,767 percent signs") << QString(32767, u'%');
    QTest::newRow("25,001 accented letters") << QString(25001, QChar(0xe9));
}

// Text pasted past any name's length: the pattern is bounded, so the engine never refuses it.
void TestArticles::overlongSearchFindsNothingAndGoesOn() {
    QFETCH(QString, search);
    TestEnv env;
    CustomArticles::addRow(env.db, QStringLiteral("sleep"), {});
    // The library search alone returns no rows for the full text without throwing.
    QCOMPARE(CustomArticles::search(env.db, search).size(), 0);
    frmdocbrowse browse(*env.session, env.db);
    browse.searchBox()->setText(search);
    // The search box keeps at most 100 characters, so 32,767 pasted characters become 100.
    QCOMPARE(browse.searchBox()->text().size(), 100);
    browse.cmdSearch_Click();
    QCOMPARE(browse.grid()->model()->rowCount(), 0);
    // No exit code was recorded, so the program went on running.
    QVERIFY(env.exitCodes.isEmpty());
}

// QTEST_MAIN creates the application and runs every test slot. The moc include provides the
// meta-object code that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(TestArticles)
#include "tst_articles.moc"
