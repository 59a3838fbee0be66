/*
 * Lays out the single-trigger page at fixed positions over a picture. Source and record sit
 * directly on the frame, while mode and rate each have a group widget with their caption. The four
 * controls are collected in controls, which sample_rate_process hands to attach as its one row;
 * trigger_label is kept because its text is completed there.
 */
#include "panels/sample_rate_process_form.h"

#include "panels/panel_form_tools.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;

} // namespace

void sample_rate_process_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("sample_rate_process"), QSize(210, 250));
    QGridLayout *grid = form::bare_grid(panel);
    grid->setObjectName(QStringLiteral("gridLayout"));
    QWidget *page = form::make<QWidget>(panel, QStringLiteral("sample_rate_widget"));
    // Fixed so that the grid cannot stretch the page away from the picture's coordinates.
    page->setFixedSize(210, 250);
    grid->addWidget(page, 0, 0);
    // The negative offset shifts the picture left and up: it covers the page to x = 195 and y =
    // 180, and Qt clips what lies outside the parent.
    sample_rate_layout_widget = form::picture(page, QStringLiteral("sample_rate_layout_widget"), {-15, -70, 210, 250},
                                              QStringLiteral(":/lock_in/icon/lock_in/sample.png"));
    QFrame *frame = form::page_frame(page, QStringLiteral("sample_rate_frame"), {0, 0, 210, 250});

    // The constructor of sample_rate_process replaces this text with one that includes the number.
    trigger_label =
        form::label(frame, QStringLiteral("trigger_label"), QStringLiteral("Trigger "), {10, 3, 70, line_height});
    form::label(frame, QStringLiteral("trigger_source_label"), QStringLiteral("Source"), {10, 84, 41, line_height});
    controls.source = form::combobox(frame, QStringLiteral("trigger_source_combobox"), {10, 105, 78, line_height});
    // 45 wide: "Record" needs 42 px in the font the forms are drawn with.
    form::label(frame, QStringLiteral("record_label"), QStringLiteral("Record"), {150, 84, 45, line_height});
    controls.record = form::icon_button(frame, QStringLiteral("record_button"), {160, 105},
                                        QLatin1String(form::sync_off_icon), QLatin1String(form::sync_on_icon));

    // Positions inside the group are relative to it: the mode combobox at 21 appears at 135 + 21 =
    // 156 on the frame.
    QWidget *mode_group = form::make<QWidget>(frame, QStringLiteral("trigger_mode_widget"), {10, 135, 91, 51});
    form::label(mode_group, QStringLiteral("trigger_mode_label"), QStringLiteral("Mode"), {0, 0, 41, line_height});
    controls.mode = form::make<QComboBox>(mode_group, QStringLiteral("trigger_mode_combobox"), {0, 21, 76, line_height});

    // The edit ends at 190 + 21 + 25 = 236, inside the page height of 250.
    QWidget *rate_group = form::make<QWidget>(frame, QStringLiteral("trigger_rate_widget"), {10, 190, 91, 51});
    form::label(rate_group, QStringLiteral("trigger_rate_label"), QStringLiteral("Trig Rate"), {0, 0, 71, line_height});
    controls.rate = form::centred_edit(rate_group, QStringLiteral("trigger_rate_edit"), QStringLiteral("999.999 kSPS"),
                                       {0, 21, 85, line_height});

    // Source and rate get a hint here; mode and record are left without one.
    form::set_form_tooltip(controls.source, QStringLiteral("触发信号源。"));
    form::set_form_tooltip(controls.rate, QStringLiteral("触发速率。"));
}
