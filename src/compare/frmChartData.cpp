/*
 * Shows comparison rows in a maximised dialog with two tabs: one with bars of per-slot score sums
 * for the primary or secondary concern, and one with lines of each concern group's totals by
 * survey date. The constructor builds the bar set, both axes and the line chart once. After that,
 * the member ChartGroups only replaces the fifteen bar values and rescales the value axis. The two
 * toggle buttons keep one of them checked, and a resize filter on the bar view turns the group
 * labels upright when they no longer fit. Saving renders the tab on show in memory, as PNG or PDF,
 * before writing the file.
 */
#include "compare/frmChartData.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Messages.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

const QString kModule = QStringLiteral("frmChartData");

QString concernTitle(Concern which) {
    return which == Concern::Primary ? QStringLiteral("Primary Concern") : QStringLiteral("Secondary Concern");
}

// A value axis from 0 that ends on a round number above the highest value, in whole numbers.
void scaleFromZero(QValueAxis* axis, int highest) {
    // Labels are whole numbers. The upper end is at least 10 and sits above the highest value:
    // highest 0 gives 0..10, and highest 23 starts as 0..24 before applyNiceNumbers rounds it.
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setRange(0, std::max(highest + 1, 10));
    axis->applyNiceNumbers();
    axis->setMinorTickCount(0);
}

// One colour per group, so a group keeps its colour whichever groups are drawn with it.
QColor groupColour(int group) {
    // Indexed by the group's place in the range table, from 0 to GroupCount - 1, as GroupIndex
    // gives it.
    static const QColor colours[GroupCount] = {
        QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
        QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
        QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf), QColor(0x1f, 0x5f, 0x66), QColor(0xe0, 0x8a, 0x3c),
        QColor(0x39, 0x3b, 0x79), QColor(0xad, 0x49, 0x4a), QColor(0x63, 0x79, 0x39),
    };
    return colours[group];
}

QChartView* chartView(const QString& name, QChart* chart) {
    // Both charts get no animation, square corners and 8-pixel margins; the view takes the chart
    // and draws it antialiased.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(8, 8, 8, 8));
    auto* view = new QChartView(chart);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(240);
    return view;
}

QString documentsFolder() {
    // Falls back to the home folder when the platform reports no documents folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// A file name made of the chart's title: nothing a file system refuses.
QString fileNameOf(const QString& title) {
    QString name = title.simplified();
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'-';
    return name.isEmpty() ? QStringLiteral("Survey Comparison") : name;
}

QString withSuffix(const QString& path, const QStringList& known, const QString& fallback) {
    // The suffix check ignores case, so chart.PDF is kept as is. A path named chart becomes
    // chart.png, and chart.txt becomes chart.txt.png.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return known.contains(suffix) ? path : path + u'.' + fallback;
}

void saveFailed(Services& s, const QString& path, const QString& reason) {
    // Shows the path with the platform's separators and the reason on a second line.
    s.messages.show(
        QStringLiteral("The file could not be saved to %1.\n%2").arg(QDir::toNativeSeparators(path), reason),
        ErrorTrap::ProductTitle, MsgIcon::Exclamation);
}

} // namespace

