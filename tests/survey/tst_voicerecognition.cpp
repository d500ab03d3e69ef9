/*
 * Tests the speech side of voice entry: VoiceGrammar's spoken forms and their mapping back to
 * command phrases, set-up failure without a recogniser model, and recognition of synthesised
 * commands. speak() turns text into 16 kHz mono 16-bit raw samples by running espeak-ng and then
 * sox, and adds seeded noise. RecordedInput hands such samples to SphinxVoice as if from a
 * microphone. initTestCase must load the media module first, and the recording tests skip when the
 * tools or model are absent.
 */
#include "core/AppError.h"
#include "survey/MediaModule.h"
#include "survey/SphinxRecognizer.h"
#include "survey/SphinxVoice.h"
#include "survey/VoiceCommand.h"
#include "survey/VoiceGrammar.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// said is the text synthesised; phrase is the command phraseFor must give for what the decoder
// hears.
struct Recording {
    const char* said;
    const char* phrase;
};

// A dozen commands, spoken by a speech synthesiser.
const Recording kRecordings[] = {
    {"one", "1"},
    {"two", "2"},
    {"three", "3"},
    {"skip", "Skip"},
    {"skip one", "Skip 1"},
    {"skip three", "Skip 3"},
    {"skip five", "Skip 5"},
    {"go to eight", "Go To 8"},
    {"go to forty two", "Go To 42"},
    {"go to one fifty", "Go To 150"},
    {"go to two twenty four", "Go To 224"},
    {"go to totals", "Go To totals"},
};

// A recording played through the engine as if from a microphone.
class RecordedInput : public AudioInput {
public:
    // Samples are held as a member so the QBuffer opened over them stays valid until close.
    explicit RecordedInput(QByteArray samples) : m_samples(std::move(samples)) {}
    // Each open makes a new buffer, so reading starts from the first sample.
    QIODevice* open(QString*) override {
        m_buffer = std::make_unique<QBuffer>(&m_samples);
        m_buffer->open(QIODevice::ReadOnly);
        return m_buffer.get();
    }
    void close() override { m_buffer.reset(); }

private:
    QByteArray m_samples;
    std::unique_ptr<QBuffer> m_buffer;
};

// False if the program fails to start, runs past 30 seconds, crashes or exits non-zero.
bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestVoiceRecognition : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void spokenForms_data();
    void spokenForms();
    void everySpokenFormLeadsBackToItsPhrase();
    void missingModelIsNotInstalled();
    void recognisesRecordedCommands();
    void engineListensOffTheInterfaceThread();

private:
    // 16 kHz mono 16-bit samples of text, with a quiet room around it as a microphone hears.
    QByteArray speak(const QString& text);
    bool canRecord();

    QTemporaryDir m_dir;
    QString m_espeak;
    QString m_sox;
    int m_count = 0;
};

void TestVoiceRecognition::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Empty when not on the path; canRecord then makes the recording tests skip, not fail.
    m_espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    m_sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    // The engine listens through the media module the program loads, from the program folder.
    MediaModule::setLocation(
        QDir(qEnvironmentVariable("PELLORA_PROGRAM_DIR")).filePath(QStringLiteral("pellora-media-module.so")));
    QVERIFY(MediaModule::load());
}

bool TestVoiceRecognition::canRecord() {
    return !m_espeak.isEmpty() && !m_sox.isEmpty() && VoiceModel::present(VoiceModel::defaultFolder());
}

