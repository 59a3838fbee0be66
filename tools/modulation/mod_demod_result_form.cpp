/*
 * Builds the result panel's widgets: a styled background, a title and two rows stacked in one
 * column. Each row comes from result_row, which writes the new caption and box into the form's
 * fields through the pointers it is given, so those fields are valid only after setup_ui. The
 * order of the addWidget calls is the order on screen.
 */
#include "tools/modulation/mod_demod_result_form.h"

#include "tools/modulation/modulation_form_tools.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using tools = modulation_form_tools;

// A caption above a disabled value box.
QWidget *result_row(QWidget *parent, const char *name, QLabel **caption, const char *caption_name,
                    const char *caption_text, QLineEdit **box, const char *box_name)
{
    auto *row = tools::make<QWidget>(parent, name);
    // The fixed height fits the coordinates below: the caption takes 3 to 28 and the box 30 to 55
    // of the 60 pixels.
    row->setFixedHeight(60);
    *caption = tools::label(row, caption_name, QString::fromLatin1(caption_text), QRect(10, 3, 180, 25));
    *box = tools::edit(row, box_name, QString(), QRect(10, 30, 180, 25));
    (*box)->setEnabled(false);
    return row;
}

} // namespace

void mod_demod_result_form::setup_ui(QWidget *panel)
{
    panel->setObjectName(QStringLiteral("mod_demod_result"));
    panel->setWindowTitle(QStringLiteral("Form"));
    panel->resize(200, 370);
    panel->setStyleSheet(tools::control_style() + tools::frame_style("mod_demod_result_widget", "rgb(245, 245, 245)"));
    mod_demod_result_widget = tools::make<QWidget>(panel, "mod_demod_result_widget");
    mod_demod_result_widget->setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout *rows = tools::framed_column(panel, mod_demod_result_widget);

    auto *title = tools::make<QWidget>(mod_demod_result_widget, "title_widget");
    title->setFixedHeight(40);
    mod_demod_result_title_label = tools::label(title, "mod_demod_result_title_label",
                                                QStringLiteral("Demodulator Results"), QRect(10, 8, 180, 25));
    tools::make_title(mod_demod_result_title_label);
    rows->addWidget(title);
    rows->addWidget(result_row(mod_demod_result_widget, "result_widget_1", &carrier_amplitude_label,
                               "carrier_amplitude_label", "Carrier Signal Amplitude", &carrier_amplitude_value_edit,
                               "carrier_amplitude_value_edit"));
    // This caption is only the starting text; mod_demod_result replaces it when a mode from 0 to 2
    // is set.
    rows->addWidget(result_row(mod_demod_result_widget, "result_widget_2", &modulate_amplitude_label,
                               "modulate_amplitude_label", "Modulate Freq Devation", &modulate_amplitude_value_edit,
                               "modulate_amplitude_value_edit"));
    // Takes up the height left over by the title (40) and the two rows (60 each), so they stay
    // together at the top when the panel grows.
    rows->addStretch(1);
}
