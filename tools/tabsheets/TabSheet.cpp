/*
 * Reads the "Vitamins" array of a JSON catalogue into TabSheetProduct records and draws a product
 * as a one-page Letter PDF. readCatalogue converts each record through textOf, intOf and
 * pipeListOf, whose FieldError is caught per record so the message names the record and field.
 * writeTabSheet runs layoutBody without drawing to measure, shrinking the text size and then
 * cutting the reference notes until the body ends above the footer, and only then draws the frame
 * and the body. Sheet wraps the painter so layout is done in points and scaled to device units.
 */
#include "TabSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>

namespace {

// Thrown while reading one record; turned into the error text with the record named.
struct FieldError {
    QString field;
    QString problem;
};

// Missing or null reads as empty text; an array of strings is joined with newlines, so multi-line
// fields can be written as arrays; any other type, or a non-string inside the array, throws.
QString textOf(const QJsonObject& rec, const char* key) {
    const QJsonValue v = rec.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isString())
        return v.toString();
    if (v.isArray()) {
        QStringList lines;
        for (const QJsonValue& line : v.toArray()) {
            if (!line.isString())
                throw FieldError{QLatin1String(key), QStringLiteral("array holds a non-string")};
            lines << line.toString();
        }
        return lines.join(QLatin1Char('\n'));
    }
    throw FieldError{QLatin1String(key), QStringLiteral("is not text")};
}

// Missing or null reads as 0. A JSON number must be whole, so 2.5 throws; a string is trimmed
// first, so " 3 " gives 3 while "3a" throws.
int intOf(const QJsonObject& rec, const char* key) {
    const QJsonValue v = rec.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return 0;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d != static_cast<int>(d))
            throw FieldError{QLatin1String(key), QStringLiteral("is not a whole number")};
        return static_cast<int>(d);
    }
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw FieldError{QLatin1String(key), QStringLiteral("is not a whole number")};
        return n;
    }
    throw FieldError{QLatin1String(key), QStringLiteral("is not a whole number")};
}