frmChartData::frmChartData(Services& services, CompTotals rows, const QString& title, QWidget* parent)
    : QDialog(parent), m_services(services), m_rows(std::move(rows)),
      m_lblChartLabel(ScreenKit::title(title, QStringLiteral("lblChartLabel"))), m_pages(new QTabWidget),
      m_MSChart1(nullptr), m_overTime(nullptr), m_barChart(new QChart), m_bars(new QBarSet(QString())),
      m_barAxis(new QValueAxis),
      m_cmdPrimary(ScreenKit::button(QStringLiteral("cmdPrimary"), QStringLiteral("Priamary Concern"))),
      m_cmdSecondary(ScreenKit::button(QStringLiteral("cmdSecondary"), QStringLiteral("Secondary Concern"))),
      m_cmdSaveChart(ScreenKit::button(QStringLiteral("cmdSaveChart"), QStringLiteral("Save Chart..."),
                                       QStringLiteral("Save the chart on show as a PNG picture or a PDF page"))),
      m_cmdSaveTable(ScreenKit::button(QStringLiteral("cmdSaveTable"), QStringLiteral("Save Table..."),
                                       QStringLiteral("Save the compared surveys as a CSV table"))),
      m_cmdThanks(ScreenKit::button(QStringLiteral("cmdThanks"), QStringLiteral("Exit"))) {
    setObjectName(kModule);
    setWindowTitle(title);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Form_Load"), [&] {
        // The bars: one set of fifteen values under the groups' labels.
        for (int slot = 1; slot <= ChartSlotCount; ++slot)
            m_bars->append(0);
        // The series takes the set, so later updates change the bar values in place through m_bars
        // instead of rebuilding the series.
        auto* series = new QBarSeries;
        series->append(m_bars);
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        m_bars->setColor(QColor(0x1f, 0x5f, 0x66));
        m_bars->setBorderColor(QColor(0x1f, 0x5f, 0x66));
        m_bars->setLabelColor(Qt::black);
        m_barChart->addSeries(series);
        auto* groups = new QBarCategoryAxis;
        for (int slot = 1; slot <= ChartSlotCount; ++slot)
            groups->append(GetGroupLabel(slot));
        // m_groupAxis is set before the event filter is installed below, so fitGroupLabels never
        // runs while it is still null.
        m_groupAxis = groups;
        m_barChart->addAxis(groups, Qt::AlignBottom);
        m_barChart->addAxis(m_barAxis, Qt::AlignLeft);
        series->attachAxis(groups);
        series->attachAxis(m_barAxis);
        m_barChart->legend()->hide();
        // Starts the axis at 0..10 for the all-zero bars; ChartGroups rescales it once values are
        // in.
        scaleFromZero(m_barAxis, 0);
        m_MSChart1 = chartView(QStringLiteral("MSChart1"), m_barChart);
        m_MSChart1->installEventFilter(this);

        m_overTime = chartView(QStringLiteral("chartOverTime"), new QChart);
        // The line chart is drawn only once, here, because m_rows never changes for this dialog.
        drawOverTime();

        // Both toggles are checkable. The Primary one starts checked to match the concern drawn at
        // the end of the constructor.
        for (QPushButton* toggle : {m_cmdPrimary, m_cmdSecondary}) {
            toggle->setCheckable(true);
            toggle->setProperty("filterToggle", true);
            toggle->setMinimumWidth(150);
        }
        m_cmdPrimary->setChecked(true);

        auto* countsPage = new QWidget;
        auto* counts = new QVBoxLayout(countsPage);
        counts->setContentsMargins(8, 8, 8, 8);
        auto* toggles = new QHBoxLayout;
        toggles->addWidget(m_cmdPrimary);
        toggles->addWidget(m_cmdSecondary);
        toggles->addStretch();
        counts->addLayout(toggles);
        counts->addWidget(m_MSChart1, 1);
        m_pages->setObjectName(QStringLiteral("tabViews"));
        m_pages->addTab(countsPage, QStringLiteral("Group Counts"));
        m_pages->addTab(m_overTime, QStringLiteral("Totals Over Time"));

        QHBoxLayout* buttons = ScreenKit::buttonRow({m_cmdSaveChart, m_cmdSaveTable, m_cmdThanks});
        QVBoxLayout* body = ScreenKit::frame(this, m_lblChartLabel);
        body->addWidget(m_pages, 1);
        body->addLayout(buttons);
        resize(1000, 700);
        setWindowState(Qt::WindowMaximized);

        connect(m_cmdPrimary, &QPushButton::clicked, this, &frmChartData::cmdPrimary_Click);
        connect(m_cmdSecondary, &QPushButton::clicked, this, &frmChartData::cmdSecondary_Click);
        connect(m_cmdSaveChart, &QPushButton::clicked, this, &frmChartData::cmdSaveChart_Click);
        connect(m_cmdSaveTable, &QPushButton::clicked, this, &frmChartData::cmdSaveTable_Click);
        connect(m_cmdThanks, &QPushButton::clicked, this, &frmChartData::cmdThanks_Click);

        // Fills the bars with the primary sums. With no rows, the no-data message appears while
        // the dialog is still being built, before it is shown.
        ChartGroups(Concern::Primary);
    });
    ScreenKit::keyboard(this, nullptr, m_cmdThanks);
}

