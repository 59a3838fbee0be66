/*
 * Builds the widgets of the generation list inside a panel handed in by the caller: a framed
 * column holding a title row and four rows of settings. Each row is a container of fixed height
 * whose children sit at positions taken from the shared column rectangles, while the vertical
 * layout only stacks the rows. Widgets that are needed later are kept in the form's members; the
 * other captions are reachable only through their row. No signals are connected and the combo
 * boxes get no entries here, so filling and wiring are left to the code that calls setup_ui.
 */
#include "tools/modulation/generation_list_form.h"

#include "tools/modulation/modulation_form_tools.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using tools = modulation_form_tools;

// The columns run from x = 10 to 315 + 115 = 430, so a row as wide as the panel has 10 pixels free
// on either side. Widening a column means changing this as well.
constexpr int panel_width = 440;
constexpr int row_height = 25;
// Columns of every row: caption, control, caption, control.
constexpr QRect first_caption(10, 0, 125, row_height);
// Each control starts where its caption ends (10 + 125 = 135 and 230 + 85 = 315), with a gap of 10
// between the two pairs.
constexpr QRect first_control(135, 0, 85, row_height);
constexpr QRect second_caption(230, 0, 85, row_height);
constexpr QRect second_control(315, 0, 115, row_height);

// A row's children are placed by geometry and not by a layout, so they give the row no size hint;
// without the fixed height the column could squash it.
QWidget *row(QWidget *parent, const char *name, int height)
{
    auto *widget = tools::make<QWidget>(parent, name);
    widget->setFixedHeight(height);
    return widget;
}

// Being checkable is what lets the :checked rule of the style sheet colour the button. Each button
// keeps its own state, as no button group joins the pair here.
QPushButton *load_button(QWidget *parent, const char *name, const char *text, const QRect &geometry)
{
    auto *button = tools::make<QPushButton>(parent, name, geometry);
    button->setText(QString::fromLatin1(text));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

void generation_list_form::setup_ui(QWidget *panel)
{
    panel->setObjectName(QStringLiteral("generation_list"));
    panel->setWindowTitle(QStringLiteral("Form"));
    panel->setFixedWidth(panel_width);
    panel->resize(panel_width, 200);
    // Set on the panel, the sheet reaches the whole tree below it. The rules select by object
    // name, so renaming an impedance button or the frame at its creation below also means changing
    // the name here.
    panel->setStyleSheet(
        tools::control_style() + tools::frame_style("mod_widget", "rgb(245, 245, 245)") +
        QStringLiteral("#sine_out_low_impedance_button, #sine_out_high_impedance_button{background-color: white;"
                       " border: 1px solid rgb(225, 225, 225); border-radius: 5px;}"
                       "#sine_out_low_impedance_button:checked, #sine_out_high_impedance_button:checked"
                       "{background-color: rgb(81, 132, 99); color: white;}"));
    mod_widget = tools::make<QFrame>(panel, "mod_widget");
    QVBoxLayout *rows = tools::framed_column(panel, mod_widget);

    QWidget *title = row(mod_widget, "title_widget", 40);
    generation_title_label =
        tools::label(title, "generation_title_label", QStringLiteral("Generator"), QRect(10, 8, 100, 25));
    tools::make_title(generation_title_label);
    generation_enable_button = tools::make<QPushButton>(title, "generation_enable_button", QRect(110, 8, 25, 25));
    tools::make_switch(generation_enable_button, QSize(25, 21));
    // The second column moved down by 8 to fit the taller title row: 8 + 25 = 33 of its 40 pixels.
    mod_mode_label = tools::label(title, "mod_mode_label", QStringLiteral("Mode"), second_caption.translated(0, 8));
    mod_mode_combobox = tools::make<QComboBox>(title, "mod_mode_combobox", second_control.translated(0, 8));
    mod_mode_combobox->setCursor(Qt::PointingHandCursor);

    QWidget *row_1 = row(mod_widget, "generation_widget_1", row_height);
    tools::label(row_1, "carrier_freq_source_label", QStringLiteral("Carrier Freq Source"), first_caption);
    carrier_freq_source_combobox = tools::make<QComboBox>(row_1, "carrier_freq_source_combobox", first_control);
    carrier_freq_source_combobox->setCursor(Qt::PointingHandCursor);
    tools::label(row_1, "sine_out_channel_label", QStringLiteral("Output Port"), second_caption);
    sine_out_channel_edit = tools::edit(row_1, "sine_out_channel_edit", QStringLiteral("sineout 1"), second_control);
    // The port is only displayed: the user cannot type here, but code can still set the text.
    sine_out_channel_edit->setEnabled(false);

    QWidget *row_2 = row(mod_widget, "generation_widget_2", row_height);
    tools::label(row_2, "sine_out_voltage_label", QStringLiteral("Amplitude"), first_caption);
    sine_out_voltage_value_edit = tools::edit(row_2, "sine_out_voltage_value_edit", QString(), first_control);
    tools::label(row_2, "sine_out_offset_label", QStringLiteral("Offset"), second_caption);
    sine_out_offset_value_edit = tools::edit(row_2, "sine_out_offset_value_edit", QString(), second_control);

    QWidget *row_3 = row(mod_widget, "generation_widget_3", row_height);
    tools::label(row_3, "sine_out_phase_label", QStringLiteral("Sine Phase"), first_caption);
    sine_out_phase_value_edit = tools::edit(row_3, "sine_out_phase_value_edit", QString(), first_control);
    tools::label(row_3, "sine_out_impedance_label", QStringLiteral("Load Imp"), second_caption);
    // The two buttons share the second control column: 55 + 5 + 55 = 115, its full width.
    sine_out_low_impedance_button =
        load_button(row_3, "sine_out_low_impedance_button", "50Ohm", QRect(second_control.x(), 0, 55, row_height));
    sine_out_low_impedance_button->setChecked(true);
    sine_out_high_impedance_button = load_button(row_3, "sine_out_high_impedance_button", "High Z",
                                                 QRect(second_control.x() + 60, 0, 55, row_height));

    // Twice the usual height, because the frequency edit sits on a second line under the source
    // box, at y = 25. Both captions start empty and are kept as members so that their text can be
    // set later.
    QWidget *row_4 = row(mod_widget, "generation_widget_4", 2 * row_height);
    modulator_source_label = tools::label(row_4, "modulator_source_label", QString(), first_caption);
    modulator_freq_source_combobox = tools::make<QComboBox>(row_4, "modulator_freq_source_combobox", first_control);
    modulator_freq_source_combobox->setCursor(Qt::PointingHandCursor);
    modulator_depth_label = tools::label(row_4, "modulator_depth_label", QString(), second_caption);
    modulator_depth_edit = tools::edit(row_4, "modulator_depth_edit", QString(), second_control);
    modulator_frequency_edit =
        tools::edit(row_4, "modulator_frequency_edit", QString(), first_control.translated(0, row_height));

    // The order of this list is the order on screen. The stretch after it takes the spare height;
    // without it the rows would be spread over the panel.
    for (QWidget *each : {title, row_1, row_2, row_3, row_4})
        rows->addWidget(each);
    rows->addStretch(1);
}
