#pragma once
// What the dialog's two code combos share: one inner list whose items keep a numeric key, filled from a
// statement on the library's connection, and the lookup of the key that belongs to a shown text.
#include "filter_export.h"

#include <QVariant>
#include <QWidget>

class QComboBox;

namespace MirtFilter {

class MIRTFILTER_EXPORT KeyedCombo : public QWidget {
    Q_OBJECT

public:
    // The key of the first item whose text equals strText exactly, or a null QVariant. The selection moves
    // through the items until it is found (the last item stays selected when none is).
    QVariant fnGetValue(const QString& strText);
    // The key of the selected item; 0 when nothing is selected.
    int HiddenValue() const;
    // The selected item's text, trimmed; empty when nothing is selected.
    QString Text() const;

    QComboBox* list() const { return m_list; }
    QSize sizeHint() const override;

signals:
    // The selection changed, by the operator or by the control itself.
    void Change();
    // Passed on from the inner list; a KeyCode set to 0 drops the key.
    void KeyDown(int& KeyCode, int& Shift);

protected:
    KeyedCombo(const QString& listName, QWidget* parent);
    // Fills the list from a statement (text and key columns by index) and selects strInitCode, or item 0.
    // Failures are reported in a message box; a failed query leaves the list as it was.
    void fillFrom(const QString& strSql, int textColumn, int keyColumn, const QString& strInitCode);
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* m_list;
};

} // namespace MirtFilter
