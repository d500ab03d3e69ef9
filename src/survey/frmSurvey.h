#pragma once

#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class Database;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class VoiceEngine;
class txtquestion;
struct Services;
struct SurveyState;

// What the survey screen is opened with.
struct SurveyContext {
    SurveyContext(Services& s, Database& database, SurveyState& state) : services(s), db(database), survey(state) {}

    Services& services;
    Database& db;
    SurveyState& survey;
    int patientId = 0;
    QString patientName;
    int patientSex = 0; // 2 female: page "F" open, "M" locked; otherwise the other way round
    QString callerMode;
    QString headerText;    // shown before the group caption
    QString safetySummary; // the patient's safety profile in one line, under the header; empty shows nothing
    bool voiceEntry = false;
};

// "Survey": the 224 answers on ten pages (page "7" in six sub-pages), the five main complaints
// and the saves on page "Total". Opened empty for a new survey, or with survey.SurveyAnswers
// loaded; with SurveyViewOnly the answers are locked.
class frmSurvey : public QDialog {
    Q_OBJECT
public:
    // Pages of the tab strip, in order.
    enum Page { Page1, Page2, Page3, Page4, Page5, Page6, Page7, Page8, PageF, PageM, PageTotal, PageCount };

    explicit frmSurvey(SurveyContext context, QWidget* parent = nullptr);
    ~frmSurvey() override;

    // Shows the page of question n (1-224) and puts the focus in its box; others show nothing.
    void GoToQuestion(int n);
    // A tab chosen as the user would: its page and its header caption.
    void chooseTab(int page);
    int currentPage() const;
    // The sub-page of page "7" on show, 0-5.
    int currentSubPage() const;
    QString header() const;
    QString safetySummary() const;
    txtquestion* box(int answerIndex) const { return m_boxes[answerIndex]; }
    QLineEdit* complaintBox(int line) const { return m_complaints[line]; }
    bool surveySaved() const { return m_surveySaved; }
    int patientId() const { return m_context.patientId; }
    QStringList quickList() const { return m_quickList; }
    // The survey selection screen opened a completed survey: the schedule can be shown.
    void enableViewSchedule();
    // The schedule is stored: a survey's schedule is stored once.
    void disableViewSchedule();
    // Windows opened over this one that hold unsaved work of their own (the scheduler) are
    // asked before this one closes; false keeps both open.
    void setCloseCheck(std::function<bool()> check) { m_closeCheck = std::move(check); }
    // Shows the protocol attached to each complaint line.
    void showComplaintProtocols();
    // With the voice preference on, the engine is given the command list at once.
    void setVoiceEngine(VoiceEngine* engine);
    VoiceEngine* voiceEngine() const { return m_voice; }
    Services& services() { return m_context.services; }
    void setVoiceMenu(int menu) { m_voiceMenu = menu; }
    QString heardText() const;
    void setHeardText(const QString& text);
    // The answer box that last had the focus.
    int focusIndex() const { return m_focusIndex; }
    // A spoken answer, taken as if typed into the box that last had the focus.
    void answerByVoice(const QString& answer);
    // The focus moves on as Tab moves it, times times.
    void focusForward(int times);
    void showTotals();
    // "Voice has not been installed..."; true when the user chose to install.
    bool offerVoiceInstall();

    void cmdSave_Click();
    void cmdSaveReview_Click();
    void cmdSch_Click();
    void cmdNext_Click();
    void cmdHelpVoxima_Click();
    void cmdVoxima_Toggled(bool on);
    // Quick survey mode on (asks for the list) or off.
    void cmdQS_Toggled(bool on);
    // Starts quick mode with a list the quick entry screen gave (60 entries, "" ends it).
    void startQuickSurvey(const QStringList& list);
    // An answer that arrived from the patient's tablet, already in the survey: the box shows it.
    // The later of a tablet answer and a typed one wins, whole; a box being typed in keeps its
    // focus with the arrived answer selected, so the next key replaces it.
    void showTabletAnswer(int answerIndex);
    QPushButton* tabletButton() const { return m_cmdTablet; }

signals:
    // "View Schedule": the results screen (new survey) or the scheduler (view-only).
    void viewScheduleRequested();
    // Saved for review: scoring and the print screen; the window closes when it returns.
    void printForReviewRequested();
    // "Look up protocol" for complaint line 0-4 with its text.
    void protocolLookupRequested(int complaintIndex, const QString& text);
    // "Survey on a Tablet": the patient answers on a tablet, filling this survey.
    void tabletRequested();
    // The survey was stored: nothing may fill it any more.
    void surveyStored();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildQuestionPages(const QStringList& captions);
    QWidget* buildTotalPage();
    void loadAnswers();
    void lockForViewing();
    void lockAnswers();
    void leaveBox(int index, bool forward);
    void showQuestion(int index, const QString& caption, bool changeCaption);
    void setCaption(const QString& caption);
    void saveDraft();
    // False when the patient is gone (the user was told).
    bool save(bool forReview);
    void userChoseTab(int page);

    SurveyContext m_context;
    std::function<bool()> m_closeCheck;
    bool m_surveySaved = false;
    std::optional<QDateTime> m_draftStarted;
    QString m_caption;
    QStringList m_quickList;
    int m_quickStep = 0;
    VoiceEngine* m_voice = nullptr;
    int m_voiceMenu = 0;
    int m_focusIndex = 0;

    QLabel* m_lblmsg;
    QLabel* m_lblSafety;
    QPushButton* m_cmdVoxima;
    QPushButton* m_cmdHelpVoxima;
    QLabel* m_lblheard;
    QTabWidget* m_tbsurvey;
    QTabWidget* m_TBGroup7;
    std::vector<txtquestion*> m_boxes;
    std::array<QLineEdit*, 5> m_complaints{};
    std::array<QPushButton*, 5> m_cmdprotocol{};
    std::array<QLabel*, 5> m_lblprotocol{};
    QPushButton* m_cmdQS;
    QPushButton* m_cmdTablet;
    QPushButton* m_cmdNext;
    QPushButton* m_cmdSave;
    QPushButton* m_cmdSaveReview;
    QPushButton* m_cmdSch;
    QPushButton* m_cmdCancel;
};
