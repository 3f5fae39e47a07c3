/*
 * Draws the program's pictures in code with QPainter, so no image files are needed. glyphFor turns
 * a module key into one of the Glyph shapes, and drawGlyph paints that shape in one ink colour on
 * a 100 x 100 canvas. The public functions each make a pixmap and scale the painter so that shapes
 * can be written in those 100-unit coordinates. fnPanelPicture and fnBannerPicture set a glyph on
 * a gradient tile or banner. fnToolbarIcon draws most images directly and reuses person and
 * drawGlyph for a few. Pen, brush and composition mode carry from one drawing call to the next, so
 * each step sets the ones it needs.
 */
#include "shell/mdlPictures.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace MirtManage {

namespace {

// Glyphs are drawn on a 100 x 100 canvas and scaled to the picture size.
enum class Glyph {
    PersonAdd,
    People,
    Money,
    Shield,
    Report,
    Roster,
    Chart,
    Pie,
    Gear,
    Columns,
    Warning,
    Company,
    Hourglass,
    Calendar,
    Key,
    Users,
    Lock,
    Book,
    Link,
    Database,
    Search,
};

// The table is built once, on the first call. The keys are the module codes the control panel
// passes in.
Glyph glyphFor(const QString& key) {
    static const QHash<QString, Glyph> glyphs = {
        {"xzcjry", Glyph::PersonAdd},   {"xzjkry", Glyph::PersonAdd},   {"rsxxgl", Glyph::People},
        {"ryxxcx", Glyph::Search},      {"gzgl", Glyph::Money},         {"bxgl", Glyph::Shield},
        {"qkybb", Glyph::Report},       {"rsybb", Glyph::Report},       {"zghmc", Glyph::Roster},
        {"cbqk", Glyph::Shield},        {"qyjbqkb_mz", Glyph::Company}, {"ndgzcqhzb", Glyph::Chart},
        {"gzcqfyhzb", Glyph::Calendar}, {"rsbdhzb", Glyph::Chart},      {"jmssyqkb_mz", Glyph::Report},
        {"dmsz", Glyph::Gear},          {"xsnlsz", Glyph::Columns},     {"jjxsz", Glyph::Warning},
        {"gssz", Glyph::Company},       {"txnlsz", Glyph::Hourglass},   {"yfsz", Glyph::Calendar},
        {"zglxtj", Glyph::Pie},         {"zgzttj", Glyph::Chart},       {"xltj", Glyph::Book},
        {"nltj", Glyph::Pie},           {"xgmm", Glyph::Key},           {"czygl", Glyph::Users},
        {"bfsjk", Glyph::Database},     {"qxsz", Glyph::Lock},          {"bbcy", Glyph::Book},
        {"bbgl", Glyph::Link},
    };
    // Any key not in the table, including an empty one, draws the Report glyph.
    return glyphs.value(key, Glyph::Report);
}

// Draws a head and a shoulder shape around `at`, with every offset multiplied by `scale`. It uses
// whatever pen and brush the painter holds. Example: at (42, 52) with scale 1.2 puts the head's
// centre at (42, 35.2) with radius 13.2, and the body's base runs from x 15.6 to 68.4 at y 80.8.
void person(QPainter& p, QPointF at, qreal scale) {
    p.drawEllipse(at + QPointF(0, -14) * scale, 11 * scale, 11 * scale);
    QPainterPath body;
    body.moveTo(at + QPointF(-22, 24) * scale);
    body.cubicTo(at + QPointF(-22, 0) * scale, at + QPointF(22, 0) * scale, at + QPointF(22, 24) * scale);
    body.closeSubpath();
    p.drawPath(body);
}

// Starts with no pen and an ink brush, so cases that only fill shapes rely on this state. Outline
// cases switch to the 6-wide round-capped pen and clear the brush themselves.
void drawGlyph(QPainter& p, Glyph g, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPen line(ink, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (g) {
    case Glyph::PersonAdd:
        // The figure sits left of centre to leave room for the plus sign at the top right.
        person(p, {42, 52}, 1.2);
        p.setPen(line);
        p.drawLine(QPointF(76, 22), QPointF(76, 46));
        p.drawLine(QPointF(64, 34), QPointF(88, 34));
        break;
    case Glyph::People:
        person(p, {34, 54}, 0.95);
        person(p, {66, 54}, 0.95);
        // The larger centre figure is drawn last, so it overlaps the two behind it.
        person(p, {50, 62}, 1.1);
        break;
    case Glyph::Users:
        person(p, {36, 56}, 1.0);
        person(p, {66, 56}, 1.0);
        break;
    case Glyph::Money: {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(50, 50), 32, 32);
        p.drawLine(QPointF(38, 30), QPointF(50, 46));
        p.drawLine(QPointF(62, 30), QPointF(50, 46));
        p.drawLine(QPointF(50, 46), QPointF(50, 72));
        p.drawLine(QPointF(38, 52), QPointF(62, 52));
        p.drawLine(QPointF(38, 62), QPointF(62, 62));
        break;
    }
    case Glyph::Shield: {
        QPainterPath s;
        s.moveTo(50, 16);
        s.lineTo(80, 26);
        s.cubicTo(80, 56, 70, 74, 50, 86);
        s.cubicTo(30, 74, 20, 56, 20, 26);
        s.closeSubpath();
        p.drawPath(s);
        break;
    }
    case Glyph::Report:
    case Glyph::Roster: {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(26, 16, 48, 68), 4, 4);
        const int rows = g == Glyph::Roster ? 5 : 4;
        for (int i = 0; i < rows; ++i) {
            qreal y = 30 + i * (g == Glyph::Roster ? 10 : 13);
            if (g == Glyph::Roster) p.drawPoint(QPointF(36, y));
            p.drawLine(QPointF(g == Glyph::Roster ? 46 : 36, y), QPointF(64, y));
        }
        break;
    }
    case Glyph::Chart:
        // The bars are filled with no pen and share a bottom edge at y 82; the baseline under them
        // is at y 86.
        p.drawRect(QRectF(22, 52, 14, 30));
        p.drawRect(QRectF(43, 30, 14, 52));
        p.drawRect(QRectF(64, 42, 14, 40));
        p.setPen(line);
        p.drawLine(QPointF(16, 86), QPointF(84, 86));
        break;
    case Glyph::Pie:
        // Angles are in sixteenths of a degree. The first slice sweeps 250 degrees anticlockwise
        // from the top, and the second sweeps 110 degrees clockwise in a rectangle shifted right
        // and up. Together they close the circle, with the second slice set apart.
        p.drawPie(QRectF(18, 18, 64, 64), 90 * 16, 250 * 16);
        p.drawPie(QRectF(24, 14, 64, 64), 90 * 16, -110 * 16);
        break;
    case Glyph::Gear: {
        // The painter is moved to the centre, and each of the 8 teeth is followed by a 45-degree
        // turn, 360 degrees in all. restore undoes the move and the turns before the body circle
        // is drawn in plain coordinates.
        p.save();
        p.translate(50, 50);
        for (int i = 0; i < 8; ++i) {
            p.drawRoundedRect(QRectF(-7, -38, 14, 18), 3, 3);
            p.rotate(45);
        }
        p.restore();
        p.drawEllipse(QPointF(50, 50), 26, 26);
        // DestinationOut erases wherever it draws, so this opaque circle punches a transparent
        // hole through the body. The mode must return to SourceOver afterwards, or later drawing
        // with this painter would erase instead of paint.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(50, 50), 10, 10);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    case Glyph::Columns:
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(20 + i * 22, 20, 16, 60), 3, 3);
        break;
    case Glyph::Warning: {
        QPainterPath t;
        t.moveTo(50, 14);
        t.lineTo(88, 82);
        t.lineTo(12, 82);
        t.closeSubpath();
        p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(t);
        p.drawLine(QPointF(50, 40), QPointF(50, 60));
        // With the round cap and a pen 6 wide, a single point shows as a dot below the stroke.
        p.drawPoint(QPointF(50, 71));
        break;
    }
    case Glyph::Company:
        p.drawRect(QRectF(22, 30, 32, 54));
        p.drawRect(QRectF(58, 48, 22, 36));
        // Punches 4 rows by 2 columns of 7 x 6 window holes into the left building: x 28 and 41, y
        // 36 to 69.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setBrush(Qt::black);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawRect(QRectF(28 + c * 13, 36 + r * 11, 7, 6));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    case Glyph::Hourglass: {
        p.setPen(line);
        p.drawLine(QPointF(28, 18), QPointF(72, 18));
        p.drawLine(QPointF(28, 82), QPointF(72, 82));
        // The bars are stroked; the body is then filled with the ink brush still set at the start,
        // with no outline.
        p.setPen(Qt::NoPen);
        QPainterPath h;
        h.moveTo(32, 22);
        h.lineTo(68, 22);
        h.lineTo(52, 50);
        h.lineTo(68, 78);
        h.lineTo(32, 78);
        h.lineTo(48, 50);
        h.closeSubpath();
        p.drawPath(h);
        break;
    }
    case Glyph::Calendar:
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(18, 24, 64, 58), 6, 6);
        p.drawLine(QPointF(18, 40), QPointF(82, 40));
        p.drawLine(QPointF(34, 16), QPointF(34, 30));
        p.drawLine(QPointF(66, 16), QPointF(66, 30));
        p.setPen(Qt::NoPen);
        // The outline part cleared the brush, so the ink fill is set again for the 2 x 3 day
        // squares.
        p.setBrush(ink);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(30 + c * 15, 50 + r * 14, 9, 8));
        break;
    case Glyph::Key:
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(34, 50), 16, 16);
        p.drawLine(QPointF(50, 50), QPointF(84, 50));
        p.drawLine(QPointF(74, 50), QPointF(74, 62));
        p.drawLine(QPointF(84, 50), QPointF(84, 64));
        break;
    case Glyph::Lock:
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        // The arc from 0 to 180 degrees is the upper half of the 36 x 40 rectangle. The two short
        // legs carry it down to the body's top edge at y 44.
        p.drawArc(QRectF(32, 16, 36, 40), 0, 180 * 16);
        p.drawLine(QPointF(32, 36), QPointF(32, 44));
        p.drawLine(QPointF(68, 36), QPointF(68, 44));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(24, 44, 52, 40), 6, 6);
        break;
    case Glyph::Book:
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(50, 28), QPointF(50, 82));
        // The polyline ends where it began, at the top of the spine, so the outline closes.
        p.drawPolyline(QPolygonF({{50, 28}, {16, 20}, {16, 74}, {50, 82}, {84, 74}, {84, 20}, {50, 28}}));
        break;
    case Glyph::Link:
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        // A corner radius of 12, half the height of 24, gives round ends. The two links overlap
        // between x 46 and 54.
        p.drawRoundedRect(QRectF(14, 38, 40, 24), 12, 12);
        p.drawRoundedRect(QRectF(46, 38, 40, 24), 12, 12);
        break;
    case Glyph::Database:
        // Drawn without a pen, the two ellipses and the rectangle merge into one cylinder.
        p.drawEllipse(QRectF(22, 16, 56, 18));
        p.drawRect(QRectF(22, 25, 56, 52));
        p.drawEllipse(QRectF(22, 68, 56, 18));
        break;
    case Glyph::Search:
        p.setPen(QPen(ink, 8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(44, 44), 22, 22);
        p.drawLine(QPointF(60, 60), QPointF(82, 82));
        break;
    }
}

