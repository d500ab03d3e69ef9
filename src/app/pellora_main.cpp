#include "app/Main.h"
#include "core/Services.h"

#include <QApplication>

namespace {

// "End the program" asks every event loop to stop (the exit hook), then ProgramEnded unwinds
// the handler that asked; it ends here, before it could reach the event loop itself.
class PelloraApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const ProgramEnded&) {
            return true;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    PelloraApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pellora"));
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setApplicationVersion(QStringLiteral(PELLORA_VERSION));
    return Program::Main(app);
}
