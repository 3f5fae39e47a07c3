#pragma once
// The statistics window: how the staff on the books divide up by type, status, education and age, as
// pie or bar charts with a count and a share on every label. Opened modally by the dispatcher, which sets
// TotalTypeChart (1 type, 2 status, 3 education, 4 age; anything else draws nothing) first.
#include "ui/Forms.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;

namespace Platform {
class ChartWidget;
class KeyedToolBar;
} // namespace Platform

namespace MirtManage {

class frmTotalChart : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    struct State {
        int TotalTypeChart = 0;
    };
    static int TotalTypeChart() { return Platform::formState<frmTotalChart>().TotalTypeChart; }
    static void setTotalTypeChart(int value) { Platform::formState<frmTotalChart>().TotalTypeChart = value; }

    frmTotalChart();

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    QComboBox* cmbChartType;
    Platform::ChartWidget* Chart1;
    Platform::ChartWidget* Chart2;
    QFrame* Picture1;
    QLabel* lblWarning;

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnClickToolBar(const QString& strKey);
    void fnArrangeCharts();
    void fnDrawTypeChart();
    void fnDrawStatusChart();
    void fnDrawXlChart();
    void fnDrawAgeChart();
    void cmbChartType_Click();
};

} // namespace MirtManage
