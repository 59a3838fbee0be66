/*
 * Builds the demodulator panel's widget tree in code: setup_ui puts a header above three rows of
 * fixed height, and the local helpers make single captions, edits and whole rows. Header and rows
 * place their controls at absolute x positions inside their own widgets, so a column lines up only
 * while both use the same x. The object names are the link to the row logic, which looks controls
 * up by name, so setup_ui has to run before the rows are started.
 */
#include "tools/modulation/demod_list_form.h"

#include "tools/modulation/modulation_form_tools.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using tools = modulation_form_tools;

// The rightmost caption, Sync, starts at 750 and is 35 wide, so it ends at 785 and still fits.
constexpr int panel_width = 790;
constexpr int row_height = 25;

QLabel *header(QWidget *parent, const char *name, const char *text, const QRect &geometry, bool bold = false)
{
    QLabel *label = tools::label(parent, name, QString::fromLatin1(text), geometry);
    if (bold)
        label->setStyleSheet(QStringLiteral("font: bold 13px \"Microsoft New Tai Lue\";"));
    return label;
}

// Puts the row number into the pattern: "demod_sync_button_%1" with 2 gives "demod_sync_button_2".
// The patterns have to equal those in demod_row_engine and demod_rows_panel, or their lookups find
// nothing.
QString row_name(const char *pattern, int number)
{
    return QString::fromLatin1(pattern).arg(number);
}

template <typename widget_type>
widget_type *row_widget(QWidget *row, const char *pattern, int number, const QRect &geometry)
{
    return tools::make<widget_type>(row, row_name(pattern, number), geometry);
}

QLineEdit *row_edit(QWidget *row, const char *pattern, int number, const char *text, int x, int width)
{
    auto *edit = row_widget<QLineEdit>(row, pattern, number, QRect(x, 0, width, row_height));
    edit->setText(QString::fromLatin1(text));
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

// Makes the row for `number`, counted from 1, and hands its number label back through `caption`,
// which is written unchecked and must not be null.
QWidget *demodulator_row(QWidget *parent, int number, QLabel **caption)
{
    auto *row = tools::make<QWidget>(parent, row_name("demod_widget_%1", number));
    row->setFixedHeight(row_height);
    row->setMaximumWidth(panel_width);
    *caption = row_widget<QLabel>(row, "demod_channe_label_%1", number, QRect(10, 0, 20, row_height));
    (*caption)->setText(QString::number(number));
    // Both source boxes start disabled: they show a source but take no input until a panel enables
    // them.
    row_widget<QComboBox>(row, "demod_input_source_combobox_%1", number, QRect(30, 0, 130, row_height))
        ->setEnabled(false);
    row_widget<QComboBox>(row, "demod_reference_source_combobox_%1", number, QRect(165, 0, 100, row_height))
        ->setEnabled(false);
    // The edit texts are placeholders; in a present row init_rows of the engine overwrites them
    // with the display of 0.
    row_edit(row, "demod_harmonic_edit_%1", number, "1", 270, 65);
    row_edit(row, "demod_frequency_edit_%1", number, "999.999 khz", 340, 95)->setEnabled(false);
    row_edit(row, "demod_phase_edit_%1", number, "+0.00", 440, 55);
    tools::make_auto_button(row_widget<QPushButton>(row, "demod_phase_button_%1", number, QRect(500, 0, 25, 25)));
    row_widget<QComboBox>(row, "demod_filter_combobox_%1", number, QRect(535, 0, 85, row_height))
        ->setCursor(Qt::PointingHandCursor);
    tools::make_auto_button(row_widget<QPushButton>(row, "demod_filter_button_%1", number, QRect(625, 0, 25, 25)));
    row_edit(row, "demod_time_const_value_edit_%1", number, "1.000s", 660, 85);
    tools::make_switch(row_widget<QPushButton>(row, "demod_sync_button_%1", number, QRect(750, 0, 25, 25)),
                       QSize(25, 21));
    return row;
}

} // namespace

void demod_list_form::setup_ui(QWidget *panel)
{
    panel->setObjectName(QStringLiteral("demod_list"));
    panel->setWindowTitle(QStringLiteral("Form"));
    panel->resize(panel_width, 200);
    // The #name selectors match object names, so renaming the frame or the type box also loses its
    // style.
    panel->setStyleSheet(tools::control_style() + tools::frame_style("demodulator_widget", "rgb(245, 245, 245)") +
                         QStringLiteral("#time_constant_type_combobox{background: transparent; border: none;}"));
    demodulator_widget = tools::make<QFrame>(panel, "demodulator_widget");
    QVBoxLayout *rows = tools::framed_column(panel, demodulator_widget);

    title_widget = tools::make<QWidget>(demodulator_widget, "title_widget");
    // The two caption lines are 22 high and start at 30 and 52, so the lower one ends at 74,
    // inside the 80.
    title_widget->setFixedHeight(80);
    title_widget->setMaximumWidth(panel_width);
    demodulators_title_label =
        tools::label(title_widget, "demodulators_title_label", QStringLiteral("Demodulators"), QRect(10, 5, 200, 25));
    tools::make_title(demodulators_title_label);
    header(title_widget, "demodulators_singal_sig_label", "Singal", QRect(30, 30, 130, 22), true);
    header(title_widget, "demodulators_input_source_label", "Source", QRect(30, 52, 130, 22));
    header(title_widget, "demodulators_reference_sign_label", "Reference", QRect(165, 30, 100, 22), true);
    header(title_widget, "demodulators_reference_source_label", "Source", QRect(165, 52, 100, 22));
    header(title_widget, "demodulators_harmonic_label", "Harmonic", QRect(270, 52, 65, 22));
    header(title_widget, "demodulators_frequency_label", "Demod Freq", QRect(340, 52, 95, 22));
    header(title_widget, "demodulators_phase_label", "Phase", QRect(440, 52, 55, 22));
    demod_phase_button_all = tools::make<QPushButton>(title_widget, "demod_phase_button_all", QRect(500, 50, 25, 25));
    tools::make_auto_button(demod_phase_button_all);
    header(title_widget, "demodulators_filter_label", "Filter", QRect(535, 30, 85, 22), true);
    header(title_widget, "demodulators_fileter_label", "Slope", QRect(535, 52, 85, 22));
    demod_filter_button_all = tools::make<QPushButton>(title_widget, "demod_filter_button_all", QRect(625, 50, 25, 25));
    tools::make_auto_button(demod_filter_button_all);
    time_constant_type_combobox =
        tools::make<QComboBox>(title_widget, "time_constant_type_combobox", QRect(660, 50, 85, 25));
    // The item order follows demod_row_engine's display values 0, 1 and 2, so an index can serve
    // as the display type; keep both in step.
    time_constant_type_combobox->addItems({QStringLiteral("TC"), QStringLiteral("BW NEP"), QStringLiteral("BW 3dB")});
    time_constant_type_combobox->setCursor(Qt::PointingHandCursor);
    header(title_widget, "demodulators_sync_label", "Sync", QRect(750, 52, 35, 22));
    rows->addWidget(title_widget);

    // Names and captions count from 1, the arrays from 0: demod_widgets[0] is "demod_widget_1".
    for (int k = 0; k < 3; ++k) {
        demod_widgets[std::size_t(k)] =
            demodulator_row(demodulator_widget, k + 1, &demod_channe_labels[std::size_t(k)]);
        rows->addWidget(demod_widgets[std::size_t(k)]);
    }
    // The stretch takes the spare height, which keeps the rows directly under the header.
    rows->addStretch(1);
}
