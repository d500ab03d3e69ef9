#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QCheckBox;
class QListWidget;
class QPushButton;
class QProgressBar;
class QTimer;
struct Session;

// A picture of the media folder by base name, whatever its extension and letter case;
// a null pixmap when there is none.
QPixmap mediaPicture(const QString& mediaFolder, const QString& baseName);
// The file of that picture; empty when there is none that can be read.
QString mediaPictureFile(const QString& mediaFolder, const QString& baseName);

// The splash: picture and version; closes after 3 s, on a key or a click, then runs onClosed.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(const QString& mediaFolder, int delayMs = 3000);

signals:
    void closed();
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void finish();
    QPixmap m_picture;
    QTimer* m_timer;
    bool m_done = false;
    bool m_painted = false;
};

// "Tip of the Day".
class frmTip : public QDialog {
    Q_OBJECT
public:
    // random returns a number in [0, 1).
    frmTip(Session& s, std::function<double()> random, QWidget* parent = nullptr);
    // False when the tips are switched off: the window then does not show at all.
    bool wantsToShow() const { return m_show; }
    QString currentTip() const;
    void DisplayCurrentTip(int index);
    void nextTip();

private:
    Session& m_session;
    std::function<double()> m_random;
    QStringList m_tips;
    bool m_show = true;
    QLabel* m_tipLabel;
    QCheckBox* m_check;
};

class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const Session& s, QWidget* parent = nullptr);
};

// "Data Finder": the folders that hold qn.mdb, found by FindFiles.
class frmDataFinder : public QDialog {
    Q_OBJECT
public:
    explicit frmDataFinder(QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }
    QLabel* label() const { return m_label; }
    QPushButton* setPathButton() const { return m_setPath; }
    QString chosenPath() const { return m_chosen; }
    // The walk is over: the label says so and no folder is chosen yet.
    void searchEnded(int files, int folders);

signals:
    void message(const QString& text); // "You must select the path first."

private:
    QListWidget* m_list;
    QLabel* m_label;
    QPushButton* m_setPath;
    QString m_chosen;
};

// Progress window with a message above a 0..100 bar.
class frmDataUpdate : public QWidget {
    Q_OBJECT
public:
    frmDataUpdate();
    void setMessage(const QString& text);
    void setProgress(int value);

private:
    QLabel* m_msglbl;
    QProgressBar* m_bar;
};

class frmPrintWait : public QWidget {
    Q_OBJECT
public:
    explicit frmPrintWait(QWidget* owner);
    void setMessage(const QString& text);

private:
    QLabel* m_label;
};
