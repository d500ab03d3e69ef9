#pragma once

#include "survey/VoiceEngine.h"
#include "survey/VoiceGrammar.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;
class QThread;
class QTimer;
class AudioInput;
using AudioInputFactory = std::function<std::unique_ptr<AudioInput>()>;

// The packages voice entry needs, as the not-installed message names them.
inline const QString VoicePackages = QStringLiteral("libpocketsphinx3 pocketsphinx-en-us");

// The recogniser over one grammar, fed 16 kHz mono 16-bit samples. It finds where speech starts
// and ends by itself and returns the words of every command that ended. Not thread-safe: one
// thread feeds it.
class SphinxDecoder {
public:
    // Throws AppError ControlNotRegistered when the model is missing or does not load.
    SphinxDecoder(const QString& modelFolder, const QString& jsgf);
    ~SphinxDecoder();
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    QStringList feed(const qint16* samples, qsizetype count);
    // The input ended: a command still being spoken counts too.
    QStringList finish();

    // Whether the model the decoder needs is in the folder.
    static bool modelPresent(const QString& modelFolder);
    // Where the distribution's package puts the US English model.
    static QString defaultModelFolder();

private:
    QString endUtterance();

    struct Handles;
    std::unique_ptr<Handles> m_ps;
    bool m_inUtterance = false;
};

// Where the samples come from: the default microphone, or in tests a recording. Created and used
// on the recognition thread.
class AudioInput {
public:
    virtual ~AudioInput() = default;
    // The device to read samples from, or null with *error set.
    virtual QIODevice* open(QString* error) = 0;
    virtual void close() = 0;
};

// The recognition thread's side: owns the decoder and the input; lives on that thread.
class SphinxListener : public QObject {
    Q_OBJECT
public:
    SphinxListener(QString modelFolder, QString jsgf, AudioInputFactory input);
    ~SphinxListener() override;

    void start();
    void stop();

signals:
    void heard(const QString& words);
    void failed(const QString& reason);

private:
    void readAudio();
    void finishInput();

    QString m_modelFolder;
    QString m_jsgf;
    AudioInputFactory m_inputFactory;
    std::unique_ptr<SphinxDecoder> m_decoder;
    std::unique_ptr<AudioInput> m_input;
    QIODevice* m_device = nullptr;
    QTimer* m_poll = nullptr;
    QByteArray m_carry; // an odd byte left over between reads
};

// Voice entry with PocketSphinx. Loading the model, reading the microphone and recognising all
// happen on a thread of their own; phrases come back as signals on the thread that owns this.
class SphinxVoice : public VoiceEngine {
    Q_OBJECT
public:
    using InputFactory = AudioInputFactory;

    explicit SphinxVoice(QString modelFolder = SphinxDecoder::defaultModelFolder(), InputFactory input = {},
                         QObject* parent = nullptr);
    ~SphinxVoice() override;

    void setInitialized(bool on) override;
    int createMenu(const QString& application, const QString& menuName, int flags) override;
    void setEnabled(bool on) override;
    void addCommand(int menu, int commandId, const QString& phrase, const QString& description, const QString& category,
                    int flags, const QString& action) override;
    void startListening(int menu) override;
    void stopListening(int menu) override;
    void releaseMenu(int menu) override;

    bool listening() const { return m_listeningMenu != 0; }

private:
    void stopThread();
    void heard(const QString& words);

    QString m_modelFolder;
    InputFactory m_input;
    bool m_initialized = false;
    bool m_enabled = false;
    int m_lastMenu = 0;
    QHash<int, QStringList> m_phrases;
    std::unique_ptr<VoiceGrammar> m_grammar;
    int m_listeningMenu = 0;
    int m_threadMenu = 0; // the menu the running thread's grammar was built from
    QThread* m_thread = nullptr;
    QPointer<SphinxListener> m_listener;
};
