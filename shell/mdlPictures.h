#pragma once
// The program's own pictures, drawn in code: the control panel's image buttons and background, the
// personnel toolbar's button images and the banner shown when login.bmp is missing.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace MirtManage {

// Picture of a control panel image button, by its module key; `group` (0 to 4) picks the colour.
QPixmap fnPanelPicture(const QString& strKey, int group, int size = 48);
// Background of the control panel; the exit picture sits at `exitRect`.
QPixmap fnPanelBackground(const QSize& size, const QRect& exitRect);
// Image of a personnel toolbar button, by its key.
QIcon fnToolbarIcon(const QString& strKey);
// Banner for the About box (and any window whose login.bmp is missing).
QPixmap fnBannerPicture(const QSize& size);

} // namespace MirtManage
