// The yardstick for the start-up benchmark: a bare Qt Widgets window (or one holding 224 line
// edits, as many as the survey's answers). With BARE_PROBE set it prints when its first paint is
// done, in the form of the program's own marks, and ends; otherwise it stays up.
#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (m_painted || !qEnvironmentVariableIsSet("BARE_PROBE"))
            return;
        m_painted = true;
        std::fprintf(stderr, "probe main-shown %lld\n", QDateTime::currentMSecsSinceEpoch());
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window w;
    if (app.arguments().contains(QStringLiteral("--edits"))) {
        auto* grid = new QGridLayout(&w);
        for (int i = 0; i < 224; ++i)
            grid->addWidget(new QLineEdit, i / 8, i % 8);
    }
    w.resize(1024, 768);
    w.show();
    return app.exec();
}
