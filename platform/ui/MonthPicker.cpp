/*
 * Fills the month box with twelve entries carrying their month numbers and wires both boxes to the
 * handlers; fill() lists the years and picks the current year and month with the handlers held
 * quiet; year() and month() read the choice back.
 */
#include "MonthPicker.h"

#include "Clock.h"

#include <QComboBox>

namespace Platform {

MonthPicker::MonthPicker(QComboBox* year, QComboBox* month, QObject* parent)
    : QObject(parent), m_year(year), m_month(month) {
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QString::number(m) + QStringLiteral("月份"), m);
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] {
        // m_filling keeps the clear, add and select steps inside fill() from running the handlers.
        if (!m_filling && m_yearChanged) m_yearChanged();
    });
    connect(m_month, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling && m_monthChanged) m_monthChanged();
    });
}

void MonthPicker::fill(int firstYear) {
    m_filling = true;
    const QDate now = today();
    m_year->clear();
    // Newest year first, so index 0 is this year; y > 0 stops the loop at year 1 whatever
    // firstYear is.
    for (int y = now.year(); y >= firstYear && y > 0; --y)
        m_year->addItem(QString::number(y));
    m_year->setCurrentIndex(0);
    m_month->setCurrentIndex(now.month() - 1);
    m_filling = false;
}

void MonthPicker::onChanged(const std::function<void()>& handler) {
    m_yearChanged = handler;
    m_monthChanged = handler;
}

int MonthPicker::year() const {
    // An empty year box gives empty text, which toInt turns into 0.
    return m_year ? m_year->currentText().toInt() : 0;
}

int MonthPicker::month() const {
    return m_month ? m_month->currentIndex() + 1 : 1;
}

} // namespace Platform