// Parses a pipe list such as "|30|60|" into {30, 60}; the text must start and end with a pipe
// around at least one number, so "30|60" or "||" throws, while missing or empty text gives an
// empty list.
QList<int> pipeListOf(const QJsonObject& rec, const char* key) {
    const QString text = textOf(rec, key);
    if (text.isEmpty())
        return {};
    static const QRegularExpression form(QStringLiteral("^\\|(\\d+\\|)+$"));
    if (!form.match(text).hasMatch())
        throw FieldError{QLatin1String(key), QStringLiteral("is not a pipe list: ") + text};
    QList<int> items;
    for (const QString& item : text.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        items << item.toInt();
    return items;
}

// Palette shared with the program's pictures: white, a deep teal and a warm accent.
const QColor kTeal(0x1F, 0x5F, 0x66);
const QColor kTealLight(0xE3, 0xF1, 0xEF);
const QColor kTealRule(0xB9, 0xD8, 0xD4);
const QColor kAccent(0xE3, 0x9B, 0x4B);
const QColor kAccentLight(0xFC, 0xF1, 0xE3);
const QColor kInk(0x23, 0x34, 0x3A);
const QColor kMuted(0x5E, 0x70, 0x75);

const char* const kTimeNames[8] = {"Upon Arising", "Breakfast", "10 A.M.", "Lunch",
                                   "3 P.M.",       "Supper",    "7 P.M.",  "Before Sleep"};

const QString kFamily = QStringLiteral("Liberation Sans");

// Letter page in points; everything below is laid out in points and scaled to the device.
constexpr double kPageW = 612.0;
constexpr double kPageH = 792.0;
constexpr double kMargin = 50.0;
// Top of the footer rule; writeTabSheet makes the body end at least 12 points above it.
constexpr double kFooterTop = 722.0;

// Takes every position and size in points and converts them with m_k; it keeps a reference to the
// painter, which must outlive it.
class Sheet {
public:
    Sheet(QPainter& p, double scale) : m_p(p), m_k(scale) {}

    QFont font(double pt, bool bold = false, double spacing = 0) const {
        QFont f(kFamily);
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(pt);
        f.setBold(bold);
        if (spacing != 0)
            f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        return f;
    }
    // Converts a rectangle in points to device units; at 1200 dpi one point is 1200 / 72, about
    // 16.67 units.
    QRectF r(double x, double y, double w, double h) const { return {x * m_k, y * m_k, w * m_k, h * m_k}; }

    // Height in points that wrapped text takes in a column of the given width.
    double measure(const QString& text, const QFont& f, double width) const {
        // QPainter measures nothing while its pen is NoPen, which the fills leave behind.
        m_p.setPen(Qt::black);
        m_p.setFont(f);
        // The 10000-point-tall column leaves the height unbounded, so the box grows to the full
        // wrapped text; the height is then divided back into points.
        const QRectF b = m_p.boundingRect(r(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignLeft, text);
        return b.height() / m_k;
    }
    // Returns the measured height in points whether or not it draws, so layoutBody uses one call
    // for both passes; the drawn box is 2 points taller than measured and does not clip.
    double text(const QString& text, const QFont& f, const QColor& c, double x, double y, double width, bool draw,
                int align = Qt::AlignLeft) const {
        const double h = measure(text, f, width);
        if (draw) {
            m_p.setFont(f);
            m_p.setPen(c);
            m_p.drawText(r(x, y, width, h + 2), Qt::TextWordWrap | Qt::TextDontClip | align, text);
        }
        return h;
    }
    // Leaves the pen at NoPen, which is why measure resets the pen; the corner radius is given in
    // points like the rectangle.
    void fill(const QRectF& pts, const QColor& c, double radius = 0) const {
        const QRectF d(pts.x() * m_k, pts.y() * m_k, pts.width() * m_k, pts.height() * m_k);
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(c);
        if (radius > 0)
            m_p.drawRoundedRect(d, radius * m_k, radius * m_k);
        else
            m_p.drawRect(d);
    }
    void rule(double x, double y, double w, const QColor& c, double thick = 0.75) const { fill({x, y, w, thick}, c); }

    // A section heading: small spaced capitals over a thin rule. Returns the height used.
    double heading(const QString& title, double y, bool draw) const {
        // Title and rule span the margins; the rule sits 3 points under the text, and the returned
        // h + 10 starts the next content about 6 points below the 0.75-point rule.
        const QFont f = font(8.5, true, 1.2);
        const double h = measure(title.toUpper(), f, kPageW - 2 * kMargin);
        if (draw) {
            text(title.toUpper(), f, kTeal, kMargin, y, kPageW - 2 * kMargin, true);
            rule(kMargin, y + h + 3, kPageW - 2 * kMargin, kTealRule);
        }
        return h + 10;
    }

    double chip(const QString& label, double x, double y, bool draw) const {
        const QFont f = font(8.5, true);
        m_p.setFont(f);
        // The font is set first so the metrics come from the painter's device; the advance is
        // turned back into points and 16 added, leaving 8 points of padding each side of the
        // centred label.
        const double w = QFontMetricsF(f, m_p.device()).horizontalAdvance(label) / m_k + 16;
        if (draw) {
            fill({x, y, w, 18}, kTealLight, 9);
            text(label, f, kTeal, x, y + 3.5, w, true, Qt::AlignHCenter);
        }
        return w;
    }

private:
    QPainter& m_p;
    double m_k;
};

// Powders and liquids are taken by the scoop or dropperful; their containers hold servings.
bool measured(const TabSheetProduct& p) {
    // A product counts as measured when its instructions name scoop(s), dropperful(s) or
    // teaspoon(s), written with the literal "(s)".
    static const QRegularExpression unit(QStringLiteral("\\b(scoop|dropperful|teaspoon)\\(s\\)"));
    return unit.match(p.instructions).hasMatch();
}

QString countText(const TabSheetProduct& p, int n) {
    return QString::number(n) + (measured(p) ? QStringLiteral(" servings") : QStringLiteral(" count"));
}

bool soldLoose(const TabSheetProduct& p) {
    return p.bottleSizes.isEmpty() || (p.bottleSizes.size() == 1 && p.bottleSizes.first() == 0);
}

// With sizes {60, 120}, default 120, 2 per serving and 3 servings a day, this gives "Bottles: 60
// count · 120 count (standard)." then "At the suggested use a 120 count bottle lasts about 20
// days.", 120 / 6 rounded down.
QString bottleText(const TabSheetProduct& p) {
    if (soldLoose(p))
        return QStringLiteral("Sold loose as a powder or liquid; measured by the serving rather than by count.");
    QStringList sizes;
    for (int size : p.bottleSizes) {
        QString s = countText(p, size);
        if (size == p.defaultBottle && p.bottleSizes.size() > 1)
            s += QStringLiteral(" (standard)");
        sizes << s;
    }
    const QString kind = measured(p) ? QStringLiteral("Container") : QStringLiteral("Bottle");
    QString text = kind + (p.bottleSizes.size() == 1 ? QStringLiteral(": ") : QStringLiteral("s: ")) +
                   sizes.join(QStringLiteral(" \u00B7 ")) + QLatin1Char('.');
    const int perDay = p.pillsPerDose * p.dosesPerDay;
    // Without a default bottle the first listed size is used for the estimate; if either number is
    // 0 the sentence is left out.
    const int bottle = p.defaultBottle > 0 ? p.defaultBottle : p.bottleSizes.first();
    if (perDay > 0 && bottle > 0) {
        const int days = bottle / perDay;
        text += QStringLiteral("  At the suggested use a %1 %2 lasts about %3 day%4.")
                    .arg(measured(p) ? QString::number(bottle) + QStringLiteral("-serving") : countText(p, bottle),
                         kind.toLower())
                    .arg(days)
                    .arg(days == 1 ? QString() : QStringLiteral("s"));
    }
    return text;
}

// Lays the body out from the top; returns where it ends. Draws only when asked, so the same
// code measures first and the body size can shrink until the sheet fits its one page.
double layoutBody(Sheet& s, const TabSheetProduct& p, double body, const QString& reference, bool draw) {
    const double width = kPageW - 2 * kMargin;
    // Body content starts at 124 points, below the header band and accent strip that end at 96.
    double y = 124;

    y += s.text(p.name, s.font(24, true), kTeal, kMargin, y, width, draw) + 4;
    if (!p.description.isEmpty())
        y += s.text(p.description, s.font(body + 1.5), kInk, kMargin, y, width, draw) + 10;

    // Chips: line, vegetarian, daily amount.
    double x = kMargin;
    // Each chip advances x by its width and a 6-point gap; the last chip's width is not needed
    // since nothing follows it on the row.
    x += s.chip(p.line == 1 ? QStringLiteral("Phytora line") : QStringLiteral("Corvane line"), x, y, draw) + 6;
    if (p.vegetarian)
        x += s.chip(QStringLiteral("Vegetarian"), x, y, draw) + 6;
    if (p.pillsPerDose > 0 && p.dosesPerDay > 0)
        s.chip(QStringLiteral("%1 per serving \u00B7 %2\u00D7 daily").arg(p.pillsPerDose).arg(p.dosesPerDay), x, y,
               draw);
    y += 32;

    y += s.heading(QStringLiteral("Suggested use"), y, draw);
    if (!p.instructions.isEmpty())
        y += s.text(p.instructions, s.font(body + 0.5, true), kInk, kMargin, y, width, draw) + 8;

    // The default day: eight columns, the amount under each time.
    const double cellW = width / 8;
    // The grid is drawn only in the drawing pass, but its height is fixed: a 16-point title row
    // and a 22-point value row, then a 16-point gap, added once below.
    for (int i = 0; i < 8; ++i) {
        const double cx = kMargin + i * cellW;
        if (draw) {
            s.fill({cx + 1, y, cellW - 2, 16}, kTeal);
            s.text(QString::fromLatin1(kTimeNames[i]), s.font(7.5, true), Qt::white, cx, y + 3.5, cellW, true,
                   Qt::AlignHCenter);
            // Times with no dose show an en dash in muted ink on a pale grey cell instead of the
            // light teal one.
            s.fill({cx + 1, y + 16, cellW - 2, 22}, p.times[i] > 0 ? kTealLight : QColor(0xF6, 0xF8, 0xF8));
            s.text(p.times[i] > 0 ? QString::number(p.times[i]) : QStringLiteral("\u2013"), s.font(11, true),
                   p.times[i] > 0 ? kTeal : kMuted, cx, y + 20.5, cellW, true, Qt::AlignHCenter);
        }
    }
    y += 38 + 16;

    y += s.heading(measured(p) ? QStringLiteral("Container sizes") : QStringLiteral("Bottle sizes"), y, draw);
    y += s.text(bottleText(p), s.font(body), kInk, kMargin, y, width, draw) + 16;

    if (!reference.isEmpty()) {
        y += s.heading(QStringLiteral("Reference notes"), y, draw);
        for (const QString& para : reference.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            y += s.text(para.trimmed(), s.font(body), kInk, kMargin, y, width, draw) + 6;
        y += 10;
    }

    if (p.alert && !p.alertText.isEmpty()) {
        // The note's text is indented 16 points and 28 narrower than the column, leaving 12 at the
        // right; the box height is label, 4-point gap, text and 20 points, so 10 points pad the
        // top and 10 the bottom.
        const double inner = width - 28;
        const double h = s.measure(QStringLiteral("CLINICAL NOTE"), s.font(8.5, true, 1.2), inner) + 4 +
                         s.measure(p.alertText, s.font(body), inner) + 20;
        if (draw) {
            s.fill({kMargin, y, width, h}, kAccentLight, 4);
            s.fill({kMargin, y, 4, h}, kAccent);
            s.text(QStringLiteral("CLINICAL NOTE"), s.font(8.5, true, 1.2), QColor(0xA8, 0x5F, 0x1B), kMargin + 16,
                   y + 10, inner, true);
            s.text(p.alertText, s.font(body), kInk, kMargin + 16,
                   y + 14 + s.measure(QStringLiteral("CLINICAL NOTE"), s.font(8.5, true, 1.2), inner), inner, true);
        }
        y += h + 8;
    }
    return y;
}

// Draws what does not depend on the body size: the 92-point teal header with a 4-point accent
// strip under it, and the footer rule, notice and product name at fixed offsets below kFooterTop.
void drawFrame(Sheet& s, const TabSheetProduct& p) {
    s.fill({0, 0, kPageW, 92}, kTeal);
    s.fill({0, 92, kPageW, 4}, kAccent);
    s.text(p.line == 1 ? QStringLiteral("PHYTORA") : QStringLiteral("CORVANE"), s.font(13, true, 3), Qt::white, kMargin,
           30, 300, true);
    s.text(QStringLiteral("Product information sheet"), s.font(9.5), QColor(0xCF, 0xE6, 0xE3), kMargin, 52, 300, true);
    s.text(QStringLiteral("For practitioner and patient reference"), s.font(8.5), QColor(0xCF, 0xE6, 0xE3),
           kPageW - kMargin - 260, 55, 260, true, Qt::AlignRight);

    const double width = kPageW - 2 * kMargin;
    s.rule(kMargin, kFooterTop, width, kTealRule);
    s.text(QStringLiteral("Use under the guidance of a health professional. These statements describe general "
                          "nutritional support; this product is not intended to diagnose, treat, cure or prevent "
                          "any disease. Keep out of reach of children. Store in a cool, dry place."),
           s.font(7.5), kMuted, kMargin, kFooterTop + 7, width, true);
    s.text((p.line == 1 ? QStringLiteral("Phytora") : QStringLiteral("Corvane")) + QStringLiteral(" \u00B7 ") + p.name,
           s.font(7.5, true), kTeal, kMargin, kFooterTop + 38, width, true, Qt::AlignRight);
}

} // namespace

// Refuses empty names, "." and "..", and any name holding a slash, backslash, colon or control
// character, so "a/b.pdf" and "C:x.pdf" are refused while "Zinc 50.pdf" passes.
bool isSafeSheetName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool readCatalogue(const QString& path, QList<TabSheetProduct>* products, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": cannot read");
        return false;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = path + QStringLiteral(": ") + parse.errorString() + QStringLiteral(" at offset ") +
                 QString::number(parse.offset);
        return false;
    }
    const QJsonValue list = doc.object().value(QLatin1String("Vitamins"));
    if (!list.isArray()) {
        *error = path + QStringLiteral(": no \"Vitamins\" array");
        return false;
    }
    // index is 1-based for the error text. Records already read stay appended to *products when a
    // later one fails.
    int index = 0;
    for (const QJsonValue& value : list.toArray()) {
        ++index;
        const QJsonObject rec = value.toObject();
        TabSheetProduct p;
        try {
            p.name = textOf(rec, "Vit");
            p.description = textOf(rec, "VitDesc");
            p.line = intOf(rec, "SupType");
            if (p.line != 0 && p.line != 1)
                throw FieldError{QStringLiteral("SupType"), QStringLiteral("is neither 0 nor 1")};
            p.pillsPerDose = intOf(rec, "VitsperDay");
            p.dosesPerDay = intOf(rec, "NumberperDay");
            p.instructions = textOf(rec, "VitSugestions");
            p.bottleSizes = pipeListOf(rec, "SupBotQuans");
            p.defaultBottle = intOf(rec, "DefBotQuan");
            p.reference = textOf(rec, "CRGInfo");
            p.alert = intOf(rec, "Alert") != 0;
            p.alertText = textOf(rec, "AlertText");
            p.vegetarian = intOf(rec, "Vegetarian") != 0;
            const char* const times[8] = {"UA", "BF", "TenAM", "Lunch", "ThreePM", "Supper", "SevenPM", "BS"};
            for (int i = 0; i < 8; ++i)
                p.times[i] = intOf(rec, times[i]);
            p.tabSheetName = textOf(rec, "TabSheetName").trimmed();
            if (!p.tabSheetName.isEmpty() && !isSafeSheetName(p.tabSheetName))
                throw FieldError{QStringLiteral("TabSheetName"), QStringLiteral("is not a plain file name")};
        } catch (const FieldError& e) {
            *error = QStringLiteral("%1: record %2 (%3): %4 %5").arg(path).arg(index).arg(p.name, e.field, e.problem);
            return false;
        }
        products->append(p);
    }
    return true;
}

bool writeTabSheet(const TabSheetProduct& product, const QString& file, QString* error) {
    QPdfWriter writer(file);
    // 1200 dots per inch makes Sheet's scale 1200 / 72, about 16.67 device units per point.
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(product.name);
    writer.setCreator(QStringLiteral("Pellora"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = file + QStringLiteral(": cannot write");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    Sheet sheet(painter, writer.resolution() / 72.0);

    // Shrink the body text until the sheet fits; a reference text that is still too long is cut.
    double body = 10.5;
    QString reference = product.reference;
    while (layoutBody(sheet, product, body, reference, false) > kFooterTop - 12) {
        if (body > 8.0) {
            body -= 0.5;
            continue;
        }
        const int cut = reference.lastIndexOf(QLatin1Char(' '), reference.size() - 40);
        if (cut <= 0) {
            reference.clear();
            break;
        }
        reference = reference.left(cut) + QStringLiteral(" \u2026");
    }
    drawFrame(sheet, product);
    layoutBody(sheet, product, body, reference, true);
    return painter.end();
}