void frmChartData::ChartGroups(Concern which) {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("ChartGroups"), [&] {
        // Cleared first so that GetChartData returns 0 for every slot when there are no rows.
        m_values = {};
        m_barChart->setTitle(concernTitle(which));
        if (m_rows.isEmpty()) {
            for (int i = 0; i < ChartSlotCount; ++i)
                m_bars->replace(i, 0);
            m_services.messages.show(QStringLiteral("There is no Data to view at this time."), ErrorTrap::ProductTitle,
                                     MsgIcon::Information);
            return;
        }
        // The scope prefix calls the free ChartGroups from SurveyComparison, not this member of
        // the same name.
        m_values = ::ChartGroups(m_rows, which);
        for (int i = 0; i < ChartSlotCount; ++i)
            m_bars->replace(i, m_values[i]);
        // The array always has fifteen entries, so max_element always points at a value; the
        // tallest bar sets the axis.
        scaleFromZero(m_barAxis, *std::max_element(m_values.begin(), m_values.end()));
    });
}

bool frmChartData::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the bar view trigger re-fitting, and every event is still passed on to
    // QDialog.
    if (watched == m_MSChart1 && event->type() == QEvent::Resize)
        fitGroupLabels();
    return QDialog::eventFilter(watched, event);
}

void frmChartData::fitGroupLabels() {
    // Across when every label fits its bar's width, upright otherwise, so no label is cut short.
    const QFontMetrics metrics(m_groupAxis->labelsFont());
    int widest = 0;
    for (const QString& label : m_groupAxis->categories())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // Room per slot is the view width less 120 pixels, split over fifteen slots, and labels stay
    // across only when there are 12 pixels to spare. For example, width 1320 gives 80 per slot, so
    // a widest label of 70 would need 82 and turns upright at -90 degrees.
    const int room = (m_MSChart1->width() - 120) / ChartSlotCount;
    m_groupAxis->setLabelsAngle(room >= widest + 12 ? 0 : -90);
}

int frmChartData::GetChartData(int slot) const {
    // Returns the values from the last ChartGroups call, or 0 for a slot outside 1..15.
    return slot >= 1 && slot <= ChartSlotCount ? m_values[slot - 1] : 0;
}

void frmChartData::drawOverTime() {
    QChart* chart = m_overTime->chart();
    chart->setTitle(QStringLiteral("Group Totals Over Time"));
    const QList<GroupLine> lines = ConcernTotalsOverTime(m_rows);
    // When no row has a concern, or there are no rows, the chart keeps its title but gets no axes
    // or series.
    if (lines.isEmpty()) {
        chart->legend()->hide();
        return;
    }
    auto* dates = new QDateTimeAxis;
    dates->setFormat(QLocale().dateFormat(QLocale::ShortFormat));
    auto* totals = new QValueAxis;
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(totals, Qt::AlignLeft);
    int highest = 0;
    for (const GroupLine& line : lines) {
        // Points are placed by milliseconds since the epoch, as QDateTimeAxis needs. highest
        // tracks the largest total for the value axis.
        auto* series = new QLineSeries;
        series->setName(GroupTransformer(line.code));
        series->setPen(QPen(groupColour(GroupIndex(line.code)), 2));
        series->setColor(groupColour(GroupIndex(line.code)));
        series->setPointsVisible(true);
        for (const auto& [when, total] : line.points) {
            series->append(qreal(when.toMSecsSinceEpoch()), total);
            highest = std::max(highest, total);
        }
        chart->addSeries(series);
        series->attachAxis(dates);
        series->attachAxis(totals);
    }
    // m_rows is not empty here, since the lines came from it. The range runs from the first row's
    // date to the last row's, and rows keep the order in which they were scored.
    QDateTime first = m_rows.first().Surv_date;
    QDateTime last = m_rows.last().Surv_date;
    // A single date would give an empty range, so it is widened by one day on each side.
    if (first == last) {
        first = first.addDays(-1);
        last = last.addDays(1);
    }
    dates->setRange(first, last);
    // One tick per survey, kept between 2 and 8: one survey gives 2 ticks, five give 5 and twenty
    // give 8.
    dates->setTickCount(std::clamp(int(m_rows.size()), 2, 8));
    scaleFromZero(totals, highest);
    chart->legend()->setAlignment(Qt::AlignRight);
}

