/*
 * Builds the generation page as two widgets of equal size on top of each other: one paints the
 * block picture, the other is a frame that carries the controls. The controls have fixed pixel
 * positions that match the blocks of the picture, so the picture, the page size and the
 * coordinates have to change together. The page class fills the boxes and replaces the starting
 * texts later.
 */
#include "tools/modulation/mod_generation_process_form.h"

#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_resources.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

using tools = modulation_form_tools;

// Shared by the page, the picture and the frame, which keeps the coordinates of the controls valid
// on the picture.
constexpr QSize page_size(540, 370);

QComboBox *source_box(QWidget *frame, const char *name, const QRect &geometry)
{
    auto *box = tools::make<QComboBox>(frame, name, geometry);
    box->setCursor(Qt::PointingHandCursor);
    box->setToolTip(tools::form_tooltip(QStringLiteral("信号输入端口选择。")));
    return box;
}

} // namespace

void mod_generation_process_form::setup_ui(QWidget *page)
{
    // Called before the style sheets name a ":/modem/" picture, as such paths resolve only against
    // registered Qt resources.
    init_modulation_resources();
    page->setObjectName(QStringLiteral("mod_generation_process"));
    page->setWindowTitle(QStringLiteral("Form"));
    page->resize(page_size);
    page->setStyleSheet(tools::control_style() + tools::frame_style("mod_generation_page_frame", ""));
    QGridLayout *grid = tools::bare_grid(page, QStringLiteral("gridLayout"));
    mod_generation_page_widget = tools::make<QWidget>(page, "mod_generation_page_widget");
    mod_generation_page_widget->setMinimumSize(page_size);
    grid->addWidget(mod_generation_page_widget, 0, 0);

    mod_generation_layout_widget = tools::make<QWidget>(mod_generation_page_widget, "mod_generation_layout_widget",
                                                        QRect(QPoint(0, 0), page_size));
    // Keeps the picture from being scaled when the grid gives the page more room; the controls
    // would no longer lie on their blocks.
    mod_generation_layout_widget->setFixedSize(page_size);
    // The starting picture; show_mode of the page replaces this whole style sheet.
    mod_generation_layout_widget->setStyleSheet(
        QStringLiteral("border-image: url(:/modem/icon/modem/am_generation.png);"));
    // A sibling of the picture widget and not its child: a style sheet without a selector also
    // reaches descendants, so the controls would otherwise each get the border image.
    mod_generation_page_frame =
        tools::make<QFrame>(mod_generation_page_widget, "mod_generation_page_frame", QRect(QPoint(0, 0), page_size));
    mod_generation_page_frame->setFrameShape(QFrame::StyledPanel);
    mod_generation_page_frame->setFrameShadow(QFrame::Raised);
    // Keeps the controls above the picture, which covers the same rectangle.
    mod_generation_page_frame->raise();
    QWidget *f = mod_generation_page_frame;

    generation_title_label =
        tools::label(f, "generation_title_label", QStringLiteral("Mod Signal Generation"), QRect(10, 10, 190, 25));
    tools::make_title(generation_title_label);
    tools::label(f, "carrier_freq_source_label", QStringLiteral("Modulate Wave"), QRect(20, 65, 120, 25));
    // The box spans 130 to 155 in height and the frequency edit starts at 155, so the two touch
    // without overlapping.
    modulator_freq_source_combobox = source_box(f, "modulator_freq_source_combobox", QRect(25, 130, 80, 25));
    modulator_depth_label =
        tools::label(f, "modulator_depth_label", QStringLiteral("PM Phase Dev"), QRect(120, 130, 85, 25));
    modulator_frequency_edit =
        tools::edit(f, "modulator_frequency_edit", QStringLiteral("999.999kHz"), QRect(25, 155, 81, 25));
    modulator_depth_edit = tools::edit(f, "modulator_depth_edit", QStringLiteral("100.00%"), QRect(120, 155, 80, 25));
    tools::label(f, "carrier_wave_source_label", QStringLiteral("Carrier Wave"), QRect(20, 208, 80, 25));
    sine_out_channel_edit = tools::make<QLineEdit>(f, "sine_out_channel_edit", QRect(455, 235, 70, 25));
    sine_out_channel_edit->setText(QStringLiteral("sineout 1"));
    // Display only: the page writes the channel's name here in set_channel.
    sine_out_channel_edit->setEnabled(false);
    carrier_freq_source_combobox = source_box(f, "carrier_freq_source_combobox", QRect(25, 273, 71, 25));
    // The carrier row shares the height 273. The amplitude spans 120 to 200 across, the phase 210
    // to 290, and the offset starts at 355, so a wider edit has to respect these gaps.
    sine_out_voltage_value_edit =
        tools::edit(f, "sine_out_voltage_value_edit", QStringLiteral("999.999mV"), QRect(120, 273, 80, 25));
    sine_out_voltage_value_edit->setToolTip(tools::form_tooltip(QStringLiteral("振幅设置。")));
    sine_out_phase_value_edit =
        tools::edit(f, "sine_out_phase_value_edit", QStringLiteral("0.000°"), QRect(210, 273, 80, 25));
    sine_out_offset_value_edit =
        tools::edit(f, "sine_out_offset_value_edit", QStringLiteral("999.999mV"), QRect(355, 273, 80, 25));
    sine_out_offset_value_edit->setToolTip(tools::form_tooltip(QStringLiteral("偏置设置。")));
}
