#pragma once
// Sizes cross the grid's interface in twips, 15 to a logical pixel.
#include <QtGlobal>

namespace MirtDisplayGrid::detail {

constexpr int TwipsPerPixel = 15;
inline int twipsToPixels(int twips) {
    return qRound(twips / double(TwipsPerPixel));
}
inline int pixelsToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

} // namespace MirtDisplayGrid::detail
