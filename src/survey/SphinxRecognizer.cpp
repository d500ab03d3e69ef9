/*
 * Turns 16 kHz mono 16-bit audio into recognised command phrases. SphinxDecoder wraps a
 * PocketSphinx decoder bound to one JSGF grammar and splits the sample stream into utterances
 * using the decoder's speech detection. SphinxListener owns a decoder, an audio input and a poll
 * timer. It reads whatever the device holds every kPollMs, feeds whole samples, and emits heard
 * per phrase or failed with a message. Builds without PocketSphinx decode nothing. Builds without
 * Qt Multimedia have no default microphone.
 */
#include "survey/SphinxRecognizer.h"
#include "survey/VoiceModel.h"

#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QThread>
#include <QTimer>
#include <cstring>

#ifdef PELLORA_HAVE_POCKETSPHINX
#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#endif
#ifdef PELLORA_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#endif

namespace {

constexpr int kSampleRate = 16000;
// The speech detector judges at the end of each chunk it is given; short chunks keep a whole
// command and the pause after it from slipping through inside one.
constexpr qsizetype kChunk = 512;
// At 16 kHz, about 480 samples arrive between polls.
constexpr int kPollMs = 30;

#ifdef PELLORA_HAVE_MULTIMEDIA
class Microphone : public AudioInput {
public:
    QIODevice* open(QString* error) override {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            *error = QStringLiteral("No microphone was found.  Connect a microphone and choose Enable Voxima again.");
            return nullptr;
        }
        QAudioFormat format;
        format.setSampleRate(kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // The source is kept as a member so it stays alive while the returned device is read.
        // close() stops and releases it.
        m_source = std::make_unique<QAudioSource>(device, format);
        QIODevice* io = m_source->start();
        // A null device or a reported error both count as failure. The source is dropped so a
        // later open starts fresh.
        if (!io || m_source->error() != QAudio::NoError) {
            *error = QStringLiteral("The microphone could not be opened.");
            m_source.reset();
            return nullptr;
        }
        return io;
    }
    void close() override {
        if (m_source)
            m_source->stop();
        m_source.reset();
    }

private:
    std::unique_ptr<QAudioSource> m_source;
};
#endif

} // namespace

// SphinxDecoder

#ifdef PELLORA_HAVE_POCKETSPHINX
struct SphinxDecoder::Handles {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    // The decoder is freed before the config it was built from.
    ~Handles() {
        if (ps)
            ps_free(ps);
        if (config)
            cmd_ln_free_r(config);
    }
};
#else
struct SphinxDecoder::Handles {};
#endif

SphinxDecoder::SphinxDecoder(const QString& modelFolder, const QString& jsgf) : m_ps(std::make_unique<Handles>()) {
    if (!VoiceModel::present(modelFolder))
        throw VoiceModel::notInstalled();
#ifdef PELLORA_HAVE_POCKETSPHINX
    // Passing null turns off the library's log output.
    err_set_logfp(nullptr);
    const QByteArray hmm = QFile::encodeName(VoiceModel::hmmFolder(modelFolder));
    const QByteArray dict = QFile::encodeName(VoiceModel::dictionary(modelFolder));
    m_ps->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(), nullptr);
    // ps_init runs only on a config that was built. If either step fails, ps stays null and the
    // failure is reported as the model not being installed.
    if (m_ps->config)
        m_ps->ps = ps_init(m_ps->config);
    if (!m_ps->ps)
        throw VoiceModel::notInstalled();
    const QByteArray grammar = jsgf.toUtf8();
    // The grammar becomes the current search, named "commands". An utterance is then opened so
    // feed() can process samples at once.
    if (ps_set_jsgf_string(m_ps->ps, "commands", grammar.constData()) < 0 || ps_set_search(m_ps->ps, "commands") < 0)
        throw AppError(ErrorNumber::Unexpected, QStringLiteral("The voice command grammar was refused"));
    ps_start_utt(m_ps->ps);
#else
    Q_UNUSED(jsgf)
#endif
}

SphinxDecoder::~SphinxDecoder() = default;

QStringList SphinxDecoder::feed(const qint16* samples, qsizetype count) {
    QStringList commands;
#ifdef PELLORA_HAVE_POCKETSPHINX
    // Example: 1200 samples are fed as 512, 512 and 176, with the speech state checked after each
    // chunk.
    for (qsizetype at = 0; at < count; at += kChunk) {
        const qsizetype n = std::min(kChunk, count - at);
        ps_process_raw(m_ps->ps, samples + at, size_t(n), FALSE, FALSE);
        const bool speech = ps_get_in_speech(m_ps->ps) != 0;
        // The start of speech opens an utterance and its end closes it. Empty hypotheses are
        // dropped.
        if (speech && !m_inUtterance) {
            m_inUtterance = true;
        } else if (!speech && m_inUtterance) {
            const QString words = endUtterance();
            if (!words.isEmpty())
                commands << words;
        }
    }
#else
    Q_UNUSED(samples)
    Q_UNUSED(count)
#endif
    return commands;
}

