#pragma once

#include "controls/ScreenKit.h"
#include "core/Services.h"

#include <QApplication>
#include <QDialog>

// "End the program" asks every event loop to stop (the exit hook), then ProgramEnded unwinds
// the handler that asked; it ends here, before it could reach the event loop itself.
class ProgramApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        // Every dialog fits the screen it opens on: on a small screen or at large scaling a
        // window sized for 1024 x 768 would put its buttons out of reach.
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(receiver); dialog && dialog->isWindow())
                ScreenKit::fitNow(dialog);
        try {
            return QApplication::notify(receiver, event);
        } catch (const ProgramEnded&) {
            return true;
        }
    }
};
