// Makes the program's pictures and sounds from text sources:
//   pellora-media <media.txt> <output folder>
// Pictures are SVG drawings rendered to JPEG or PNG; the busy animation is an SVG turned step by
// step into an uncompressed AVI; sounds are chimes synthesized from the note lists of media.txt.
#include "core/Files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

bool writeFile(const QString& target, const QByteArray& data) {
    // Written beside the target and renamed, so an interrupted build leaves no half file.
    QString error;
    if (!Files::writeAtomically(target, data, &error)) {
        err() << "pellora-media: cannot write " << target << ": " << error << "\n";
        return false;
    }
    return true;
}

// Draws the whole SVG scaled into a w by h image; a rotation is made by moving the origin to the
// centre, turning and moving back, so the drawing spins in place rather than about its top left
// corner.
QImage render(QSvgRenderer& svg, int w, int h, double degrees, bool opaque) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // Opaque images start white, so JPEG output and animation frames, which keep no alpha, show
    // white where the drawing is empty; PNGs start transparent.
    img.fill(opaque ? Qt::white : Qt::transparent);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    if (degrees != 0) {
        p.translate(w / 2.0, h / 2.0);
        p.rotate(degrees);
        p.translate(-w / 2.0, -h / 2.0);
    }
    svg.render(&p, QRectF(0, 0, w, h));
    p.end();
    return img;
}

// The format comes from the name's suffix, case ignored: .png keeps alpha, anything else becomes
// JPEG at quality 92 with alpha dropped. A failed save leaves the array empty, which main reports
// as a failure.
QByteArray encode(const QImage& img, const QString& name) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("png"))
        img.save(&buffer, "PNG");
    else
        img.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 92);
    return data;
}

// Little-endian writers for the RIFF containers.
void put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
// A RIFF chunk is a four-byte id, the little-endian body length, the body, and a pad byte after an
// odd body so the next chunk starts on an even offset; the length keeps the unpadded size.
void chunk(QByteArray& b, const char* id, const QByteArray& body) {
    b.append(id, 4);
    put32(b, body.size());
    b.append(body);
    if (body.size() % 2)
        b.append('\0');
}
QByteArray list(const char* type, const QByteArray& body) {
    return QByteArray(type, 4) + body;
}

// Uncompressed 24-bit AVI: what the old animation control plays, and any player reads.
QByteArray avi(const QList<QImage>& frames, int fps) {
    const int w = frames.first().width();
    const int h = frames.first().height();
    // DIB rows are padded to a multiple of four bytes: a width of 33 gives 99 pixel bytes and a
    // stride of 100.
    const int stride = (w * 3 + 3) & ~3;
    const quint32 frameBytes = stride * h;

    // Main AVI header: microseconds per frame, maximum bytes per second, padding granularity,
    // flags, total frames, initial frames, stream count, suggested buffer size, width, height and
    // four reserved words.
    QByteArray avih;
    put32(avih, 1000000 / fps);
    put32(avih, frameBytes * fps);
    put32(avih, 0);
    put32(avih, 0x10); // has index
    put32(avih, frames.size());
    put32(avih, 0);
    put32(avih, 1);
    put32(avih, frameBytes);
    put32(avih, w);
    put32(avih, h);
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);

    // Header of the single video stream, type "vids" with handler "DIB ": rate divided by scale
    // gives fps frames a second, 0xFFFFFFFF asks for default quality, and the last four 16-bit
    // values are the frame rectangle.
    QByteArray strh("vidsDIB ", 8);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put32(strh, 0);
    put32(strh, 1);   // scale
    put32(strh, fps); // rate
    put32(strh, 0);
    put32(strh, frames.size());
    put32(strh, frameBytes);
    put32(strh, 0xFFFFFFFF);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, w);
    put16(strh, h);

    // Bitmap header: 40-byte size, width, positive height, one plane, 24 bits, no compression,
    // image size, then four zero words.
    QByteArray strf;
    put32(strf, 40);
    put32(strf, w);
    put32(strf, h); // bottom-up rows
    put16(strf, 1);
    put16(strf, 24);
    put32(strf, 0);
    put32(strf, frameBytes);
    for (int i = 0; i < 4; ++i)
        put32(strf, 0);

    QByteArray strl;
    chunk(strl, "strh", strh);
    chunk(strl, "strf", strf);
    QByteArray hdrl;
    chunk(hdrl, "avih", avih);
    chunk(hdrl, "LIST", list("strl", strl));

    QByteArray movi;
    QByteArray idx;
    for (const QImage& frame : frames) {
        // RGB888 stores red, green, blue; the loop writes blue, green, red as DIB pixels expect,
        // bottom row first to match the positive height, zero-padding each row out to the stride.
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
        QByteArray pixels;
        for (int y = h - 1; y >= 0; --y) {
            const uchar* line = rgb.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                pixels.append(char(line[x * 3 + 2]));
                pixels.append(char(line[x * 3 + 1]));
                pixels.append(char(line[x * 3]));
            }
            pixels.append(QByteArray(stride - w * 3, '\0'));
        }
        // Index entry: id, key-frame flag, offset and size, the offset counted from the "movi"
        // list type, hence the 4 added to the bytes already in movi.
        idx.append("00db", 4);
        put32(idx, 0x10); // key frame
        put32(idx, 4 + movi.size());
        put32(idx, pixels.size());
        chunk(movi, "00db", pixels);
    }

    QByteArray body("AVI ", 4);
    chunk(body, "LIST", list("hdrl", hdrl));
    chunk(body, "LIST", list("movi", movi));
    chunk(body, "idx1", idx);
    QByteArray file;
    chunk(file, "RIFF", body);
    return file;
}

