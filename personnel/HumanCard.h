#pragma once
// The identity-card number box: 18 one-character boxes, the birth date and age read from them, and an
// error flag. The rules live in CardRules, which holds the boxes' texts; HumanCard shows them.
#include <QString>
#include <QWidget>
#include <array>

class QFrame;
class QLineEdit;

namespace MirtManage {

class CardRules {
public:
    static constexpr int kBoxes = 18;

    QString box(int i) const { return m_boxes.at(size_t(i)); }
    void setBox(int i, const QString& text) { m_boxes.at(size_t(i)) = text; }

    // A character typed into box i: the text the box takes, or empty when the character is discarded.
    // Digits everywhere, and x or X (taken as "X") in the last box.
    static QString typedText(int i, QChar c);
    // Where the focus goes after an accepted character in box i.
    static int nextAfterTyping(int i) { return i < kBoxes - 1 ? i + 1 : i; }
    // Where an arrow key moves the focus from box i (Qt key); i itself for other keys and at the ends.
    static int arrowTarget(int i, int key);

    // The birth date as yyyy-mm-dd, out-of-range parts repaired (year 1980, month and day 01). A 15-character
    // number (boxes 15 to 17 empty) holds a two-digit year after 19 in boxes 6-7, month 8-9, day 10-11;
    // otherwise boxes 6-13 hold year, month and day. Clears the host's flag.
    QString fnGetDate();
    // Calendar years between the birth date and today; 0 when the date is no calendar date.
    int fnGetAge();
    QString fnGetCardValue() const;
    void fnInitCard();
    void fnSetCard(const QString& text);
    // True when the content is not a whole number of 15 or 18 characters of digits (the 18th may be "X"),
    // or its birth date needs a repair or is no calendar date; also while a host's flag stands.
    bool IsError() const;
    void setIsError(bool value) { m_flag = value; }
    // Every key in a box clears the host's flag.
    void keyDone() { m_flag = false; }

private:
    bool fifteen() const;
    // Year, month and day texts as read from the boxes, before repairs.
    void dateParts(QString& year, QString& month, QString& day) const;
    static bool repairsNeeded(const QString& year, const QString& month, const QString& day);

    std::array<QString, kBoxes> m_boxes;
    bool m_flag = false;
};

class HumanCard : public QWidget {
    Q_OBJECT
public:
    explicit HumanCard(QWidget* parent = nullptr);

    QFrame* Picture1;
    std::array<QLineEdit*, CardRules::kBoxes> txtCard;

    QString fnGetDate() {
        m_typedSinceRead = false;
        return m_rules.fnGetDate();
    }
    int fnGetAge() {
        m_typedSinceRead = false;
        return m_rules.fnGetAge();
    }
    QString fnGetCardValue() const { return m_rules.fnGetCardValue(); }
    void fnInitCard();
    void fnSetCard(const QString& text);
    bool IsError() const { return m_rules.IsError(); }
    void setIsError(bool value) { m_rules.setIsError(value); }
    const CardRules& rules() const { return m_rules; }
    // True when the clerk changed the number since its date was last read (or the card was set): what the
    // host derives from the card is not yet in step with it.
    bool typedSinceRead() const { return m_typedSinceRead; }

signals:
    void EnterKey();
    // The focus left the boxes for another control.
    void LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBoxes();
    int boxIndex(QObject* o) const;
    bool typeInto(int i, QChar c);
    void fillFrom(int i, const QString& text);

    CardRules m_rules;
    bool m_showing = false;
    bool m_typedSinceRead = false;
};

} // namespace MirtManage
