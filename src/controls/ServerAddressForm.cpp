/*
 * Builds a form in which a database server is named by host, port, database and user, and tests a
 * connection to it on demand. The boxes are what address() reads, trimmed, together with the
 * options kept from the last setAddress, which no box shows. A user's edit in any box clears the
 * shown result and the patients flag and emits edited(), so a result only ever describes the
 * address it was found for. testConnection passes address() to ServerSetup and shows the text it
 * returns, in red when the test failed.
 */
#include "controls/ServerAddressForm.h"

#include "controls/ScreenKit.h"
#include "core/AppError.h"
#include "data/ServerSetup.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

ServerAddressForm::ServerAddressForm(QWidget* parent)
    : QWidget(parent), m_host(new QLineEdit), m_port(new QSpinBox), m_database(new QLineEdit), m_user(new QLineEdit),
      m_test(ScreenKit::button(QStringLiteral("cmdTestConnection"), QStringLiteral("Test Connection"))),
      m_result(new QLabel) {
    setObjectName(QStringLiteral("ServerAddressForm"));
    m_host->setObjectName(QStringLiteral("txtHost"));
    m_host->setPlaceholderText(QStringLiteral("server name or address"));
    m_port->setObjectName(QStringLiteral("txtPort"));
    m_port->setRange(1, 65535);
    // 5432 is PostgreSQL's usual port, the server the .pgpass note below belongs to.
    m_port->setValue(5432);
    m_port->setMaximumWidth(110);
    m_database->setObjectName(QStringLiteral("txtDatabase"));
    m_database->setText(QStringLiteral("pellora"));
    m_user->setObjectName(QStringLiteral("txtUser"));
    // The login the README's set-up creates, and the one the password file's line names.
    m_user->setText(QStringLiteral("pellora"));
    // The port needs no length limit: its range already bounds it.
    for (QLineEdit* box : {m_host, m_database, m_user})
        box->setMaxLength(255);
    m_result->setObjectName(QStringLiteral("lblConnection"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->setMinimumWidth(420);
    // Room for a result of a few lines from the start: the screen does not jump as results come and go.
    m_result->setMinimumHeight(m_result->fontMetrics().lineSpacing() * 4);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server:"), m_host);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Database:"), m_database);
    form->addRow(QStringLiteral("User:"), m_user);
    auto* note = new QLabel(QStringLiteral("The password is read from the file .pgpass in your home folder, never "
                                           "typed here."));
    note->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(m_test);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(row);
    layout->addWidget(m_result);

    // The lambda drops testConnection's bool; a click only shows the result.
    connect(m_test, &QPushButton::clicked, this, [this] { testConnection(); });
    auto changed = [this] {
        // A result is about the address it was found for.
        m_result->clear();
        m_foundPatients = false;
        emit edited();
    };
    // textEdited fires only for the user's typing, so setAddress's setText leaves the result
    // alone; the spin box's valueChanged also fires for setValue, so setAddress with a new port
    // does clear it and emit edited().
    for (QLineEdit* box : {m_host, m_database, m_user})
        connect(box, &QLineEdit::textEdited, this, changed);
    connect(m_port, &QSpinBox::valueChanged, this, changed);
}

void ServerAddressForm::setAddress(const ServerAddress& address) {
    m_host->setText(address.host);
    m_port->setValue(address.port);
    // An empty database or user keeps what the box holds (at first "pellora") rather than blanking
    // it; host and port are always replaced.
    if (!address.database.isEmpty())
        m_database->setText(address.database);
    if (!address.user.isEmpty())
        m_user->setText(address.user);
    m_options = address.options;
}

void ServerAddressForm::offerSetting(const QString& setting) {
    if (setting.isEmpty())
        return;
    try {
        // setAddress runs only once parse has returned, so a setting that makes it throw AppError
        // leaves every box as it was.
        setAddress(ServerAddress::parse(setting));
    } catch (const AppError&) {
        // A setting that cannot be read is simply not offered.
    }
}

ServerAddress ServerAddressForm::address() const {
    ServerAddress a;
    a.host = m_host->text().trimmed();
    a.port = m_port->value();
    a.database = m_database->text().trimmed();
    a.user = m_user->text().trimmed();
    a.options = m_options;
    return a;
}

bool ServerAddressForm::testConnection() {
    m_result->setText(QStringLiteral("Connecting to the server..."));
    // The test blocks the event loop until it returns, so the label is painted now; otherwise
    // "Connecting to the server..." would never be seen.
    m_result->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ServerSetup::ConnectionTest test = ServerSetup::testConnection(address());
    QApplication::restoreOverrideCursor();
    // Set by every test, failed or not, so a failed test also clears an earlier true.
    m_foundPatients = test.holdsPatients;
    m_result->setText(test.text);
    // An empty style sheet gives the label back its normal colour after a failure.
    m_result->setStyleSheet(test.ok ? QString() : QStringLiteral("color: #a00000;"));
    return test.ok;
}

QString ServerAddressForm::resultText() const {
    return m_result->text();
}
