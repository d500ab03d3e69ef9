#pragma once

#include "core/Services.h"

#include <QApplication>

// "End the program" asks every event loop to stop (the exit hook), then ProgramEnded unwinds
// the handler that asked; it ends here, before it could reach the event loop itself.
class ProgramApplication : public QApplication {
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