void frmChartData::cmdPrimary_Click(bool pressed) {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdPrimary_Click"), [&] {
        // clicked passes the new checked state. Pressing the lit button unchecks it, and the else
        // branch then lights the other button and shows its concern, so exactly one toggle stays
        // checked.
        if (pressed) {
            ChartGroups(Concern::Primary);
            m_cmdSecondary->setChecked(false);
        } else {
            m_cmdSecondary->setChecked(true);
            ChartGroups(Concern::Secondary);
        }
    });
}

void frmChartData::cmdSecondary_Click(bool pressed) {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSecondary_Click"), [&] {
        // Mirrors cmdPrimary_Click with the two concerns swapped.
        if (pressed) {
            ChartGroups(Concern::Secondary);
            m_cmdPrimary->setChecked(false);
        } else {
            m_cmdPrimary->setChecked(true);
            ChartGroups(Concern::Primary);
        }
    });
}

void frmChartData::cmdThanks_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdThanks_Click"), [&] { accept(); });
}

void frmChartData::cmdSaveChart_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSaveChart_Click"), [&] {
        // The tab on show picks the view. The proposed name is the title turned into a file name,
        // with .png, in the documents folder.
        QChartView* view = m_pages->currentIndex() == PageOverTime ? m_overTime : m_MSChart1;
        const QString proposed =
            QDir(documentsFolder()).filePath(fileNameOf(m_lblChartLabel->text()) + QStringLiteral(".png"));
        const QString chosen = m_services.messages.saveFileName(
            QStringLiteral("Save Chart"), proposed, QStringLiteral("PNG picture (*.png);;PDF document (*.pdf)"));
        if (chosen.isEmpty())
            return;
        // A name with neither suffix gets .png. The suffix of the resulting path, not the chosen
        // filter, decides the format.
        const QString path = withSuffix(chosen, {QStringLiteral("png"), QStringLiteral("pdf")}, QStringLiteral("png"));
        QBuffer buffer;
        // The picture is built in memory first, so the file is written only once the picture is
        // complete.
        buffer.open(QIODevice::WriteOnly);
        if (QFileInfo(path).suffix().toLower() == QLatin1String("pdf")) {
            QPdfWriter pdf(&buffer);
            pdf.setTitle(m_lblChartLabel->text());
            pdf.setCreator(ErrorTrap::ProductTitle);
            // Uses an A4 landscape page with 15 mm margins. The title is drawn as a bold 16-point
            // heading two lines high, and the chart fills the rest of the page.
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(15, 15, 15, 15),
                                          QPageLayout::Millimeter));
            // The painter and the writer are destroyed at the close of this block, which finishes
            // the PDF in the buffer before buffer.data() is read below.
            QPainter painter(&pdf);
            const QRect page = painter.viewport();
            QFont heading = font();
            heading.setPointSize(16);
            heading.setBold(true);
            painter.setFont(heading);
            const int headingHeight = painter.fontMetrics().height() * 2;
            painter.drawText(QRect(page.left(), page.top(), page.width(), headingHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, m_lblChartLabel->text());
            view->render(&painter, QRectF(page.adjusted(0, headingHeight, 0, 0)), view->viewport()->rect());
        } else if (!view->grab().save(&buffer, "PNG")) {
            saveFailed(m_services, path, QStringLiteral("The picture could not be made."));
            return;
        }
        QString error;
        if (!Files::writeAtomically(path, buffer.data(), &error))
            saveFailed(m_services, path, error);
    });
}

void frmChartData::cmdSaveTable_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSaveTable_Click"),
                     [&] { SaveTable(m_services, m_rows, m_lblChartLabel->text()); });
}

void frmChartData::SaveTable(Services& services, const CompTotals& rows, const QString& baseName) {
    // Shared by this dialog and the comparison screen. The CSV text comes from CompTotalsCsv and
    // is written in one piece.
    const QString proposed = QDir(documentsFolder()).filePath(fileNameOf(baseName) + QStringLiteral(".csv"));
    const QString chosen =
        services.messages.saveFileName(QStringLiteral("Save Table"), proposed, QStringLiteral("CSV table (*.csv)"));
    if (chosen.isEmpty())
        return;
    // Any suffix other than csv, in any letter case, gets .csv appended.
    const QString path = withSuffix(chosen, {QStringLiteral("csv")}, QStringLiteral("csv"));
    QString error;
    if (!Files::writeAtomically(path, CompTotalsCsv(rows), &error))
        saveFailed(services, path, error);
}
