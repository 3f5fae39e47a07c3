#pragma once
// The year and month boxes with which a dialog chooses one accounting month. The month box lists
// "1月份" … "12月份", each entry carrying its month number; fill() lists the years from this year back to the
// first year kept and chooses this year and month. The handlers run when the operator picks another year or
// month, never while fill() runs.
#include "platform_export.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>

#include <functional>

namespace Platform {

class PLATFORM_EXPORT MonthPicker : public QObject {
    Q_OBJECT

public:
    MonthPicker(QComboBox* year, QComboBox* month, QObject* parent);

    void fill(int firstYear);
    void onYearChanged(std::function<void()> handler) { m_yearChanged = std::move(handler); }
    void onMonthChanged(std::function<void()> handler) { m_monthChanged = std::move(handler); }
    // Both at once, for a dialog that does the same for either.
    void onChanged(const std::function<void()>& handler);

    int year() const;  // 0 before fill()
    int month() const; // 1 to 12

private:
    // The boxes may go before the picker when their dialog is taken down.
    QPointer<QComboBox> m_year;
    QPointer<QComboBox> m_month;
    bool m_filling = false;
    std::function<void()> m_yearChanged;
    std::function<void()> m_monthChanged;
};

} // namespace Platform
