/*
 * Builds the widget tree of one sine output's panel: a column with the title, three switch strips
 * and a block of value strips, closed by a stretching spacer. Each strip is a widget of its own,
 * so the panel can hide a setting together with its label. The strips and switch buttons are kept
 * in the form's own fields, while the controls the base panel works with go into the widgets
 * struct that is later passed to attach(). Nothing is connected here, and the texts and checked
 * buttons are only a first state that the panel replaces for the settings it offers.
 */
#include "panels/sine_out_list_form.h"

#include "panels/panel_form_tools.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

using form = panel_form_tools;

// Strips and the controls in them share this height, so a control placed at y 0 fills its strip
// exactly.
constexpr int line_height = 25;
// The rightmost controls end at x 196 (135 + 61 for buttons, 95 + 101 for edits), which leaves 9
// pixels of the 205 free.
const QSize strip_size(205, line_height);

// Makes one row of the value block. The fixed size keeps the absolute positions inside the strip
// valid, and a strip that is hidden takes no room in the grid.
QWidget *value_strip(QWidget *parent, QGridLayout *grid, int row, const QString &name)
{
    QWidget *strip = form::make<QWidget>(parent, name);
    strip->setFixedSize(strip_size);
    grid->addWidget(strip, row, 0);
    return strip;
}

// Makes a right-aligned edit from x 95 to 196, so its right edge lines up with the ON buttons of
// the other strips. The text is a placeholder until the panel shows a value.
QLineEdit *value_edit(QWidget *parent, const QString &name, const QString &text)
{
    auto *edit = form::make<QLineEdit>(parent, name, {95, 0, 101, line_height});
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setText(text);
    return edit;
}

} // namespace