QByteArray TestVoiceRecognition::speak(const QString& text) {
    // Counter gives each call its own files (1.wav, 1.raw, 2.wav...) and its own noise seed.
    const QString base = m_dir.filePath(QString::number(++m_count));
    // espeak-ng: US English voice at 140 words a minute into a WAV; sox: to 16000 Hz, one channel,
    // 16-bit signed raw, padded with 0.3 s of silence at each end.
    if (!run(m_espeak, {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("140"),
                        QStringLiteral("-w"), base + QStringLiteral(".wav"), text}) ||
        !run(m_sox,
             {base + QStringLiteral(".wav"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
              QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-e"),
              QStringLiteral("signed-integer"), QStringLiteral("-t"), QStringLiteral("raw"),
              base + QStringLiteral(".raw"), QStringLiteral("pad"), QStringLiteral("0.3"), QStringLiteral("0.3")}))
        return {};
    QFile raw(base + QStringLiteral(".raw"));
    if (!raw.open(QIODevice::ReadOnly))
        return {};
    QByteArray samples = raw.readAll();
    // Synthetic silence is all zeros, which no microphone gives and which upsets the recogniser's
    // noise estimate; a faint hiss, the same on every run.
    QRandomGenerator noise{quint32(m_count)};
    // Bytes / 2 is the sample count; each sample gets noise from -100 to 100 (upper bound
    // exclusive), clamped to the 16-bit range, so 32760 + 50 gives 32767.
    auto* s = reinterpret_cast<qint16*>(samples.data());
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        s[i] = qint16(std::clamp(int(s[i]) + noise.bounded(-100, 101), -32768, 32767));
    return samples;
}

void TestVoiceRecognition::spokenForms_data() {
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QStringList>("forms");
    QTest::newRow("answer") << "2" << QStringList{"two"};
    QTest::newRow("skip") << "Skip" << QStringList{"skip"};
    QTest::newRow("skip 3") << "Skip 3" << QStringList{"skip three"};
    QTest::newRow("teen") << "Go To 13" << QStringList{"go to thirteen"};
    QTest::newRow("tens") << "Go To 40" << QStringList{"go to forty"};
    QTest::newRow("tens and units") << "Go To 99" << QStringList{"go to ninety nine"};
    QTest::newRow("hundred") << "Go To 200" << QStringList{"go to two hundred"};
    // A hundreds number with units has three forms, the last read as digit pairs: 105 is "one oh
    // five", 150 "one fifty".
    QTest::newRow("hundred and units") << "Go To 105"
                                       << QStringList{"go to one hundred five", "go to one hundred and five",
                                                      "go to one oh five"};
    QTest::newRow("read out in pairs") << "Go To 150"
                                       << QStringList{"go to one hundred fifty", "go to one hundred and fifty",
                                                      "go to one fifty"};
    QTest::newRow("last question") << "Go To 224"
                                   << QStringList{"go to two hundred twenty four", "go to two hundred and twenty four",
                                                  "go to two twenty four"};
    QTest::newRow("totals") << "Go To totals" << QStringList{"go to totals"};
}

void TestVoiceRecognition::spokenForms() {
    QFETCH(QString, phrase);
    QFETCH(QStringList, forms);
    // Compares in order, so the spoken forms must come back in this exact sequence.
    QCOMPARE(VoiceGrammar::spokenForms(phrase), forms);
}

void TestVoiceRecognition::everySpokenFormLeadsBackToItsPhrase() {
    const QStringList phrases = VoiceCommand::Phrases();
    // Built from all 234 command phrases; every spoken form must appear word for word in the JSGF
    // grammar text.
    const VoiceGrammar grammar(phrases);
    const QString jsgf = grammar.jsgf();
    for (const QString& phrase : phrases) {
        for (const QString& form : VoiceGrammar::spokenForms(phrase)) {
            QCOMPARE(grammar.phraseFor(form), phrase);
            QVERIFY2(jsgf.contains(form), qPrintable(form));
        }
    }
    // phraseFor ignores case and extra blanks; numbers outside the commands, like 225 or Skip 6,
    // map to nothing.
    QCOMPARE(grammar.phraseFor(QStringLiteral("  Go  to ONE fifty ")), QStringLiteral("Go To 150"));
    QVERIFY(grammar.phraseFor(QStringLiteral("go to two twenty five")).isEmpty());
    QVERIFY(grammar.phraseFor(QStringLiteral("skip six")).isEmpty());
}

void TestVoiceRecognition::missingModelIsNotInstalled() {
    QTemporaryDir empty;
    SphinxVoice voice(empty.path());
    try {
        voice.setInitialized(true);
        QFAIL("set up without a model");
    } catch (const AppError& e) {
        // ControlNotRegistered is one of the numbers the survey window treats as not installed,
        // and the text names the packages to install.
        QCOMPARE(e.number(), ErrorNumber::ControlNotRegistered);
        QVERIFY(e.description().contains(VoicePackages));
    }
    // The decoder alone also refuses a folder with no model.
    QVERIFY_THROWS_EXCEPTION(AppError, SphinxDecoder(empty.path(), QString()));
}

void TestVoiceRecognition::recognisesRecordedCommands() {
    if (!canRecord())
        QSKIP("espeak-ng, sox or the recogniser's model is not installed");
    const VoiceGrammar grammar(VoiceCommand::Phrases());
    SphinxDecoder decoder(VoiceModel::defaultFolder(), grammar.jsgf());
    int right = 0;
    QStringList wrong;
    for (const Recording& r : kRecordings) {
        const QByteArray samples = speak(QString::fromLatin1(r.said));
        QVERIFY(!samples.isEmpty());
        // feed takes the sample count, not bytes, and returns what it recognised so far; finish
        // adds the last utterance.
        QStringList heard =
            decoder.feed(reinterpret_cast<const qint16*>(samples.constData()), samples.size() / qsizetype(2));
        heard << decoder.finish();
        QStringList phrases;
        for (const QString& words : heard)
            phrases << grammar.phraseFor(words);
        // Right only when exactly one phrase was heard and it is the expected one; an extra or
        // split utterance counts as wrong.
        if (phrases == QStringList{QString::fromLatin1(r.phrase)})
            ++right;
        else
            wrong << QStringLiteral("\"%1\" heard as %2").arg(QLatin1String(r.said), heard.join(QStringLiteral(" / ")));
    }
    const int total = int(std::size(kRecordings));
    qInfo("recognised %d of %d recordings (%d%%)%s%s", right, total, right * 100 / total, wrong.isEmpty() ? "" : ": ",
          qPrintable(wrong.join(QStringLiteral(", "))));
    // At least 90%: with 12 recordings right * 10 >= 108 needs 11, so one miss passes.
    QVERIFY2(right * 10 >= total * 9, qPrintable(wrong.join(QStringLiteral(", "))));
}

void TestVoiceRecognition::engineListensOffTheInterfaceThread() {
    if (!canRecord())
        QSKIP("espeak-ng, sox or the recogniser's model is not installed");
    // Two commands with a pause between them, as a user says them one after the other.
    QByteArray stream = speak(QStringLiteral("go to one fifty"));
    // 16000 samples of 2 bytes each make one second of exact silence.
    stream += QByteArray(16000 * 2, '\0'); // a second's pause
    stream += speak(QStringLiteral("two"));
    {
        // speak already added noise, but the appended pause is pure zeros; only zero samples are
        // replaced, with a fixed seed so every run is the same.
        QRandomGenerator noise(7);
        auto* s = reinterpret_cast<qint16*>(stream.data());
        for (qsizetype i = 0; i < stream.size() / 2; ++i)
            if (s[i] == 0)
                s[i] = qint16(noise.bounded(-100, 101));
    }
    QThread* inputThread = nullptr;
    // The factory records the thread that opens the input, which must not be the test's thread.
    SphinxVoice voice(VoiceModel::defaultFolder(), [&]() -> std::unique_ptr<AudioInput> {
        inputThread = QThread::currentThread();
        return std::make_unique<RecordedInput>(stream);
    });
    QSignalSpy heard(&voice, &VoiceEngine::phraseRecognized);
    QSignalSpy failed(&voice, &VoiceEngine::listeningFailed);
    voice.setInitialized(true);
    // The handle returned here is the one commands are added to and listening starts, stops and
    // releases on.
    const int menu = voice.createMenu(QStringLiteral("pellora"), QStringLiteral("CmdList"), 4);
    voice.setEnabled(true);
    for (const QString& phrase : VoiceCommand::Phrases())
        voice.addCommand(menu, 1, phrase, VoiceCommand::Description(phrase), QStringLiteral("listen list"), 0, {});
    voice.startListening(menu);
    // Waits up to 30 s for both utterances, in the order spoken.
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, 30000);
    QCOMPARE(heard.at(0).at(0).toString(), QStringLiteral("Go To 150"));
    QCOMPARE(heard.at(1).at(0).toString(), QStringLiteral("2"));
    QVERIFY(failed.isEmpty());
    QVERIFY(inputThread && inputThread != QThread::currentThread());

    // Nothing more arrives once listening stops, and the list is given back cleanly.
    voice.stopListening(menu);
    voice.releaseMenu(menu);
    QVERIFY(!voice.listening());
}

QTEST_MAIN(TestVoiceRecognition)
#include "tst_voicerecognition.moc"
