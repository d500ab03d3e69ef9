/*
 * Encodes the text as UTF-8 with libqrencode at error correction M and paints it into a grayscale
 * image. The code gets a 4-module white border, and each module becomes a scale-by-scale block of
 * black pixels.
 */
#include "survey/TabletQr.h"

#include <memory>
#include <qrencode.h>

QImage TabletQrImage(const QString& text, int scale) {
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library choose the smallest size that fits; the unique_ptr frees the code
    // on every return.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code || scale < 1)
        return {};
    constexpr int quiet = 4;
    // For example, a 21-module code at scale 6 gives (21 + 8) × 6 = 174 pixels a side.
    const int side = (code->width + 2 * quiet) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of each byte is the module's colour: 1 dark.
            if ((code->data[y * code->width + x] & 1) == 0)
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                uchar* line = image.scanLine((y + quiet) * scale + dy);
                for (int dx = 0; dx < scale; ++dx)
                    line[(x + quiet) * scale + dx] = 0;
            }
        }
    return image;
}
