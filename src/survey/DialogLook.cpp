#include "survey/DialogLook.h"

#include <QColor>
#include <QDialog>
#include <QPalette>

namespace DialogLook {

namespace {
// Styles differ in how (or whether) they grey a box, so the colour is set here.
const QColor kGrey(0xe4, 0xe7, 0xe7);

void setBase(QWidget* box, std::initializer_list<QPalette::ColorGroup> groups) {
    QPalette p = box->palette();
    for (QPalette::ColorGroup g : groups)
        p.setColor(g, QPalette::Base, kGrey);
    box->setPalette(p);
}
} // namespace

void noCloseBox(QDialog* dialog) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void greyWhenDisabled(QWidget* box) {
    setBase(box, {QPalette::Disabled});
}

void greyAlways(QWidget* box) {
    setBase(box, {QPalette::Active, QPalette::Inactive, QPalette::Disabled});
}

} // namespace DialogLook
