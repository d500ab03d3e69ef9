#include "app/Main.h"
#include "app/ProgramApplication.h"

int main(int argc, char** argv) {
    // The web window's engine asks for shared OpenGL contexts before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ProgramApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pellora"));
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setApplicationVersion(QStringLiteral(PELLORA_VERSION));
    return Program::Main(app);
}
