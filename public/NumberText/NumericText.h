#pragma once
#include "numbertext_export.h"

#include <QFont>
#include <QString>
#include <QWidget>

class QKeyEvent;
class QLineEdit;

namespace MirtNumberText {
Q_NAMESPACE_EXPORT(NUMBERTEXT_EXPORT)

enum TxtAppearance : int { txtFlat = 0, txt3D = 1 };
Q_ENUM_NS(TxtAppearance)

enum TxtContentStyle : int { txtInteger = 0, txtNumber = 1, txtMoney = 2 };
Q_ENUM_NS(TxtContentStyle)

class NumericBox;

// What both numeric boxes share: the inner box `txtNumeric` that always fills the control, the key filter,
// the content styles and the events passed on from the inner box. The two classes below differ only in the
// face they show to their hosts.
//
// Key events carry the classic key codes the windows compare against (Enter 13, Escape 27, Up 38, Delete 46,
// letters 65-90) and the shift state 1 Shift, 2 Ctrl, 4 Alt. KeyPress and KeyDown hand their arguments by
// reference: a host that changes them changes what the box does with the key (KeyAscii 0 drops the character,
// KeyCode 0 drops a key that types no character).
class NUMBERTEXT_EXPORT NumericTextBase : public QWidget {
    Q_OBJECT
    Q_PROPERTY(MirtNumberText::TxtAppearance Appearance READ Appearance WRITE setAppearance)
    Q_PROPERTY(MirtNumberText::TxtContentStyle ContentStyle READ ContentStyle WRITE setContentStyle)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)

public:
    TxtAppearance Appearance() const { return m_appearance; }
    void setAppearance(TxtAppearance value);
    TxtContentStyle ContentStyle() const { return m_contentStyle; }
    // The text shown is not reformatted; the new style applies to the next read or write of the value.
    void setContentStyle(TxtContentStyle value) { m_contentStyle = value; }
    int MaxLength() const { return m_maxLength; }
    // 0 means no limit; a negative length is passed over.
    void setMaxLength(int value);
    QFont Font() const;
    void setFont(const QFont& font);
    void SetFocus();

    QLineEdit* txtNumeric() const;
    QSize sizeHint() const override;

signals:
    void KeyPress(int& KeyAscii);
    void KeyDown(int& KeyCode, int& Shift);
    void KeyUp(int KeyCode, int Shift);
    void Change();
    void Click();
    void DblClick();

protected:
    enum class Face { Text, Value };
    NumericTextBase(Face face, QWidget* parent);

    // Normalises the value by the content style and shows it; the box's length limit never cuts it.
    void showValue(const QString& value);
    QString normalized(const QString& text) const;
    QString boxText() const;
    void resizeEvent(QResizeEvent* event) override;

    bool m_isFz = false;

private:
    friend class NumericBox;
    void boxKeyPress(QKeyEvent* event);
    void boxKeyRelease(QKeyEvent* event);
    int filterKey(int keyAscii, bool* beep) const;
    void applyMaxLength(int textLength);

    Face m_face;
    NumericBox* m_box;
    TxtAppearance m_appearance = txt3D;
    TxtContentStyle m_contentStyle = txtInteger;
    int m_maxLength = 20;
};

// The numeric text box of the main program's windows.
class NUMBERTEXT_EXPORT NumericText : public NumericTextBase {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY Change)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(bool IsFz READ IsFz WRITE setIsFz)

public:
    explicit NumericText(QWidget* parent = nullptr);

    // The box's text normalised by the content style.
    QString Text() const;
    void setText(const QString& value);
    bool Enabled() const;
    void setEnabled(bool value); // applies to the inner box
    bool IsFz() const { return m_isFz; }
    void setIsFz(bool value) { m_isFz = value; }
};

// The value editor of the query-condition dialog: `Value` in place of `Text`, no Enabled or IsFz, only whole
// numbers typed, and the text is not selected when the box gets the focus.
class NUMBERTEXT_EXPORT NumericValueText : public NumericTextBase {
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE setValue NOTIFY Change)

public:
    explicit NumericValueText(QWidget* parent = nullptr);

    // The box's text as it stands; setting normalises it.
    QString Value() const { return boxText(); }
    void setValue(const QString& value) { showValue(value); }
};

} // namespace MirtNumberText
