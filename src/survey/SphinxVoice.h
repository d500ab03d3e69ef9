#pragma once

#include "survey/MediaPlugin.h"
#include "survey/VoiceEngine.h"
#include "survey/VoiceGrammar.h"
#include "survey/VoiceModel.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

// The packages voice entry needs, as the not-installed message names them.
inline const QString VoicePackages = VoiceModel::Packages;

// Voice entry with PocketSphinx. The phrases are kept here; the recogniser, the microphone and
// their libraries come from the media module when listening first starts, and recognise on a
// thread of their own. Phrases come back as signals on the thread that owns this.
class SphinxVoice : public VoiceEngine {
    Q_OBJECT
public:
    using InputFactory = AudioInputFactory;
    // Makes the recogniser for a grammar; by default the media module's. Throws AppError
    // ControlNotRegistered when there is none.
    using Listen =
        std::function<std::unique_ptr<VoiceListening>(const QString& modelFolder, const QString& jsgf,
                                                      const AudioInputFactory& input, const VoiceCallbacks& callbacks)>;

    explicit SphinxVoice(QString modelFolder = VoiceModel::defaultFolder(), InputFactory input = {},
                         QObject* parent = nullptr, Listen listen = {});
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
    Listen m_listen;
    bool m_initialized = false;
    bool m_enabled = false;
    int m_lastMenu = 0;
    QHash<int, QStringList> m_phrases;
    std::unique_ptr<VoiceGrammar> m_grammar;
    int m_listeningMenu = 0;
    int m_threadMenu = 0; // the menu the running recogniser's grammar was built from
    std::unique_ptr<VoiceListening> m_listener;
};
