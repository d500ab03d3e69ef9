// The media module's entry points: the only symbols it exports.
#include "survey/MediaPlugin.h"
#include "survey/SphinxRecognizer.h"

#include <QEventLoop>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#ifdef PELLORA_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#endif

namespace {

// The recogniser on a thread of its own, driven from the caller's thread.
class ThreadedListener : public VoiceListening {
public:
    ThreadedListener(const QString& modelFolder, const QString& jsgf, const AudioInputFactory& input,
                     const VoiceCallbacks& callbacks)
        : m_listener(new SphinxListener(modelFolder, jsgf, input)) {
        m_thread.setObjectName(QStringLiteral("voice"));
        m_listener->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
        QObject::connect(m_listener, &SphinxListener::heard, m_listener, callbacks.heard, Qt::DirectConnection);
        QObject::connect(m_listener, &SphinxListener::failed, m_listener, callbacks.failed, Qt::DirectConnection);
        m_thread.start();
    }
    ~ThreadedListener() override {
        m_thread.quit();
        m_thread.wait();
    }
    void start() override { QMetaObject::invokeMethod(m_listener, &SphinxListener::start, Qt::QueuedConnection); }
    void stop() override { QMetaObject::invokeMethod(m_listener, &SphinxListener::stop, Qt::QueuedConnection); }

private:
    QThread m_thread;
    SphinxListener* m_listener; // deleted on its thread as that thread finishes
};

#ifdef PELLORA_HAVE_MULTIMEDIA
// The sounds still playing, so that the program can let them end before it does.
QList<QPointer<QSoundEffect>>& playing() {
    static QList<QPointer<QSoundEffect>> effects;
    return effects;
}

QSoundEffect* startSound(const QString& path) {
    // Without an output device a sound would never end: a wait for it would be for nothing.
    if (path.isEmpty() || QMediaDevices::audioOutputs().isEmpty())
        return nullptr;
    auto* effect = new QSoundEffect;
    effect->setSource(QUrl::fromLocalFile(path));
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    playing().removeAll(nullptr);
    playing().append(effect);
    effect->play();
    return effect;
}
#endif

} // namespace

extern "C" {

Q_DECL_EXPORT VoiceListening* pellora_media_listen(const QString& modelFolder, const QString& jsgf,
                                                   const AudioInputFactory& input, const VoiceCallbacks& callbacks) {
    return new ThreadedListener(modelFolder, jsgf, input, callbacks);
}

Q_DECL_EXPORT bool pellora_media_play(const QString& path) {
#ifdef PELLORA_HAVE_MULTIMEDIA
    return startSound(path) != nullptr;
#else
    Q_UNUSED(path)
    return false;
#endif
}

Q_DECL_EXPORT void pellora_media_wait(int maxMs) {
#ifdef PELLORA_HAVE_MULTIMEDIA
    playing().removeAll(nullptr);
    if (playing().isEmpty())
        return;
    QEventLoop loop;
    for (const QPointer<QSoundEffect>& effect : playing())
        QObject::connect(effect, &QObject::destroyed, &loop, [&loop] {
            playing().removeAll(nullptr);
            if (playing().isEmpty())
                loop.quit();
        });
    QTimer::singleShot(maxMs, &loop, &QEventLoop::quit);
    loop.exec();
#else
    Q_UNUSED(maxMs)
#endif
}

} // extern "C"
