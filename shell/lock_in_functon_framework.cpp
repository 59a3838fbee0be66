#include "shell/lock_in_functon_framework.h"

#include "toolkit/lock_in_tab_widget_override.h"

#include <QFont>
#include <QGridLayout>
#include <QScrollArea>
#include <QSplitter>

namespace {

// The panes span the main window, which fits a 1280 px wide screen. The
// lower pane shows its tab and a whole row of numeric tiles, scale labels
// included, below the tab bar.
constexpr int minimum_pane_width_px = 1278;
constexpr int minimum_lower_pane_height_px = 155;

// A tab is 100 px wide unless its title and close button need more: a fixed
// width would clip "Spectrum" and "Sweeper" in the 13 px bold title font.
const char *const pane_style =
    "QTabWidget::pane{border:none;}\n"
    "QTabBar::tab{min-width:100px;height:30px;font-family:\"Microsoft New Tai Lue\";font-size:13px;"
    "color:rgb(84, 100, 120);}";

// One pane: a scroll area whose contents widget holds the tab widget.
lock_in_tab_widget_override *make_pane(QScrollArea *area, QWidget *contents, const char *layout_name,
                                       const char *tab_name, int top_margin)
{
    area->setWidgetResizable(true);
    contents->setStyleSheet(QString::fromLatin1(pane_style));
    auto *grid = new QGridLayout(contents);
    grid->setObjectName(QString::fromLatin1(layout_name));
    grid->setSpacing(0);
    grid->setContentsMargins(0, top_margin, 0, 0);
    auto *tabs = new lock_in_tab_widget_override(contents);
    tabs->setObjectName(QString::fromLatin1(tab_name));
    QFont font(QStringLiteral("Microsoft New Tai Lue"), 10);
    font.setBold(true);
    tabs->setFont(font);
    tabs->setTabShape(QTabWidget::Triangular);
    tabs->setTabsClosable(true);
    tabs->setMovable(true);
    tabs->setTabPosition(QTabWidget::North);
    grid->addWidget(tabs, 0, 0);
    area->setWidget(contents);
    return tabs;
}

} // namespace

lock_in_functon_framework::lock_in_functon_framework(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<form>())
{
    setup_ui();
    splitter_init();
    framework_connect_init();
}

lock_in_functon_framework::~lock_in_functon_framework() = default;

void lock_in_functon_framework::setup_ui()
{
    setObjectName(QStringLiteral("lock_in_functon_framework"));
    resize(1350, 780);
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QStringLiteral("QScrollArea#bottom_work_space_scrollarea, #top_work_space_scrollarea{\n\tborder:none;\n}"));
    ui->gridLayout = new QGridLayout(this);
    ui->gridLayout->setObjectName(QStringLiteral("gridLayout"));
    ui->gridLayout->setSpacing(0);
    ui->gridLayout->setContentsMargins(0, 5, 0, 0);

    ui->splitter = new QSplitter(Qt::Vertical, this);
    ui->splitter->setObjectName(QStringLiteral("splitter"));
    ui->splitter->setHandleWidth(5);
    ui->splitter->setStyleSheet(QStringLiteral("QSplitter::handle{background-color:rgb(200, 200, 200);}"));

    ui->top_work_space_scrollarea = new QScrollArea(ui->splitter);
    ui->top_work_space_scrollarea->setObjectName(QStringLiteral("top_work_space_scrollarea"));
    ui->top_work_space_scrollarea->setMinimumSize(minimum_pane_width_px, 200);
    ui->top_work_space_widget = new QWidget();
    ui->top_work_space_widget->setObjectName(QStringLiteral("top_work_space_widget"));
    ui->top_multiple_work_space_tab_widget = make_pane(ui->top_work_space_scrollarea, ui->top_work_space_widget,
                                                       "gridLayout_2", "top_multiple_work_space_tab_widget", 0);

    ui->bottom_work_space_scrollarea = new QScrollArea(ui->splitter);
    ui->bottom_work_space_scrollarea->setObjectName(QStringLiteral("bottom_work_space_scrollarea"));
    ui->bottom_work_space_scrollarea->setMinimumSize(minimum_pane_width_px, minimum_lower_pane_height_px);
    ui->bottom_work_space_widget = new QWidget();
    ui->bottom_work_space_widget->setObjectName(QStringLiteral("bottom_work_space_widget"));
    ui->bottom_multiple_work_space_tab_widget = make_pane(ui->bottom_work_space_scrollarea, ui->bottom_work_space_widget,
                                                          "gridLayout_3", "bottom_multiple_work_space_tab_widget", 5);

    ui->splitter->addWidget(ui->top_work_space_scrollarea);
    ui->splitter->addWidget(ui->bottom_work_space_scrollarea);
    ui->gridLayout->addWidget(ui->splitter, 0, 0);

    ui->status_bar_widget = new QWidget(this);
    ui->status_bar_widget->setObjectName(QStringLiteral("status_bar_widget"));
    ui->status_bar_widget->setMinimumSize(20, 26);
    ui->status_bar_widget->setMaximumHeight(26);
    ui->status_bar_widget->setStyleSheet(QStringLiteral("border:none;"));
    ui->gridLayout->addWidget(ui->status_bar_widget, 1, 0);
}

// Nine parts of the height for the upper pane, one for the lower, within
// the panes' minimum heights. The parts are sized from the form's height:
// parts of a pixel each would be raised to the minimum heights and leave the
// panes in the ratio of those minimums.
void lock_in_functon_framework::splitter_init()
{
    const int part = height() / 10;
    ui->splitter->setSizes({9 * part, part});
}

void lock_in_functon_framework::framework_connect_init()
{
    for (QTabWidget *pane : {static_cast<QTabWidget *>(ui->top_multiple_work_space_tab_widget),
                             static_cast<QTabWidget *>(ui->bottom_multiple_work_space_tab_widget)})
        connect(pane, &QTabWidget::tabCloseRequested, this, &lock_in_functon_framework::function_widget_close_slot);
    for (QTabWidget *pane : {static_cast<QTabWidget *>(ui->top_multiple_work_space_tab_widget),
                             static_cast<QTabWidget *>(ui->bottom_multiple_work_space_tab_widget)})
        connect(pane, &QTabWidget::currentChanged, this, &lock_in_functon_framework::function_widget_add_slot);
}

void lock_in_functon_framework::function_widget_close_slot(int index)
{
    auto *pane = qobject_cast<QTabWidget *>(sender());
    if (pane == nullptr || index < 0)
        return;
    remove_tab(static_cast<quint16>(index), pane);
    work_space_visible_update(pane);
}

void lock_in_functon_framework::function_widget_add_slot(int index)
{
    Q_UNUSED(index);
    if (auto *pane = qobject_cast<QTabWidget *>(sender()))
        work_space_visible_update(pane);
}

void lock_in_functon_framework::work_space_visible_update(QTabWidget *pane)
{
    QScrollArea *area = pane == ui->top_multiple_work_space_tab_widget ? ui->top_work_space_scrollarea
                                                                        : ui->bottom_work_space_scrollarea;
    // isHidden, not isVisible: the area is itself hidden while page 0 is shown.
    const bool empty = is_empty(pane);
    if (empty && !area->isHidden())
        area->hide();
    else if (!empty && area->isHidden())
        area->show();
}
