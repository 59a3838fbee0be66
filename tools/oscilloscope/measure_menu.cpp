/*
 * Builds a fixed two-level tree of measurement names and turns a double-clicked row back into its
 * mode. Two constant tables serve both directions: group() makes the rows from them, and
 * mode_from_text() searches them by the text shown. The constructor registers the icons, names the
 * widgets, fills the tree and then lets Qt connect the on_treeView_ slots by name. A group title
 * matches no table entry, so it yields none_mode and the dialog stays open.
 */
#include "tools/oscilloscope/measure_menu.h"

#include "tools/oscilloscope/oscilloscope_resources.h"

#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>

#include <array>

namespace {

struct kind_row {
    const char *text;
    measure_menu::measure_menu_mode mode;
    const char *icon; // below ":/measure_type/icon/measure_type/"
};

// In the tree's order: three under "Time", six under "Voltage".
constexpr std::array<kind_row, 3> time_kinds{{
    {"Frequency", measure_menu::frequency_mode, "Frequency_On.png"},
    {"Period", measure_menu::period_mode, "Period_On.png"},
    {"Pulse Width", measure_menu::pulse_width_mode, "Plus_Width_On.png"},
}};
// Row order is not mode order: Min comes before Max here, though min_mode is 8 and max_mode is 7,
// so a mode cannot be worked out from the row number.
constexpr std::array<kind_row, 6> voltage_kinds{{
    {"Mean", measure_menu::mean_mode, "Mean_On.png"},
    {"Rms", measure_menu::rms_mode, "Rms_On.png"},
    {"Peak", measure_menu::peak_mode, "Peak_On.png"},
    {"Peak-Peak", measure_menu::peak_peak_mode, "Peak-Peak_On.png"},
    {"Min", measure_menu::min_mode, "Min_On.png"},
    {"Max", measure_menu::max_mode, "Max_On.png"},
}};

// Returns an item without a parent; the model's appendRow() takes it over, and the children belong
// to the item.
template <std::size_t count>
QStandardItem *group(const char *title, const std::array<kind_row, count> &kinds)
{
    auto *item = new QStandardItem(QString::fromLatin1(title));
    item->setEditable(false);
    for (const kind_row &kind : kinds) {
        auto *child = new QStandardItem(
            QIcon(QStringLiteral(":/measure_type/icon/measure_type/") + QLatin1String(kind.icon)),
            QString::fromLatin1(kind.text));
        child->setEditable(false);
        item->appendRow(child);
    }
    return item;
}

} // namespace

measure_menu::measure_menu(QWidget *parent)
    : QDialog(parent),
      label(new QLabel(this)),
      treeView(new QTreeView(this)),
      tree_model(new QStandardItemModel(treeView))
{
    init_oscilloscope_resources();
    label->setObjectName(QStringLiteral("label"));
    // connectSlotsByName() finds the sender by this object name, so it must equal the middle part
    // of on_treeView_doubleClicked and be set before that call.
    treeView->setObjectName(QStringLiteral("treeView"));
    init_dialog();
    QMetaObject::connectSlotsByName(this);
}

// Exact, case-sensitive match over both tables: "Peak-Peak" does not stop at "Peak", and "rms"
// gives none_mode.
measure_menu::measure_menu_mode measure_menu::mode_from_text(const QString &text)
{
    for (const kind_row &kind : time_kinds) {
        if (text == QLatin1String(kind.text))
            return kind.mode;
    }
    for (const kind_row &kind : voltage_kinds) {
        if (text == QLatin1String(kind.text))
            return kind.mode;
    }
    return none_mode;
}

void measure_menu::on_treeView_clicked(const QModelIndex &)
{
}

void measure_menu::on_treeView_doubleClicked(const QModelIndex &index)
{
    const measure_menu_mode mode = mode_from_text(index.data(Qt::DisplayRole).toString());
    if (mode == none_mode)
        return;
    // The signal goes out before close(), which also schedules the dialog's deletion because of
    // WA_DeleteOnClose.
    emit measure_menu_mode_signal_send(mode);
    close();
}

void measure_menu::init_dialog()
{
    setObjectName(QStringLiteral("measure_menu"));
    setFixedSize(270, 510);
    setStyleSheet(QStringLiteral(
        "background-color: rgb(250, 250, 250);\nfont-family:\"Microsoft New Tai Lue\";\nfont-size:12px;"));
    setWindowTitle(QStringLiteral("New Measurement"));
    label->setGeometry(10, 10, 300, 20);
    label->setText(QStringLiteral("Measure Selection:"));
    label->setStyleSheet(QStringLiteral("color: rgb(70, 80, 98);"));
    treeView->move(10, 30);
    treeView->setFixedSize(250, 471);
    treeView->setFont(QFont(QStringLiteral("Microsoft New Tai Lue")));
    treeView->setStyleSheet(QStringLiteral(
        "QTreeView{background-color: rgb(250, 250, 250);border:1px solid rgb(225, 225, 225);"
        "color: rgb(70, 80, 98);border-radius:10px;}QTreeView::item{height:50px;}"));
    treeView->header()->hide();
    treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeView->setIconSize(QSize(40, 40));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // The dialog must therefore be created with new, and a caller's pointer to it goes stale once
    // it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    build_measure_tree();
}

void measure_menu::build_measure_tree()
{
    tree_model->appendRow(group("Time", time_kinds));
    tree_model->appendRow(group("Voltage", voltage_kinds));
    treeView->setModel(tree_model);
}