// Five colours, indexes 0 to 4; fnPanelPicture clamps its group to this range.
const QColor groupColours[] = {QColor(41, 98, 178), QColor(38, 140, 92), QColor(214, 120, 36),
                               QColor(128, 70, 160), QColor(30, 130, 150)};

} // namespace

QPixmap fnPanelPicture(const QString& strKey, int group, int size) {
    // Filled transparent, so everything outside the rounded tile shows what lies behind it.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling by size/100 maps the 100-unit canvas onto the pixmap; for a size of 48 the factor is
    // 0.48.
    p.scale(size / 100.0, size / 100.0);
    // qBound clamps the index: a group of -1 gives colour 0 and a group of 7 gives colour 4.
    const QColor base = groupColours[qBound(0, group, 4)];
    QLinearGradient tile(0, 0, 0, 100);
    tile.setColorAt(0, base.lighter(125));
    tile.setColorAt(1, base.darker(110));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 96, 96), 18, 18);
    // Moving by 12 and scaling by 0.76 maps the glyph's 0 to 100 onto 12 to 88, leaving a margin
    // of 12 on each side of the tile.
    p.translate(12, 12);
    p.scale(0.76, 0.76);
    drawGlyph(p, glyphFor(strKey), Qt::white);
    return pm;
}

