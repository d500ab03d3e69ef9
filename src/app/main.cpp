/*
 * Starts the program on a plain QApplication, names the organization, application and version,
 * then returns Program::Main's result as the exit code.
 */
#include "app/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pellora"));
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setApplicationVersion(QStringLiteral(PELLORA_VERSION));
    return Program::Main(app);
}
