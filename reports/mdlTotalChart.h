#pragma once
// Headcounts of the roster as it stands today, for the statistics charts and the personnel list's ratio
// reminder. "On the books" is a valid record (YXX 0) of a person in service (RYZT 1). Every function shows
// nothing and gives 0 when its query fails.
#include "personnel/mdlRatio.h"

#include <QString>

namespace MirtManage {

// Persons on the books in an age band by birth date (CSRQ), key "two" (under 20), "three" (20-30), "four",
// "five", "six", "seven" (60-70), "eight" (70 and over) or "all". The cut dates are today N years earlier
// (29 February gives 28 February in other years); a band includes its younger cut date. A record without
// a birth date falls in no band but counts in "all". Any other key gives 0.
int fnGetAgeCount(const QString& strKey);

int fnGetXlCount(int intCode);    // on the books with education code XL
int fnGetRyztCount(int intCode);  // valid records with status RYZT (1 in service, 2 left, 3 retired, 4 other)
int fnGetJkcjCount(int intValue); // on the books with JKCJ (1 healthy, 0 disabled)
int fnGetRylxCount(int intValue); // on the books with RYLX (0 production, 1 non-production)
int fnGetTotalCount();            // on the books

// The five counts of the non-production ratio (total, JKCJ 0 and 1, RYLX 0 and 1).
RatioCounts fnReadRatioCounts();

} // namespace MirtManage