struct Note {
    double freq;
    double start;
    double length;
    double gain;
};

// Accepts names like C5, F#3 or Bb4 with a one-digit octave; anything else, such as H2 or C10,
// sets *ok false and gives 0.
double noteFrequency(const QString& name, bool* ok) {
    static const QRegularExpression re(QStringLiteral("^([A-G])([#b]?)(\\d)$"));
    const auto m = re.match(name);
    *ok = m.hasMatch();
    if (!*ok)
        return 0;
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    int semitone = steps[m.captured(1).at(0).unicode() - 'A'];
    if (m.captured(2) == QLatin1String("#"))
        ++semitone;
    else if (m.captured(2) == QLatin1String("b"))
        --semitone;
    // Octaves follow MIDI with C4 at 60: C5 gives (5 + 1) * 12 + 0 = 72, three semitones above
    // A4's 69, so 440 * 2^(3/12), about 523.25 Hz.
    const int midi = (m.captured(3).toInt() + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A soft bell: a few partials that die away, the higher ones sooner, with a short echo.
QByteArray chime(const QList<Note>& notes) {
    const int rate = 22050;
    double end = 0;
    for (const Note& n : notes)
        end = std::max(end, n.start + n.length);
    // The buffer runs 0.35 seconds past the last note's end to leave room for the echo.
    std::vector<double> buf(static_cast<size_t>((end + 0.35) * rate), 0.0);
    // Each row is frequency multiple, amplitude and decay rate; the decay is divided by the note
    // length, so the fundamental falls to e^-2.2, about 0.11, by the note's end whatever its
    // length, and the upper partials fall faster.
    const double partials[][3] = {{1.0, 1.0, 2.2}, {2.0, 0.30, 4.0}, {3.0, 0.10, 6.0}, {4.16, 0.05, 9.0}};
    for (const Note& n : notes) {
        const size_t first = static_cast<size_t>(n.start * rate);
        const size_t count = static_cast<size_t>(n.length * rate);
        for (size_t i = 0; i < count && first + i < buf.size(); ++i) {
            const double t = double(i) / rate;
            // An 8 ms fade-in and a 60 ms fade-out at the note's end avoid clicks at both edges;
            // overlapping notes are summed into the buffer.
            const double attack = std::min(1.0, t / 0.008);
            const double release = std::min(1.0, (n.length - t) / 0.06);
            double v = 0;
            for (const auto& p : partials)
                v += p[1] * std::exp(-t * p[2] / n.length) * std::sin(2 * std::numbers::pi * n.freq * p[0] * t);
            buf[first + i] += n.gain * attack * release * v;
        }
    }
    // 0.11 seconds is 2425 samples. The loop runs forward over samples it has already changed, so
    // each echo is echoed again, each repeat at 0.22 of the one before.
    const size_t delay = static_cast<size_t>(0.11 * rate);
    for (size_t i = delay; i < buf.size(); ++i)
        buf[i] += 0.22 * buf[i - delay];
    // The tiny starting peak keeps the scale finite on silence; the loudest sample lands at 0.7 of
    // full range, so gains only set the notes' loudness against each other.
    double peak = 1e-9;
    for (double v : buf)
        peak = std::max(peak, std::abs(v));
    const double scale = 0.7 / peak;

    QByteArray pcm;
    for (double v : buf)
        put16(pcm, static_cast<quint16>(static_cast<qint16>(std::lround(v * scale * 32767))));
    QByteArray fmt;
    put16(fmt, 1); // PCM
    put16(fmt, 1); // mono
    put32(fmt, rate);
    put32(fmt, rate * 2);
    put16(fmt, 2);
    put16(fmt, 16);
    QByteArray body("WAVE", 4);
    chunk(body, "fmt ", fmt);
    chunk(body, "data", pcm);
    QByteArray file;
    chunk(file, "RIFF", body);
    return file;
}

} // namespace

int main(int argc, char** argv) {
    // SVG text needs fonts, and fonts need a GUI application; a build has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err() << "usage: pellora-media <media.txt> <output folder>\n";
        return 2;
    }
    QFile manifest(args.at(1));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err() << "pellora-media: cannot read " << args.at(1) << "\n";
        return 1;
    }
    const QDir sources = QFileInfo(args.at(1)).absoluteDir();
    QDir out(args.at(2));
    out.mkpath(QStringLiteral("."));

    int lineNo = 0;
    int written = 0;
    QTextStream in(&manifest);
    while (!in.atEnd()) {
        ++lineNo;
        const QString line = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // Returns 1 for main to return at the first bad line; files already written for earlier
        // lines stay in place.
        const auto fail = [&](const QString& why) {
            err() << "pellora-media: " << args.at(1) << ":" << lineNo << ": " << why << "\n";
            return 1;
        };
        if (f.size() < 3)
            return fail(QStringLiteral("expected: kind output source..."));
        const QString kind = f.at(0);
        const QString target = out.filePath(f.at(1));
        QByteArray data;
        if (kind == QLatin1String("picture") || kind == QLatin1String("animation")) {
            if (f.size() < 5)
                return fail(QStringLiteral("expected: source width height"));
            QSvgRenderer svg(sources.filePath(f.at(2)));
            if (!svg.isValid())
                return fail(QStringLiteral("cannot read ") + f.at(2));
            const int w = f.at(3).toInt();
            const int h = f.at(4).toInt();
            if (w <= 0 || h <= 0)
                return fail(QStringLiteral("bad size"));
            if (kind == QLatin1String("picture")) {
                const bool png = f.at(1).endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
                data = encode(render(svg, w, h, 0, !png), f.at(1));
            } else {
                // value(5) is empty when the count is missing, which reads as 0 and is refused.
                const int steps = f.value(5).toInt();
                if (steps < 2)
                    return fail(QStringLiteral("an animation needs a step count"));
                QList<QImage> frames;
                // Frame i is turned 360 * i / steps degrees and steps is also the frame rate, so
                // one full turn takes a second: 12 steps give frames 30 degrees apart at 12 frames
                // a second.
                for (int i = 0; i < steps; ++i)
                    frames << render(svg, w, h, 360.0 * i / steps, true);
                data = avi(frames, steps);
            }
        } else if (kind == QLatin1String("sound")) {
            QList<Note> notes;
            static const QRegularExpression notePattern(QStringLiteral("^([^@]+)@([\\d.]+)/([\\d.]+)/([\\d.]+)$"));
            for (int i = 2; i < f.size(); ++i) {
                const auto m = notePattern.match(f.at(i));
                bool ok = false;
                // A token that does not match leaves ok false, so a bad form and a bad note name
                // end in the same message.
                const double freq = m.hasMatch() ? noteFrequency(m.captured(1), &ok) : 0;
                if (!ok)
                    return fail(QStringLiteral("bad note ") + f.at(i) +
                                QStringLiteral(" (expected e.g. C5@0.0/1.2/0.6)"));
                notes << Note{freq, m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
            }
            data = chime(notes);
        } else {
            return fail(QStringLiteral("unknown kind ") + kind);
        }
        if (data.isEmpty() || !writeFile(target, data))
            return fail(QStringLiteral("cannot make ") + f.at(1));
        ++written;
    }
    QTextStream(stdout) << "pellora-media: " << written << " files\n";
    return 0;
}
