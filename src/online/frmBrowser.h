#pragma once

#include "online/OnlineConfig.h"

#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <functional>

class QComboBox;
class QLabel;
class QTimer;
class QToolBar;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
struct Services;

// The busy animation beside the address box: the frames of brwico.avi, stepped while playing.
class BusyAnimation : public QLabel {
    Q_OBJECT
public:
    explicit BusyAnimation(QWidget* parent = nullptr);
    // Reads an uncompressed 24-bit AVI; false (and no frames) for anything else.
    bool load(const QString& aviFile);
    void play();
    void stopPlaying();
    bool isPlaying() const;
    int frameCount() const { return int(m_frames.size()); }

private:
    QList<QPixmap> m_frames;
    int m_frame = 0;
    QTimer* m_step;
};

// "On The Web": a small browser over the main window. The addresses of the toolbar's pages are
// configuration (online.conf, section Web); the program's own help pages are the home page.
class frmBrowser : public QMainWindow {
    Q_OBJECT
public:
    frmBrowser(Services& s, OnlineConfig config, QWidget* owner = nullptr);
    ~frmBrowser() override;

    // The toolbar's buttons by key ("Back", "Forward", "Stop", "Refresh", "Home", "Search",
    // "OrvikHome", "Update", "LiveHelp", "FAQ", "Download", "CV").
    void toolbarClick(const QString& key);
    void navigate(const QString& address);

    QWebEngineView* browser() const { return m_brwWebBrowser; }
    QComboBox* addressBox() const { return m_cboAddress; }
    QToolBar* toolbar() const { return m_tbToolBar; }
    BusyAnimation* animation() const { return m_brwico; }
    bool isBusy() const { return m_busy; }
    // The page the window opens with and "Home" goes to.
    QUrl homeAddress() const;

    // Where a download is saved; empty: the user cancelled. Tests answer it.
    std::function<QString(const QString& suggested)> askSaveFile;

signals:
    // A page finished loading and the caption and address box show it.
    void pageShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void timTimer_Timer();
    void downloadRequested(QWebEngineDownloadRequest* download);
    QString locationName() const;

    Services& m_s;
    OnlineConfig m_config;
    QToolBar* m_tbToolBar;
    QLabel* m_lblAddress;
    QComboBox* m_cboAddress;
    BusyAnimation* m_brwico;
    QWebEngineView* m_brwWebBrowser;
    QWebEngineProfile* m_profile;
    QPointer<QWebEnginePage> m_page;
    QTimer* m_timTimer;
    bool m_busy = false;
};