QPixmap fnPanelBackground(const QSize& size, const QRect& exitRect) {
    // The pixmap is not cleared first: the band and body fills below are what cover it.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The top 84 pixels take a left-to-right gradient, and the body below takes a vertical one. A
    // 3-pixel line is then drawn over the first rows of the body.
    const int band = 84;
    QLinearGradient body(0, band, 0, size.height());
    body.setColorAt(0, QColor(232, 238, 247));
    body.setColorAt(1, QColor(206, 218, 236));
    p.fillRect(QRect(0, band, size.width(), size.height() - band), body);
    QLinearGradient top(0, 0, size.width(), 0);
    top.setColorAt(0, QColor(22, 58, 118));
    top.setColorAt(1, QColor(52, 108, 180));
    p.fillRect(QRect(0, 0, size.width(), band), top);
    p.fillRect(QRect(0, band, size.width(), 3), QColor(236, 168, 40));

    QFont title = p.font();
    title.setPixelSize(20);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The title's rectangle stops 80 pixels short of the right edge.
    p.drawText(QRect(12, 10, size.width() - 80, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("福利企业人事管理系统"));

    // The exit picture: a power sign, drawn here because the exit image has none of its own.
    QRectF r = QRectF(exitRect).adjusted(1, 1, -1, -1);
    // The pen width grows with the exit rectangle, and is at least 1.5. Example: a 27-pixel
    // rectangle is inset to 25, giving a width of about 2.8.
    p.setPen(QPen(Qt::white, qMax(1.5, r.width() / 9), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 120 degrees and runs for 300, which leaves a 60-degree gap centred on the
    // top. The vertical stroke is drawn into that gap, down to the centre.
    p.drawArc(r.adjusted(1, 2, -1, 0), 120 * 16, 300 * 16);
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.center().y()));
    return pm;
}

QIcon fnToolbarIcon(const QString& strKey) {
    // Drawn at 48 x 48 with a scale of 0.48, so the shapes use 100-unit coordinates. Keys are
    // compared exactly, and a key with no match gives a fully transparent icon.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(0.48, 0.48);
    const QColor blue(41, 98, 178), red(196, 52, 52), green(38, 140, 92), grey(90, 98, 112);
    QPen pen(blue, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Draws the shaft, then two 18-unit strokes from the tip at plus and minus 35 degrees from the
    // direction back along the shaft.
    auto arrow = [&](QPointF from, QPointF to) {
        p.drawLine(from, to);
        QLineF l(to, from);
        QLineF a = l;
        a.setLength(18);
        a.setAngle(l.angle() + 35);
        QLineF b = l;
        b.setLength(18);
        b.setAngle(l.angle() - 35);
        p.drawLine(a);
        p.drawLine(b);
    };
    if (strKey == "New") {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        person(p, {40, 56}, 1.2);
        p.setPen(QPen(green, 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(80, 14), QPointF(80, 42));
        p.drawLine(QPointF(66, 28), QPointF(94, 28));
    } else if (strKey == "Edit") {
        p.setPen(QPen(blue, 14, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(26, 74), QPointF(76, 24));
        p.setPen(pen);
        p.drawLine(QPointF(16, 86), QPointF(28, 84));
    } else if (strKey == "Deleted") {
        p.setPen(QPen(red, 12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 24), QPointF(76, 76));
        p.drawLine(QPointF(76, 24), QPointF(24, 76));
    } else if (strKey == "Retrive") {
        p.setPen(QPen(green, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(20, 20, 60, 60), 60 * 16, 280 * 16);
        arrow(QPointF(66, 22), QPointF(72, 30));
    } else if (strKey == "Retire") {
        p.setPen(QPen(grey, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{56, 24}, {56, 14}, {16, 14}, {16, 86}, {56, 86}, {56, 76}}));
        p.setPen(QPen(red, 9, Qt::SolidLine, Qt::RoundCap));
        arrow(QPointF(36, 50), QPointF(88, 50));
    } else if (strKey == "Turn") {
        p.setPen(pen);
        arrow(QPointF(14, 34), QPointF(84, 34));
        arrow(QPointF(86, 66), QPointF(16, 66));
    } else if (strKey == "Exchange") {
        p.setPen(QPen(green, 9, Qt::SolidLine, Qt::RoundCap));
        arrow(QPointF(30, 86), QPointF(30, 16));
        arrow(QPointF(70, 14), QPointF(70, 84));
    } else if (strKey == "Total") {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        drawGlyph(p, Glyph::Chart, blue);
    } else if (strKey == "Search") {
        drawGlyph(p, Glyph::Search, blue);
    } else if (strKey == "Preview") {
        p.setPen(QPen(grey, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(14, 10, 52, 70));
        // The translate and scale map the magnifier's 0 to 100 onto 28 to 98, so it overlaps the
        // lower right of the page.
        p.translate(28, 28);
        p.scale(0.7, 0.7);
        drawGlyph(p, Glyph::Search, blue);
    } else if (strKey == "Exit") {
        p.setPen(QPen(red, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(18, 22, 64, 64), 120 * 16, 300 * 16);
        p.drawLine(QPointF(50, 12), QPointF(50, 50));
    }
    return QIcon(pm);
}

QPixmap fnBannerPicture(const QSize& size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(22, 58, 118));
    g.setColorAt(1, QColor(52, 108, 180));
    p.fillRect(pm.rect(), g);
    p.fillRect(QRect(0, size.height() - 4, size.width(), 4), QColor(236, 168, 40));
    // The glyph's side leaves 20 pixels of the height free. It is drawn only when the side exceeds
    // 8, that is, when the height is over 28.
    const int side = size.height() - 20;
    if (side > 8) {
        p.save();
        p.translate(12, 8);
        // Example: a height of 60 gives a side of 40. The glyph then spans x 12 to 52 and y 8 to
        // 48, and the text starts at x 64 in 20-pixel type.
        p.scale(side / 100.0, side / 100.0);
        drawGlyph(p, Glyph::People, Qt::white);
        p.restore();
    }
    QFont f = p.font();
    f.setPixelSize(qMax(10, size.height() / 3));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text rectangle ends 6 pixels short of the right edge and stops above the 4-pixel line at
    // the bottom.
    p.drawText(QRect(side + 24, 0, size.width() - side - 30, size.height() - 4),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("福利企业人事管理系统"));
    return pm;
}

} // namespace MirtManage
