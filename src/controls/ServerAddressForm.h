#pragma once

#include "data/ServerAddress.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The clinic's database server as an administrator names it: host, port, database and user in
// boxes of their own, and a test of the connection before anything is done with it.
class ServerAddressForm : public QWidget {
    Q_OBJECT
public:
    explicit ServerAddressForm(QWidget* parent = nullptr);

    // Fills the boxes; options of the address (sslmode, say) are kept as they are.
    void setAddress(const ServerAddress& address);
    ServerAddress address() const;
    // Fills the boxes from the setting Path/Server; an empty setting, or one that cannot be
    // read, leaves them as they are.
    void offerSetting(const QString& setting);

    // Connects, shows what it found under the boxes, and says whether the server can be used.
    bool testConnection();
    // Whether the last test found patients there.
    bool lastTestFoundPatients() const { return m_foundPatients; }
    QString resultText() const;

signals:
    void edited();

private:
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QPushButton* m_test;
    QLabel* m_result;
    QList<QPair<QString, QString>> m_options;
    bool m_foundPatients = false;
};