void sine_out_list_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("sine_out_list"), QSize(227, 302));
    QGridLayout *outer = form::bare_grid(panel);
    outer->setObjectName(QStringLiteral("gridLayout"));
    QWidget *root = form::make<QWidget>(panel, QStringLiteral("sine_out_widget"));
    outer->addWidget(root, 0, 0);
    QGridLayout *inner = form::bare_grid(root);
    inner->setObjectName(QStringLiteral("gridLayout_2"));
    // Created without a parent: addLayout() below hands the column to the inner grid, which owns
    // it from then on.
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(5);
    inner->addLayout(column, 0, 0);
    sine_out_panel::output_widgets &w = widgets;

    // The title is always shown, so its strip is not kept in a field. attach() replaces the text
    // with the numbered one.
    QWidget *title_widget = form::strip(root, column, QStringLiteral("title_widget"), {225, line_height});
    w.title = form::label(title_widget, QStringLiteral("sine_out_sign_label"), QStringLiteral("Sine Out "),
                          {20, 0, 141, line_height});

    add_mode_widget = form::strip(root, column, QStringLiteral("add_mode_widget"), strip_size);
    form::label(add_mode_widget, QStringLiteral("sine_out_mode_label"), QStringLiteral("Add"), {10, 0, 50, line_height});
    // OFF covers x 70 to 131 and ON 135 to 196. The other pairs use the same columns, so the
    // buttons stand under each other.
    sine_mode_off_button = form::option_button(add_mode_widget, QStringLiteral("sine_mode_off_button"),
                                               QStringLiteral("OFF"), {70, 0, 61, line_height});
    sine_mode_off_button->setChecked(true);
    sine_mode_on_button = form::option_button(add_mode_widget, QStringLiteral("sine_mode_on_button"),
                                              QStringLiteral("ON"), {135, 0, 61, line_height});

    ttl_mode_widget = form::strip(root, column, QStringLiteral("ttl_mode_widget"), strip_size);
    form::label(ttl_mode_widget, QStringLiteral("sine_out_ttl_label"), QStringLiteral("TTL Out"),
                {10, 2, 61, line_height});
    // ON is created before OFF here, but the rectangles decide the places: OFF is still the left
    // one.
    ttl_mode_on_button = form::option_button(ttl_mode_widget, QStringLiteral("ttl_mode_on_button"),
                                             QStringLiteral("ON"), {135, 0, 61, line_height});
    ttl_mode_off_button = form::option_button(ttl_mode_widget, QStringLiteral("ttl_mode_off_button"),
                                              QStringLiteral("OFF"), {70, 0, 61, line_height});
    ttl_mode_off_button->setChecked(true);

    sine_switch_widget = form::strip(root, column, QStringLiteral("sine_switch_widget"), strip_size);
    sine_switch_on_button = form::option_button(sine_switch_widget, QStringLiteral("sine_switch_on_button"),
                                                QStringLiteral("ON"), {135, -2, 61, line_height});
    sine_switch_off_button = form::option_button(sine_switch_widget, QStringLiteral("sine_switch_off_button"),
                                                 QStringLiteral("OFF"), {70, -2, 61, line_height});
    sine_switch_off_button->setChecked(true);
    form::label(sine_switch_widget, QStringLiteral("sine_switch_label"), QStringLiteral("Sine Sw"),
                {10, 0, 61, line_height});

    // A widget instead of a bare layout, so that show_sine_switch() can hide all the values with
    // one call. The strips' own visibility is kept meanwhile, and those hidden for a missing flag
    // stay hidden when the block returns.
    output_value_widget = form::make<QWidget>(root, QStringLiteral("output_value_widget"));
    // The height fits all six strips: 6 * 25 for the strips and 5 * 5 for the gaps give 175.
    // Another strip needs a larger maximum.
    output_value_widget->setMaximumSize(205, 175);
    column->addWidget(output_value_widget);
    auto *values = new QGridLayout(output_value_widget);
    values->setObjectName(QStringLiteral("gridLayout_3"));
    values->setContentsMargins(0, 0, 0, 0);
    values->setHorizontalSpacing(0);
    values->setVerticalSpacing(5);

    source_widget = value_strip(output_value_widget, values, 0, QStringLiteral("source_widget"));
    form::label(source_widget, QStringLiteral("sine_out_source_label"), QStringLiteral("Output Source"),
                {10, 0, 90, line_height});
    // The list is empty at this point; show_start_values() fills it when the description flags the
    // sources.
    w.source = form::combobox(source_widget, QStringLiteral("sine_out_source_combobox"), {135, 0, 61, line_height});

    voltage_widget = value_strip(output_value_widget, values, 1, QStringLiteral("voltage_widget"));
    w.voltage = value_edit(voltage_widget, QStringLiteral("sine_out_voltage_value_edit"), QStringLiteral("1.000mVrms"));
    form::label(voltage_widget, QStringLiteral("sine_out_voltage_label"), QStringLiteral("Voltage"),
                {10, 0, 81, line_height});

    // Grid row 2 is not used. An empty row has no height, so the offset follows directly below the
    // voltage.
    offset_widget = value_strip(output_value_widget, values, 3, QStringLiteral("offset_widget"));
    w.offset = value_edit(offset_widget, QStringLiteral("sine_out_offset_value_edit"), QStringLiteral("1.000mVrms"));
    form::label(offset_widget, QStringLiteral("sine_out_offset_label"), QStringLiteral("Offset"),
                {10, 0, 81, line_height});

    phase_widget = value_strip(output_value_widget, values, 4, QStringLiteral("phase_widget"));
    w.phase = value_edit(phase_widget, QStringLiteral("sine_out_phase_value_edit"), QStringLiteral("0.000"));
    form::label(phase_widget, QStringLiteral("sine_out_phase_label"), QStringLiteral("Sine Phase"),
                {10, 0, 81, line_height});

    // The visibility of this strip depends on two things, the TTL phase flag and the chosen
    // source, so a change to either must respect the other.
    ttl_phase_widget = value_strip(output_value_widget, values, 5, QStringLiteral("ttl_phase_widget"));
    w.ttl_phase = value_edit(ttl_phase_widget, QStringLiteral("ttl_out_phase_value_edit"), QStringLiteral("0.000"));
    form::label(ttl_phase_widget, QStringLiteral("ttl_out_phase_label"), QStringLiteral("TTL Phase"),
                {10, 0, 81, line_height});

    impedance_widget = value_strip(output_value_widget, values, 6, QStringLiteral("impedance_widget"));
    // High Z stands for load 1 and 50Ohm for load 0, so the pair reads 0, 1 from left to right
    // like OFF and ON.
    w.high_impedance = form::option_button(impedance_widget,
                                           QStringLiteral("sine_out_high_impedance_all_list_page_button"),
                                           QStringLiteral("High Z"), {135, 0, 61, line_height});
    form::label(impedance_widget, QStringLiteral("sine_out_ttl_out_all_list_page_label"), QStringLiteral("Load Imp"),
                {10, 2, 61, line_height});
    w.low_impedance = form::option_button(impedance_widget,
                                          QStringLiteral("sine_out_low_impedance_all_list_page_button"),
                                          QStringLiteral("50Ohm"), {70, 0, 61, line_height});
    // Agrees with the 50 ohm load that show_start_values() sets.
    w.low_impedance->setChecked(true);
    // Takes up the height left over when strips are hidden, so the visible ones stay together at
    // the top. The layout owns the spacer.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // These are set while the form is built, before attach() calls load_notes() for the same
    // widgets.
    form::set_form_tooltip(w.voltage, QStringLiteral("振幅设置。"));
    form::set_form_tooltip(w.offset, QStringLiteral("偏置设置。"));
    form::set_form_tooltip(w.high_impedance, QStringLiteral("高输入阻抗设置。"));
    form::set_form_tooltip(w.low_impedance, QStringLiteral("输入阻抗设置为 50Ω。"));
}
