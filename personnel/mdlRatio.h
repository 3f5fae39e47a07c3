#pragma once
// The non-production ratio reminder as a pure computation: the personnel list shows its messages after it
// loads, and the type chart of the statistics window shows the same warning text and uses the same share and
// move. Nothing here reads the database or shows anything.
//
// All figures are computed exactly from the integer counts (decimal arithmetic on whole numbers, halves to
// the even neighbour), so 1 of 800 gives 0.12 and never depends on how a binary fraction falls.
//
// Use by the personnel list:
//     RatioOutcome r = fnComputeRatio(fnReadRatioCounts(), intFscRybl);   // counts: reports/mdlTotalChart.h
//     msgBox(r.strReminder, MsgOkOnly, MsgExclamation, "提示信息");           // always
//     if (r.blnExceeded) msgBox(r.strWarning, MsgOkOnly, MsgExclamation, "提示信息");
#include <QString>
#include <QtGlobal>

namespace MirtManage {

// Counts of valid, in-service person records (a failed count is 0).
struct RatioCounts {
    int total = 0;         // everybody on the books
    int disabled = 0;      // JKCJ 0
    int healthy = 0;       // JKCJ 1
    int production = 0;    // RYLX 0
    int nonProduction = 0; // RYLX 1
};

struct RatioOutcome {
    // Non-production share of all staff in percent, rounded to 2 decimals (a total of 0 divides by 1):
    // as hundredths of a percent (3500 is 35.00 %) and as its shortest text ("35", "33.3", "20.01").
    qint64 shareHundredths = 0;
    QString strShare;
    // Whether the share is strictly above the ceiling (compared after rounding).
    bool blnExceeded = false;
    // Non-production staff counted as production staff: Round((share - ceiling) / 100 * total, 0) when
    // exceeded, else 0.
    qint64 moved = 0;
    // production + moved.
    qint64 adjustedProduction = 0;
    // disabled / adjustedProduction * 100 (divisor 1 when 0), 2 decimals, shortest text ("37.5", "0").
    QString strDisabledPercent;
    // The first message, always shown: "提醒：公司现有残疾人员…%".
    QString strReminder;
    // The second message, shown only when blnExceeded ("注：按非生产人员占总职工的上限…人"); else empty.
    QString strWarning;
};

// counts and the ceiling (intFscRybl as in force at the call, whole percent) in; the figures and texts out.
RatioOutcome fnComputeRatio(const RatioCounts& counts, int ceiling);

// n / total * 100 rounded exactly to `decimals` places (halves to even), in its shortest decimal text:
// no trailing zeros, never exponent form (1 of 3 at 1 place gives "33.3", 1 of 2 gives "50", 0 gives "0").
// A total of 0 divides by 1.
QString fnShareText(qint64 n, qint64 total, int decimals);

} // namespace MirtManage
