#pragma once

#include "survey/MediaPlugin.h"

#include <QObject>
#include <QStringList>
#include <memory>

class QIODevice;
class QTimer;

// The speech recogniser itself: built into the media module only (and into the tests that
// drive it directly), never into the program.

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

private:
    QString endUtterance();

    struct Handles;
    std::unique_ptr<Handles> m_ps;
    bool m_inUtterance = false;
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
