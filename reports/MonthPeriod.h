#pragma once
// The rows the monthly report dialogs open with: the year and month of the report and the accounting period
// of that month, which the operator may adjust, and their hand-over to the preview window.
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace Platform {
class MonthPicker;
}

namespace MirtManage {

class MonthPeriodControls {
public:
    QLabel* Label9;
    QComboBox* cmbYear;
    QLabel* Label1;
    QComboBox* cmbMonth;
    QLabel* Label10;
    QDateEdit* dtStartDate;
    QLabel* Label2;
    QDateEdit* dtEndDate;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // True while the dialog fills its own boxes; picking a year or month then changes nothing.
    bool IsLoad() const { return m_isLoad; }
    void setIsLoad(bool value) { m_isLoad = value; }

protected:
    // Makes the controls on `dialog` in this tab order; the grid holds them in its first three rows, of four
    // columns. Picking another year or month runs `changed`.
    QGridLayout* makeMonthPeriod(QWidget* dialog, std::function<void()> changed);
    // Makes OK and Cancel, the dialog's last controls, and lays the dialog out: the grid, the buttons below
    // it, and a size that follows its content.
    void finishMonthDialog(QWidget* dialog, QGridLayout* form);
    // Lists the years and chooses this month, with the calendar month as the period until a stored one is
    // shown.
    void fillMonthPeriod();
    // Shows the stored period of the chosen month and gives its required days (0 when none is stored); none,
    // after the message, when it cannot be read.
    std::optional<int> showMonthPeriod();
    // Year, month, period and the title "<year>年度<month><report>" for the preview window.
    void setPreviewMonth(const QString& report) const;

private:
    Platform::MonthPicker* m_picker = nullptr;
    bool m_isLoad = false;
};

} // namespace MirtManage