QStringList SphinxDecoder::finish() {
    // Closes an utterance still open, as when a recording ends in the middle of a command.
    if (!m_inUtterance)
        return {};
    const QString words = endUtterance();
    return words.isEmpty() ? QStringList() : QStringList{words};
}

QString SphinxDecoder::endUtterance() {
    m_inUtterance = false;
#ifdef PELLORA_HAVE_POCKETSPHINX
    // The utterance is ended, its hypothesis is read, and a new utterance is started, so the
    // decoder is always inside one between calls.
    ps_end_utt(m_ps->ps);
    int score = 0;
    const char* hyp = ps_get_hyp(m_ps->ps, &score);
    const QString words = hyp ? QString::fromUtf8(hyp).simplified() : QString();
    ps_start_utt(m_ps->ps);
    return words;
#else
    return {};
#endif
}

// SphinxListener

SphinxListener::SphinxListener(QString modelFolder, QString jsgf, AudioInputFactory input)
    : m_modelFolder(std::move(modelFolder)), m_jsgf(std::move(jsgf)), m_inputFactory(std::move(input)) {}

SphinxListener::~SphinxListener() {
    stop();
}

void SphinxListener::start() {
    // A second start() while the device is open does nothing.
    if (m_device)
        return;
    try {
        // Loading the model takes a moment: here, not on the screen's thread.
        if (!m_decoder)
            m_decoder = std::make_unique<SphinxDecoder>(m_modelFolder, m_jsgf);
    } catch (const AppError& e) {
        emit failed(e.description());
        return;
    }
    if (!m_input) {
        // A given factory wins. Otherwise the default microphone is used when multimedia is built
        // in. Failing both, m_input stays null and the message below is reported.
        if (m_inputFactory)
            m_input = m_inputFactory();
#ifdef PELLORA_HAVE_MULTIMEDIA
        else
            m_input = std::make_unique<Microphone>();
#endif
    }
    // This text is reported only when there is no input, because open() sets its own message when
    // it fails.
    QString error = QStringLiteral("No microphone was found.");
    m_device = m_input ? m_input->open(&error) : nullptr;
    if (!m_device) {
        emit failed(error);
        return;
    }
    if (!m_poll) {
        // Created once and owned by the listener, then reused by later starts.
        m_poll = new QTimer(this);
        m_poll->setInterval(kPollMs);
        connect(m_poll, &QTimer::timeout, this, &SphinxListener::readAudio);
    }
    m_poll->start();
    // Reads at once rather than waiting for the first tick.
    readAudio();
}

void SphinxListener::stop() {
    if (m_poll)
        m_poll->stop();
    if (m_input)
        m_input->close();
    m_device = nullptr;
    // Dropping the leftover byte keeps it out of the next session's audio.
    m_carry.clear();
    // Half a command heard before stopping is dropped.
    if (m_decoder)
        m_decoder->finish();
}

void SphinxListener::readAudio() {
    if (!m_device)
        return;
    // A byte left over from the last read goes first, and an odd final byte is carried forward.
    // Example: 1 carried byte plus 1023 read gives 512 samples with nothing carried, while 1025
    // bytes give 512 samples with 1 byte carried.
    QByteArray bytes = m_carry + m_device->readAll();
    const qsizetype whole = bytes.size() / qsizetype(sizeof(qint16));
    m_carry = bytes.mid(whole * qsizetype(sizeof(qint16)));
    if (whole > 0) {
        std::vector<qint16> samples(size_t(whole), 0);
        // The samples are copied into a qint16 buffer rather than read through the byte array.
        std::memcpy(samples.data(), bytes.constData(), size_t(whole) * sizeof(qint16));
        for (const QString& words : m_decoder->feed(samples.data(), whole))
            emit heard(words);
    }
    // A recording, unlike a microphone, comes to an end.
    if (m_device && !m_device->isSequential() && m_device->atEnd())
        finishInput();
}

void SphinxListener::finishInput() {
    // Stops polling, flushes any open utterance, then closes the input. Later ticks return at once
    // because m_device is null.
    m_poll->stop();
    for (const QString& words : m_decoder->finish())
        emit heard(words);
    m_input->close();
    m_device = nullptr;
}
