#pragma once
// Shared by the salary-area tests: the delivered database as the shared connection (RightsFixture) and
// message texts.
#include "RightsFixture.h"

#include "ui/MsgBox.h"

#include <QStringList>

namespace SalaryFixture {

inline QStringList texts(const Platform::MsgBoxRecorder& rec) {
    QStringList out;
    for (const Platform::MsgRecord& m : rec.messages())
        out << m.text;
    return out;
}

} // namespace SalaryFixture
