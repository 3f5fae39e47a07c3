/*
 * The control panel window. A drawn background carries an exit image and a clock, and five groups
 * of clickable module images sit in frames that all share one place, with only the chosen group's
 * frame shown. Clicking a group header colours that header and shows its frame. Clicking an image
 * passes its key to fnExecuteModule, which finds the route, runs the window's opener and reports
 * any failure instead of letting it escape. formLoad selects the first group, sets the title and
 * starts a one-second timer that refreshes the clock.
 */
#include "shell/frmFrame.h"
#include "shell/ModuleRoutes.h"

#include "data/DbError.h"
#include "shell/frmMain.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPictures.h"
#include "shell/mdlPublicFunction.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace MirtManage {

namespace {

// A picture that acts on a click, like the panel's image controls; its caption label below does not.
class ClickLabel : public QLabel {
public:
    ClickLabel(QWidget* parent, std::function<void()> onClick)
        : QLabel(parent), m_onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts only on a left-button release inside the label, so dragging off it before letting go
    // does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// row is 1 or 2, the panel row the image sits in; a hidden button is still built and placed, just
// not shown.
struct PanelButton {
    const char* image;
    const char* caption;
    const char* key;
    int row;
    bool hidden;
};

struct PanelGroup {
    const char* header;
    const char* headerCaption;
    int headerTop; // twips
    const char* frame;
    QList<PanelButton> buttons;
};

// Built once on first call. A group's place in this list is the index g used for m_frames,
// m_headers and fnPanelPicture.
const QList<PanelGroup>& panelGroups() {
    static const QList<PanelGroup> groups = {
        {"lbl_rygl",
         "人 员 管 理",
         1440,
         "frame_rygl",
         {{"Image2", "新增残疾人员", "xzcjry", 1, false},
          {"Image3", "新增健康人员", "xzjkry", 1, false},
          {"Image5", "人员管理", "rsxxgl", 1, false},
          {"Image4", "人员查询", "ryxxcx", 2, true},
          {"Image6", "工资管理", "gzgl", 2, false},
          {"Image23", "保险管理", "bxgl", 2, false}}},
        {"lbl_bbgl",
         "报 表 管 理",
         2160,
         "Frame_bbgl",
         {{"Image7", "情况月报表", "qkybb", 1, false},
          {"Image8", "人事月报表", "rsybb", 1, false},
          {"Image9", "职工名册", "zghmc", 1, false},
          {"Image24", "参保情况表", "cbqk", 1, false},
          {"Image21", "企业基本情况表", "qyjbqkb_mz", 1, false},
          {"Image10", "年度工资出勤汇总表", "ndgzcqhzb", 2, false},
          {"Image31", "工资出勤分月汇总表", "gzcqfyhzb", 2, false},
          {"Image11", "人数变动汇总表", "rsbdhzb", 2, false},
          {"Image22", "减免税使用情况表", "jmssyqkb_mz", 2, false}}},
        {"lbl_jbxx",
         "基 本 信 息",
         3000,
         "Frame_jbxx",
         {{"Image12", "代码设置", "dmsz", 1, false},
          {"Image13", "显示内容设置", "xsnlsz", 1, false},
          {"Image25", "警界线设置", "jjxsz", 1, false},
          {"Image15", "公司设置", "gssz", 2, false},
          {"Image16", "退休年龄设置", "txnlsz", 2, false},
          {"Image17", "月份设置", "yfsz", 2, false}}},
        {"lbl_ldcx",
         "领 导 查 询",
         3840,
         "Frame_ldcx",
         {{"Image26", "职工类型分布图", "zglxtj", 1, false},
          {"Image28", "职工状态分布图", "zgzttj", 1, false},
          {"Image27", "学历分布图", "xltj", 2, false},
          {"Image30", "年龄结构分布图", "nltj", 2, false}}},
        {"lbl_xtwf",
         "系 统 维 护",
         4680,
         "Frame_xtwf",
         {{"Image18", "修改密码", "xgmm", 1, false},
          {"Image19", "操作员管理", "czygl", 1, false},
          {"Image32", "备份数据库", "bfsjk", 1, true},
          {"Image33", "权限设置", "qxsz", 2, false},
          {"Image14", "报表查阅", "bbcy", 2, false},
          {"Image20", "报表关联", "bbgl", 2, true}}},
    };
    return groups;
}

const QColor selectedHeader(192, 0, 192);

} // namespace

void frmFrame::fnExecuteModule(const QString& strKey) {
    // Exit is handled before the route lookup and has no route of its own.
    if (strKey == QLatin1String("tcxt")) {
        frmMain::exitSystem();
        return;
    }
    const ModuleRoute* route = nullptr;
    for (const ModuleRoute& r : moduleRoutes())
        if (r.key == strKey) { // exact: no folding, no trimming
            route = &r;
            break;
        }
    // A key with no route is reported as lacking the rights to use it.
    if (!route) {
        inform(QStringLiteral("对不起，你没有权限使用此项功能！"));
        return;
    }
    // An empty opener throws std::bad_function_call when called below, and that is caught as a
    // std::exception.
    const ModuleOpener opener = moduleOpener(route->window);
    // A window that fails while it loads or initialises is reported, and the program goes on.
    QString failure;
    try {
        // For the personnel module, the main window's cool bar is shown before that module's
        // window opens.
        if (route->key == QLatin1String("rsxxgl")) Platform::form<frmMain>()->CoolBar1()->setVisible(true);
        opener(*route);
    } catch (const Platform::DbError& e) {
        failure = e.description();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    // failure is set only by the handlers, so the check is for null rather than empty.
    if (!failure.isNull())
        Platform::msgBox(Platform::withReason(QStringLiteral("打开窗口失败，失败原因："), failure),
                         Platform::MsgOkOnly, Platform::MsgCritical, QStringLiteral("错误提示"));
}

frmFrame::frmFrame() {
    setObjectName("frmFrame");
    setFixedSize(Platform::twips(9345), Platform::twips(5745));
    setWindowIcon(fnPanelPicture("kzmb", 4, 32));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(this);
    picture->setObjectName("Picture1");
    outer->addWidget(picture);
    // The same rectangle is passed to the background drawing and to the exit image, so the drawing
    // and the clickable spot line up.
    const QRect exitRect(Platform::twips(8640), Platform::twips(360), Platform::twips(255),
                         Platform::twips(255));
    picture->setPixmap(fnPanelBackground(size(), exitRect));

    // Closing the main window is how the exit image leaves the program.
    auto* exitImage = new ClickLabel(picture, [] { Platform::unloadForm<frmMain>(); });
    exitImage->setObjectName("Image1");
    exitImage->setGeometry(exitRect);
    exitImage->setToolTip(QStringLiteral("退出"));

    auto* timeCaption = new QLabel(QStringLiteral("当前时间"), picture);
    timeCaption->setObjectName("Label1");
    timeCaption->move(Platform::twips(120), Platform::twips(840));
    m_time = new QLabel(picture);
    m_time->setObjectName("lbl_time");
    m_time->setGeometry(Platform::twips(960), Platform::twips(840), Platform::twips(1200),
                        timeCaption->sizeHint().height());
    for (QLabel* l : {timeCaption, m_time})
        l->setForegroundRole(QPalette::HighlightedText);

    const QList<PanelGroup>& groups = panelGroups();
    for (int g = 0; g < groups.size(); ++g) {
        const PanelGroup& group = groups[g];
        auto* frame = new QFrame(picture);
        frame->setObjectName(group.frame);
        frame->setFrameShape(QFrame::Box);
        // Every frame gets the same geometry; fnShowFrame keeps all but one of them hidden.
        frame->setGeometry(Platform::twips(2280), Platform::twips(960), Platform::twips(6735),
                           Platform::twips(3495));
        frame->setAutoFillBackground(true);
        m_frames[g] = frame;

        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(4, 16, 4, 8);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(6);
        // Indexed by panel row, 1 or 2, so element 0 stays unused. In the personnel group, row 1
        // fills columns 0 to 2. In row 2 the two shown buttons take columns 0 and 1 and the hidden
        // one takes column 2, giving shownColumns 3.
        int column[3] = {0, 0, 0};
        int shownColumns = 0;
        // Hidden buttons go last in their row so that they leave no gap.
        for (bool placeHidden : {false, true})
            for (const PanelButton& b : group.buttons) {
                if (b.hidden != placeHidden) continue;
                const QString key = QString::fromLatin1(b.key);
                auto* image = new ClickLabel(frame, [this, key] { fnExecuteModule(key); });
                image->setObjectName(b.image);
                image->setPixmap(fnPanelPicture(key, g));
                image->setAlignment(Qt::AlignCenter);
                auto* caption = new QLabel(QString::fromUtf8(b.caption), frame);
                caption->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(b.image));
                caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                caption->setWordWrap(true);
                caption->setFixedWidth(84);
                caption->setMinimumHeight(2 * caption->fontMetrics().lineSpacing()); // long captions wrap
                // Panel row 1 uses grid rows 0 and 1, and panel row 2 uses grid rows 2 and 3, each
                // an image over its caption.
                const int row = (b.row - 1) * 2;
                grid->addWidget(image, row, column[b.row], Qt::AlignHCenter | Qt::AlignBottom);
                grid->addWidget(caption, row + 1, column[b.row], Qt::AlignHCenter | Qt::AlignTop);
                ++column[b.row];
                // Only shown buttons count, so a column holding nothing but hidden buttons gets no
                // stretch.
                if (!b.hidden) shownColumns = qMax(shownColumns, column[b.row]);
                if (b.hidden) {
                    image->hide();
                    caption->hide();
                }
            }
        // The empty grid row 4 takes up any spare height, which keeps the images at the top of the
        // frame.
        grid->setRowStretch(4, 1);
        for (int c = 0; c < shownColumns; ++c)
            grid->setColumnStretch(c, 1);

        // g is captured by value, so each header selects its own group.
        auto* header = new ClickLabel(picture, [this, g] {
            fnSetLabelColor(m_headers[g]);
            fnShowFrame(m_frames[g]);
        });
        header->setObjectName(group.header);
        header->setText(QString::fromUtf8(group.headerCaption));
        header->setFont(QFont("Arial", 9));
        header->setGeometry(Platform::twips(480), Platform::twips(group.headerTop), Platform::twips(855) + 20,
                            header->sizeHint().height());
        m_headers[g] = header;
    }

    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setInterval(1000);
    // Ticks only once formLoad has started the timer.
    connect(m_timer, &QTimer::timeout, this, &frmFrame::fnTick);
}

void frmFrame::formLoad() {
    fnInitPanel();
    setWindowTitle(QStringLiteral("控制面版--") + strCompanyName);
    m_timer->start();
}

void frmFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed once, at the top-left corner of the main window's client area.
    if (!m_placed)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->move(0, 0);
            m_placed = true;
        }
}

void frmFrame::fnInitPanel() {
    // White shows because every frame was set to fill its background.
    for (QFrame* frame : m_frames) {
        QPalette pal = frame->palette();
        pal.setColor(QPalette::Window, QColor(255, 255, 255));
        frame->setPalette(pal);
    }
    fnSetLabelColor(m_headers[0]);
    fnShowFrame(m_frames[0]);
}

void frmFrame::fnSetLabelColor(QLabel* label) {
    for (QLabel* header : m_headers) {
        QPalette pal = header->palette();
        // The selected header takes the highlight colour; all the others go back to this window's
        // button text colour.
        pal.setColor(QPalette::WindowText,
                     header == label ? selectedHeader : palette().color(QPalette::ButtonText));
        header->setPalette(pal);
    }
}

void frmFrame::fnShowFrame(QFrame* frame) {
    for (QFrame* f : m_frames)
        f->setVisible(f == frame);
}

void frmFrame::fnTick() {
    // A 24-hour clock with seconds, written over once each second.
    m_time->setText(Platform::now().time().toString("HH:mm:ss"));
}

} // namespace MirtManage
