/*
 * Starts Pellora on a ProgramApplication, sets the organization, application name and the
 * PELLORA_VERSION macro as version, then returns whatever Program::Main returns as the exit code.
 */
#include "app/Main.h"
#include "app/ProgramApplication.h"

int main(int argc, char** argv) {
    ProgramApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pellora"));
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setApplicationVersion(QStringLiteral(PELLORA_VERSION));
    return Program::Main(app);
}
