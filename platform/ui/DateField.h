#pragma once
// A date editor that can also stay empty (a Null date column), shown as yyyy-MM-dd.
#include "platform_export.h"

#include <QDate>
#include <QDateEdit>

namespace Platform {

class PLATFORM_EXPORT DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date shown, or a null QDate while the field is empty.
    QDate value() const;
    // An invalid date empties the field.
    void setValue(const QDate& date);
    bool isEmpty() const;
    void clear() override;

signals:
    // Emitted for every change, a null date when the field was emptied.
    void valueChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static QDate emptyMark();
};

} // namespace Platform
