#pragma once

#include "compare/SurveyComparison.h"

#include <QDialog>
#include <array>

class QChart;
class QChartView;
class QBarCategoryAxis;
class QBarSet;
class QLabel;
class QPushButton;
class QTabWidget;
class QValueAxis;
struct Services;

// "Charted data for <patient>": the rows of the last comparison as fifteen bars, one per group,
// each the sum of the group's scores over the surveys in which it was the primary (or, with
// the other toggle, the secondary) concern; and, on a second page, the total of every group
// that was ever a concern, survey by survey. Both the chart and the rows can be saved.
class frmChartData : public QDialog {
    Q_OBJECT
public:
    frmChartData(Services& services, CompTotals rows, const QString& title, QWidget* parent = nullptr);

    // Sums the concern into the bars and redraws; with no rows says so and leaves the bars at 0.
    void ChartGroups(Concern which);
    // The bar of slot 1..15 as drawn.
    int GetChartData(int slot) const;

    void cmdPrimary_Click(bool pressed);
    void cmdSecondary_Click(bool pressed);
    void cmdThanks_Click();
    // The chart on show, as a PNG picture or a PDF page, to a file the user names.
    void cmdSaveChart_Click();
    // The compared rows as CSV, to a file the user names.
    void cmdSaveTable_Click();

    // Writes rows as CSV to a file the user names (proposed: baseName.csv in the documents
    // folder); says so when the file cannot be written.
    static void SaveTable(Services& services, const CompTotals& rows, const QString& baseName);

    QChartView* barView() const { return m_MSChart1; }
    QChartView* lineView() const { return m_overTime; }
    QTabWidget* pages() const { return m_pages; }

    enum Page { PageCounts, PageOverTime };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawOverTime();
    void fitGroupLabels();

    Services& m_services;
    CompTotals m_rows;
    std::array<int, ChartSlotCount> m_values{};

    QLabel* m_lblChartLabel;
    QTabWidget* m_pages;
    QChartView* m_MSChart1;
    QChartView* m_overTime;
    QChart* m_barChart;
    QBarSet* m_bars;
    QValueAxis* m_barAxis;
    QBarCategoryAxis* m_groupAxis = nullptr;
    QPushButton* m_cmdPrimary;
    QPushButton* m_cmdSecondary;
    QPushButton* m_cmdSaveChart;
    QPushButton* m_cmdSaveTable;
    QPushButton* m_cmdThanks;
};
