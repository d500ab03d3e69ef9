#pragma once

#include <QImage>
#include <QString>

// The QR code of a text, black modules on white with the quiet zone the standard asks for,
// each module scale pixels wide; a null image when the text does not fit a code.
QImage TabletQrImage(const QString& text, int scale = 6);
