// The education documents as they come out of the office: each one prints on one page (two
// only when both are full), so a closing line or an empty box never spills onto a page of its
// own. Needs LibreOffice; skipped without it.
#include "core/AppError.h"
#include "reports/OfficeConverter.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestEducationPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fitsItsPages_data();
    void fitsItsPages();

private:
    QTemporaryDir m_work;
    std::unique_ptr<OfficeConverter> m_office; // one office for all documents
};

void TestEducationPages::initTestCase() {
    QVERIFY(m_work.isValid());
    OfficeConverter::Options options;
    options.cacheFolder = m_work.filePath(QStringLiteral("cache"));
    options.convertTimeoutMs = 30000;
    m_office = std::make_unique<OfficeConverter>(options);
    if (m_office->officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    m_office->warmUp();
}

void TestEducationPages::cleanupTestCase() {
    m_office.reset();
}

void TestEducationPages::fitsItsPages_data() {
    QTest::addColumn<QString>("path");
    const QDir folder(QDir(builtProgramFolder()).filePath(QStringLiteral("documents")));
    const QStringList documents =
        folder.entryList({QStringLiteral("PEG*.fodt"), QStringLiteral("DRG*.fodt")}, QDir::Files, QDir::Name);
    QVERIFY2(documents.size() == 30, qPrintable(folder.path()));
    for (const QString& name : documents)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void TestEducationPages::fitsItsPages() {
    QFETCH(QString, path);
    const QString pdf = m_work.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".pdf"));
    try {
        m_office->toPdf(path, pdf);
    } catch (const AppError& e) {
        QFAIL(qPrintable(e.description()));
    }

    QPdfDocument doc;
    QCOMPARE(doc.load(pdf), QPdfDocument::Error::None);
    QVERIFY2(doc.pageCount() >= 1 && doc.pageCount() <= 2, qPrintable(QString::number(doc.pageCount())));
    if (doc.pageCount() == 2) {
        // A second page is fine when it carries a real share of the text, not a stray line.
        const qsizetype first = doc.getAllText(0).text().simplified().size();
        const qsizetype second = doc.getAllText(1).text().simplified().size();
        QVERIFY2(second * 2 >= first,
                 qPrintable(QStringLiteral("page 2 holds %1 characters against %2 on page 1").arg(second).arg(first)));
    }
}

QTEST_MAIN(TestEducationPages)
#include "tst_education_pages.moc"
