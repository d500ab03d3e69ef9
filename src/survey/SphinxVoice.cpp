/*
 * Keeps each menu's phrases and turns recognised words back into those phrases. Listening on a
 * menu builds a VoiceGrammar from its phrases and asks m_listen for a recogniser over it. That
 * recogniser is kept running while the same menu is started again, and is rebuilt when another
 * menu is started. The recogniser's callbacks arrive on its own thread and are queued to this
 * object's thread before heard() or listeningFailed runs. m_listeningMenu is 0 when not listening,
 * and m_threadMenu names the menu the running recogniser was built from.
 */
#include "survey/SphinxVoice.h"

#include "core/AppError.h"
#include "survey/MediaModule.h"

#include <QMetaObject>
#include <QPointer>

// With no factory given, the media module's is used, so tests can hand in their own.
SphinxVoice::SphinxVoice(QString modelFolder, InputFactory input, QObject* parent, Listen listen)
    : VoiceEngine(parent), m_modelFolder(std::move(modelFolder)), m_input(std::move(input)),
      m_listen(listen ? std::move(listen) : Listen(&MediaModule::listen)) {}

SphinxVoice::~SphinxVoice() {
    stopThread();
}

// Only turning on checks that the model is installed; turning off always succeeds.
void SphinxVoice::setInitialized(bool on) {
    if (on && !VoiceModel::present(m_modelFolder))
        throw VoiceModel::notInstalled();
    m_initialized = on;
}

// Menu ids start at 1 and only grow, so 0 can stand for "no menu" in m_listeningMenu and
// m_threadMenu; the name and flags are not used.
int SphinxVoice::createMenu(const QString&, const QString&, int) {
    if (!m_initialized)
        throw VoiceModel::notInstalled();
    m_phrases.insert(++m_lastMenu, {});
    return m_lastMenu;
}

void SphinxVoice::setEnabled(bool on) {
    m_enabled = on;
}

// Phrases for an unknown or released menu are dropped. Phrases added once the recogniser is
// running are not in its grammar until it is rebuilt for another menu.
void SphinxVoice::addCommand(int menu, int, const QString& phrase, const QString&, const QString&, int,
                             const QString&) {
    if (m_phrases.contains(menu))
        m_phrases[menu] << phrase;
}

void SphinxVoice::startListening(int menu) {
    if (!m_enabled || !m_phrases.contains(menu))
        return;
    // A running recogniser only knows the grammar of the menu it was built from.
    if (m_listener && m_threadMenu != menu)
        stopThread();
    if (!m_listener) {
        m_grammar = std::make_unique<VoiceGrammar>(m_phrases.value(menu));
        // The recogniser calls back on its own thread; what it says is handed to this one.
        const QPointer<SphinxVoice> self(this);
        VoiceCallbacks callbacks;
        callbacks.heard = [self](const QString& words) {
            QMetaObject::invokeMethod(
                self, [self, words] { self->heard(words); }, Qt::QueuedConnection);
        };
        callbacks.failed = [self](const QString& reason) {
            QMetaObject::invokeMethod(
                self,
                [self, reason] {
                    // A failure also ends listening here, so words still queued behind it are
                    // ignored by heard().
                    self->m_listeningMenu = 0;
                    emit self->listeningFailed(reason);
                },
                Qt::QueuedConnection);
        };
        // When no recogniser can be made, the failure is reported, no listener is kept, and the
        // menu is not marked as listening.
        try {
            m_listener = m_listen(m_modelFolder, m_grammar->jsgf(), m_input, callbacks);
        } catch (const AppError& e) {
            emit listeningFailed(e.description());
            return;
        }
        m_threadMenu = menu;
    }
    // start() is called on a reused recogniser as well as on a new one.
    m_listeningMenu = menu;
    m_listener->start();
}

// Only the menu being listened to can be stopped; the recogniser is kept, so starting the same
// menu again does not rebuild it.
void SphinxVoice::stopListening(int menu) {
    if (menu != m_listeningMenu)
        return;
    m_listeningMenu = 0;
    if (m_listener)
        m_listener->stop();
}

void SphinxVoice::releaseMenu(int menu) {
    stopListening(menu);
    // Releasing the menu the recogniser was built from also destroys the recogniser.
    if (m_listener && m_threadMenu == menu)
        stopThread();
    m_phrases.remove(menu);
}

// Destroying the listener ends its recognition; m_grammar is kept for the next build.
void SphinxVoice::stopThread() {
    m_listeningMenu = 0;
    m_listener.reset();
    m_threadMenu = 0;
}

void SphinxVoice::heard(const QString& words) {
    // Words still on their way when listening stopped are not acted on.
    if (!m_listeningMenu || !m_grammar)
        return;
    // Words that match none of the grammar's phrases come back empty and emit nothing.
    const QString phrase = m_grammar->phraseFor(words);
    if (!phrase.isEmpty())
        emit phraseRecognized(phrase);
}
