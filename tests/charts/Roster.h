#pragma once
// A small roster written straight into MIRTPEOPLE of the shared connection.
#include "RightsFixture.h"

#include <QDate>
#include <QList>
#include <QVariant>

namespace Roster {

struct Person {
    QVariant birth; // QDate or Null
    int xl = 1, jkcj = 1, rylx = 0, ryzt = 1, yxx = 0;
};

// Appends the people after the highest ID there is.
inline void addPeople(const QList<Person>& people) {
    int id = RightsFixture::count(QStringLiteral("SELECT COALESCE(MAX(ID),0) FROM MIRTPEOPLE")) + 1;
    for (const Person& p : people) {
        RightsFixture::exec(
            QStringLiteral(
                "INSERT INTO MIRTPEOPLE (ID,XM,CSRQ,XL,JKCJ,RYLX,RYZT,YXX) VALUES (?,?,?,?,?,?,?,?)"),
            {id, QStringLiteral("人%1").arg(id), p.birth, p.xl, p.jkcj, p.rylx, p.ryzt, p.yxx});
        ++id;
    }
}

// `total` people on the books, the first `nonProduction` of them non-production, the last `disabled`
// of them disabled.
inline void addStaff(int total, int nonProduction, int disabled) {
    QList<Person> people;
    for (int i = 0; i < total; ++i)
        people.append({QVariant(), 1, i >= total - disabled ? 0 : 1, i < nonProduction ? 1 : 0});
    addPeople(people);
}

inline QVariant born(int y, int m, int d) {
    return QDate(y, m, d);
}

} // namespace Roster
