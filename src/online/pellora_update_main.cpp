// pellora-update: started by Pellora with the program folder as its one argument when the user
// accepts an update. Downloads, verifies and installs the release package.
#include "core/Files.h"
#include "online/OnlineConfig.h"
#include "online/ReleaseSignature.h"
#include "online/Updater.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    const QStringList args = QApplication::arguments();
    // The program folder is the first argument; without one, the folder of this executable is
    // used.
    const QString programFolder = args.size() > 1 ? args[1] : QApplication::applicationDirPath();
    // Update.dat is looked up regardless of letter case. When it is missing, the configuration is
    // loaded with an empty update directory; otherwise with the first item read from the file.
    const QString updateDat = Files::findNoCase(programFolder, QStringLiteral("Update.dat"));
    const OnlineConfig config =
        OnlineConfig::load(programFolder, updateDat.isEmpty() ? QString() : Online::firstItem(updateDat));

    QLabel wait(QStringLiteral("Downloading the update, please wait."));
    wait.setWindowTitle(QStringLiteral("Pellora Update"));
    wait.setAlignment(Qt::AlignCenter);
    wait.setMinimumSize(360, 90);
    wait.show();
    // processEvents lets the wait label paint before the blocking run below.
    QApplication::processEvents();

    Updater updater(config, Online::downloadFolder(), ReleaseSignature::builtInPublicKey());
    // rightsCommand holds this executable's path and the program folder in native separators, the
    // same shape of arguments this program was started with.
    updater.rightsCommand = {QApplication::applicationFilePath(), QDir::toNativeSeparators(programFolder)};
    const Updater::Report report = updater.run();
    wait.hide();
    QTextStream(stderr) << report.text << '\n';
    // NeedsRights gets the information icon but still exits with 1; only Installed returns 0.
    const bool good = report.outcome == Updater::Outcome::Installed || report.outcome == Updater::Outcome::NeedsRights;
    QMessageBox box(good ? QMessageBox::Information : QMessageBox::Warning, QStringLiteral("Pellora Update"),
                    report.text, QMessageBox::Ok);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
    return report.outcome == Updater::Outcome::Installed ? 0 : 1;
}
