// Writes the paper symptom survey form from the survey's question captions:
//   pellora-forms <questions.txt> <SSF.fodt.in> <output .fodt>
// The template holds the page, the styles and the first-page fields; the questions go where
// it says <!-- @QUESTIONS@ -->, in two columns, one small table per survey section.
#include "core/Files.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace {

struct Section {
    int first;
    int last;
    const char* title;
    bool whole = false; // kept in one column, so the section for one sex is never split
};

// The survey screen's pages, so staff can key a paper form in page by page.
const Section kSections[] = {
    {1, 20, "Section 1"},     {21, 41, "Section 2"},          {42, 55, "Section 3"},        {56, 72, "Section 4"},
    {73, 97, "Section 5"},    {98, 106, "Section 6"},         {107, 121, "Section 7A"},     {122, 136, "Section 7B"},
    {137, 141, "Section 7C"}, {142, 149, "Section 7D"},       {150, 156, "Section 7E"},     {157, 172, "Section 7F"},
    {173, 199, "Section 8"},  {200, 212, "Women only", true}, {213, 224, "Men only", true},
};
constexpr int kQuestions = 224;

QString xmlEscaped(const QString& s) {
    return s.toHtmlEscaped();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        err << "usage: pellora-forms <questions.txt> <SSF.fodt.in> <output .fodt>\n";
        return 2;
    }

    QFile questions(args.at(1));
    if (!questions.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "pellora-forms: cannot read " << args.at(1) << "\n";
        return 1;
    }
    // Each line: the question number, blanks, the phrase.
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+(\\S.*?)\\s*$"));
    QStringList phrases;
    QTextStream in(&questions);
    in.setEncoding(QStringConverter::Utf8);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++lineNo;
        if (text.trimmed().isEmpty())
            continue;
        const auto m = line.match(text);
        if (!m.hasMatch() || m.captured(1).toInt() != phrases.size() + 1) {
            err << "pellora-forms: " << args.at(1) << ":" << lineNo << ": expected question " << phrases.size() + 1
                << "\n";
            return 1;
        }
        phrases << m.captured(2);
    }
    if (phrases.size() != kQuestions) {
        err << "pellora-forms: " << args.at(1) << " holds " << phrases.size() << " questions, not " << kQuestions
            << "\n";
        return 1;
    }

    QString body;
    QTextStream out(&body);
    out << "<text:section text:style-name=\"Pl_QuestionColumns\" text:name=\"Questions\">\n";
    for (const Section& s : kSections) {
        out << "    <text:p text:style-name=\"Pl_QSection\">" << s.title << "</text:p>\n";
        out << "    <table:table table:name=\"" << QString::fromLatin1(s.title).remove(QLatin1Char(' '))
            << "\" table:style-name=\"" << (s.whole ? "QWhole" : "Q") << "\">\n"
            << "     <table:table-column table:style-name=\"Q.Box\"/>\n"
            << "     <table:table-column table:style-name=\"Q.Num\"/>\n"
            << "     <table:table-column table:style-name=\"Q.Text\"/>\n";
        for (int q = s.first; q <= s.last; ++q) {
            out << "     <table:table-row table:style-name=\"Q.Row\">"
                << "<table:table-cell table:style-name=\"Q.BoxCell\" office:value-type=\"string\">"
                << "<text:p text:style-name=\"Pl_QText\"/></table:table-cell>"
                << "<table:table-cell table:style-name=\"Q.NumCell\" office:value-type=\"string\">"
                << "<text:p text:style-name=\"Pl_QNum\">" << q << "</text:p></table:table-cell>"
                << "<table:table-cell table:style-name=\"Q.TextCell\" office:value-type=\"string\">"
                << "<text:p text:style-name=\"Pl_QText\">" << xmlEscaped(phrases.at(q - 1))
                << "</text:p></table:table-cell></table:table-row>\n";
        }
        out << "    </table:table>\n";
    }
    out << "   </text:section>";
    out.flush();

    QFile templ(args.at(2));
    if (!templ.open(QIODevice::ReadOnly)) {
        err << "pellora-forms: cannot read " << args.at(2) << "\n";
        return 1;
    }
    QString form = QString::fromUtf8(templ.readAll());
    const QString marker = QStringLiteral("<!-- @QUESTIONS@ -->");
    if (form.count(marker) != 1) {
        err << "pellora-forms: " << args.at(2) << " must hold " << marker << " once\n";
        return 1;
    }
    form.replace(marker, body);

    // Written beside the target and renamed, so a failed build leaves no half form.
    const QString target = args.at(3);
    QString error;
    if (!Files::writeAtomically(target, form.toUtf8(), &error)) {
        err << "pellora-forms: cannot write " << target << ": " << error << "\n";
        return 1;
    }
    return 0;
}
