/*
 * Implements the progress window and the scope that owns it. ProgressScope loads a frmProcessBar
 * only for a loop longer than its threshold, sets it up with the row count, forwards each step,
 * and on finish or destruction fills the bar and unloads the window. fnSetProcessBar adds the
 * steps into m_currentValue, capped at the maximum, and draws the bar again only when the shown
 * percentage or the filled length changes.
 */
#include "frmProcessBar.h"

#include "Processbar.h"
#include "ui/Behaviours.h"

namespace MirtManage {

frmProcessBar::frmProcessBar() {
    setObjectName(QStringLiteral("frmProcessBar"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(Platform::twips(4470), Platform::twips(375));
    m_bar = new MirtProcessBar::Processbar(this);
    m_bar->setObjectName(QStringLiteral("processbar1"));
    m_bar->setGeometry(0, 0, Platform::twips(4425), Platform::twips(330));
}

void frmProcessBar::fnInitProcessBar(qint32 lngMax) {
    m_currentValue = 0;
    m_bar->ProcessbarEx(0);
    m_bar->setMaxValue(lngMax);
    m_drawnText.clear();
    m_drawnLength = -1;
}

void frmProcessBar::fnSetProcessBar(int intStep) {
    m_currentValue += intStep;
    if (m_currentValue > m_bar->MaxValue()) m_currentValue = m_bar->MaxValue();
    // A loop of many rows calls this once per row: the bar is drawn again only when its length or its
    // percentage would change.
    const QString text = MirtProcessBar::percentText(m_currentValue, m_bar->MaxValue());
    // The filled width in pixels, computed in 64 bits so that a large count times the width cannot
    // overflow; qMax keeps a zero maximum from dividing by zero. For example, 50 of 200 rows on a
    // 300-pixel bar gives 75.
    const qint64 length = qint64(m_currentValue) * m_bar->width() / qMax(1, m_bar->MaxValue());
    if (text == m_drawnText && length == m_drawnLength) return;
    m_drawnText = text;
    m_drawnLength = length;
    m_bar->ProcessbarEx(m_currentValue);
}

void frmProcessBar::fnEndProcessBar() {
    m_currentValue = 0;
    m_bar->ProcessbarEx(m_bar->MaxValue());
}

ProgressScope::ProgressScope(qint32 count, qint32 threshold) {
    if (count <= threshold) return;
    m_bar = Platform::form<frmProcessBar>();
    if (!m_bar) return;
    m_bar->show();
    m_bar->fnInitProcessBar(count);
}

ProgressScope::~ProgressScope() {
    finish();
}

void ProgressScope::step(int rows) {
    if (m_bar) m_bar->fnSetProcessBar(rows);
}

void ProgressScope::finish() {
    if (!m_bar) return;
    m_bar->fnEndProcessBar();
    // finish clears m_bar, so the destructor's call after an explicit finish does nothing.
    Platform::unloadForm(m_bar);
    m_bar = nullptr;
}

} // namespace MirtManage
