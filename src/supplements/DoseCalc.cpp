/*
 * Pure helpers for the dosage schedule: the totals check, the refill date and its display, and
 * rewriting instruction text when the pill, dose or bottle counts change. Nothing here touches
 * screens or the database; callers pass in counts and the current text and get the new text back.
 */
#include "supplements/DoseCalc.h"

#include "data/DateText.h"

#include <QLocale>
#include <QRegularExpression>

namespace DoseCalc {

QStringList LoadPipeList(const QString& text) {
    // Text PipeItems rejects gives an empty list rather than an error; the order is then reversed.
    QStringList items = PipeItems(text).value_or(QStringList());
    std::reverse(items.begin(), items.end());
    return items;
}

TotalsCheck CheckScheduleTotals(const QString& pills, const QString& doses, const QStringList& timesOfDay) {
    TotalsCheck check;
    // toInt gives 0 for blank or non-numeric text. Pills "2", doses "3" and boxes "2", "2", "",
    // "x" give limit 6 and sum 4, which fits.
    check.limit = pills.trimmed().toInt() * doses.trimmed().toInt();
    for (const QString& box : timesOfDay)
        check.sum += box.trimmed().toInt();
    check.fits = check.sum <= check.limit;
    return check;
}

QString TotalsMessage(int limit) {
    return QStringLiteral("The total in all scheduling fields can not be more than %1.").arg(limit);
}

std::optional<QDateTime> FigureDate(const QDate& today, int bottles, int bottleSize, int pills, int doses) {
    if (pills <= 0 || doses <= 0 || bottles < 0 || bottleSize < 0 || !today.isValid())
        return std::nullopt;
    // Example: 1 bottle of 30 at 2 pills and 2 doses is 7.5 days, so whole is 7 and seconds is
    // 43200, giving today plus 7 days at 12:00.
    const double days = double(bottles) * double(bottleSize) / (double(pills) * double(doses));
    qint64 whole = qint64(days);
    qint64 seconds = qRound64((days - double(whole)) * 86400.0);
    // A fraction just under one rounds to 86400 seconds; it is carried into a whole day so the
    // time stays below 24:00.
    if (seconds >= 86400) {
        ++whole;
        seconds -= 86400;
    }
    const QDate day = today.addDays(whole);
    // The stored date text has four year digits.
    if (!day.isValid() || day.year() > 9999)
        return std::nullopt;
    const QDateTime when = DateText::localTime(day, QTime(0, 0).addSecs(int(seconds)));
    if (!when.isValid())
        return std::nullopt;
    return when;
}

QString DisplayDate(const QDateTime& when) {
    if (!when.isValid())
        return {};
    const QLocale locale;
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    // A refill that falls exactly at midnight, as whole-day courses do, shows only the date.
    if (when.time() == QTime(0, 0))
        return date;
    // The long time format less its time-zone name: seconds matter for a half-day course.
    static const QRegularExpression zone(QStringLiteral(R"(\s*\bt+\b\s*)"));
    // Removes Qt's t time-zone letters with their surrounding spaces, so "h:mm:ss AP t" becomes
    // "h:mm:ss AP".
    const QString timeFormat = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return date + QLatin1Char(' ') + locale.toString(when.time(), timeFormat);
}

namespace {

// "<word><n>" becomes "<word><value>", the word keeping its letter case; a longer number
// that merely starts with n ("Take 20" against 2) is not touched.
QString replaceNumberAfter(QString text, const QString& word, int n, int value) {
    // The word is escaped so "(" and ")" match literally, and captured so the replacement keeps
    // the user's letter case.
    const QRegularExpression pattern(QStringLiteral("(%1)%2(?!\\d)").arg(QRegularExpression::escape(word)).arg(n),
                                     QRegularExpression::CaseInsensitiveOption);
    return text.replace(pattern, QStringLiteral("\\1%1").arg(value));
}

QString stepNumber(const QString& instructions, const QString& word, int value) {
    // A spin box moves by one, so the text may hold value-1 or value+1, and both become value. For
    // value 3, "Take 2" and "Take 4" each become "Take 3".
    return replaceNumberAfter(replaceNumberAfter(instructions, word, value - 1, value), word, value + 1, value);
}

QString bottlesPhrase(int n) {
    return QStringLiteral(" sending %1 bottles").arg(n);
}

} // namespace

QString ReplacePills(const QString& instructions, int value) {
    return stepNumber(instructions, QStringLiteral("Take "), value);
}

// Powders and liquids are taken by the scoop, dropperful or teaspoon, not counted out.
constexpr const char* kDoseUnits[] = {"supplement(s) ", "scoop(s) ", "dropperful(s) ", "teaspoon(s) "};

QString ReplaceDoses(const QString& instructions, int value) {
    QString text = instructions;
    for (const char* unit : kDoseUnits)
        text = stepNumber(text, QString::fromLatin1(unit), value);
    return text;
}

QString ReplacePills(const QString& instructions, int from, int to) {
    return replaceNumberAfter(instructions, QStringLiteral("Take "), from, to);
}

QString ReplaceDoses(const QString& instructions, int from, int to) {
    QString text = instructions;
    for (const char* unit : kDoseUnits)
        text = replaceNumberAfter(text, QString::fromLatin1(unit), from, to);
    return text;
}

QString SetBottles(const QString& instructions, int bottles) {
    static const QRegularExpression phrase(QStringLiteral(R"( sending \d+ bottles(?!\w))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString text = instructions;
    // Fewer than two bottles removes every phrase. Otherwise each phrase gets the new count, so
    // "sending 3 bottles" with 5 becomes "sending 5 bottles"; if no phrase exists, one is
    // appended.
    if (bottles < 2)
        return text.remove(phrase);
    if (text.contains(phrase))
        return text.replace(phrase, bottlesPhrase(bottles));
    return text + bottlesPhrase(bottles);
}

QString ShortTimesQuestion(int sum, int pills, int doses) {
    return QStringLiteral("The times of day add up to %1 a day, but %2 per dose %3 times a day makes %4. Keep the "
                          "times of day as they are?")
        .arg(sum)
        .arg(pills)
        .arg(doses)
        .arg(pills * doses);
}

QString ReplaceBottles(const QString& instructions, int before, int now) {
    // Equal counts leave the text as it is, so nothing is appended when the phrase was never
    // there.
    if (before == now)
        return instructions;
    QString text = instructions;
    // Only the phrase with the before count is looked for, ignoring case; when it is absent and
    // now is two or more, a new phrase is appended.
    const QString old = bottlesPhrase(before);
    const bool present = text.contains(old, Qt::CaseInsensitive);
    if (now < 2)
        return text.remove(old, Qt::CaseInsensitive);
    if (present)
        return text.replace(old, bottlesPhrase(now), Qt::CaseInsensitive);
    return text + bottlesPhrase(now);
}

} // namespace DoseCalc
