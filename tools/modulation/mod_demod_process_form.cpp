/*
 * Lays out the side-band page at fixed pixel positions over a background picture. Two widgets of
 * equal size lie on each other, one drawing the picture and the other holding the controls. Three
 * blocks on the left take source, frequency and order, and three rows on the right display the
 * demodulators. The texts set here are placeholders until the page's owner writes real values, and
 * the owner also fills the boxes and connects the signals.
 */
#include "tools/modulation/mod_demod_process_form.h"

#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_resources.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

using tools = modulation_form_tools;

// The control positions below are fitted to the picture at this size. The picture is stretched to
// the widget, so another size would shift it under the controls.
constexpr QSize page_size(520, 370);
const char unset_frequency[] = "999.999kHz";

// Disabling stops the user from typing, while code can still set the text. The edit is returned so
// that the call can wrap its creation.
QLineEdit *shown_only(QLineEdit *edit)
{
    edit->setEnabled(false);
    edit->setCursor(Qt::ArrowCursor);
    return edit;
}

} // namespace

void mod_demod_process_form::setup_ui(QWidget *page)
{
    // Comes before the style sheet that names a picture under ":/", as such a path is found only
    // among registered resources.
    init_modulation_resources();
    page->setObjectName(QStringLiteral("mod_demod_process"));
    page->setWindowTitle(QStringLiteral("Form"));
    page->resize(page_size);
    page->setStyleSheet(tools::control_style() + tools::frame_style("mod_demod_page_frame", ""));
    QGridLayout *grid = tools::bare_grid(page);
    mod_demod_page_widget = tools::make<QWidget>(page, "mod_demod_page_widget");
    mod_demod_page_widget->setMinimumSize(page_size);
    grid->addWidget(mod_demod_page_widget, 0, 0);

    mod_demod_layout_widget =
        tools::make<QWidget>(mod_demod_page_widget, "mod_demod_layout_widget", QRect(QPoint(0, 0), page_size));
    mod_demod_layout_widget->setFixedSize(page_size);
    // A style sheet without a selector also applies to child widgets. The frame with the controls
    // is therefore a sibling of this widget and not its child; otherwise the controls would draw
    // the picture too.
    mod_demod_layout_widget->setStyleSheet(QStringLiteral("border-image: url(:/modem/icon/modem/am_fm.png);"));
    mod_demod_page_frame =
        tools::make<QFrame>(mod_demod_page_widget, "mod_demod_page_frame", QRect(QPoint(0, 0), page_size));
    mod_demod_page_frame->setFrameShape(QFrame::StyledPanel);
    mod_demod_page_frame->setFrameShadow(QFrame::Raised);
    // Keeps the controls above the picture, where they can be seen and clicked.
    mod_demod_page_frame->raise();
    QWidget *f = mod_demod_page_frame;

    mod_demod_title_label =
        tools::label(f, "mod_demod_title_label", QStringLiteral("Mod Signal Demodulator"), QRect(10, 10, 190, 25));
    tools::make_title(mod_demod_title_label);

    // The source boxes of the three blocks stand 85 pixels apart (93, 178, 263), each with its
    // frequency edit 30 below.
    tools::label(f, "source_page_label", QStringLiteral("Upper"), QRect(132, 94, 41, 25));
    mod_upper_source_combobox = tools::make<QComboBox>(f, "mod_upper_source_combobox", QRect(5, 93, 120, 25));
    mod_upper_frequency_edit =
        tools::edit(f, "mod_upper_frequency_edit", QString::fromLatin1(unset_frequency), QRect(5, 123, 90, 25));
    mod_upper_order_edit = tools::edit(f, "mod_upper_order_edit", QStringLiteral("1"), QRect(170, 141, 60, 25));

    tools::label(f, "source_page_label_2", QStringLiteral("Carrier"), QRect(132, 179, 41, 25));
    carrier_source_combobox = tools::make<QComboBox>(f, "carrier_source_combobox", QRect(5, 178, 120, 25));
    carrier_frequency_edit =
        tools::edit(f, "carrier_frequency_edit", QString::fromLatin1(unset_frequency), QRect(5, 208, 90, 25));
    carrier_order_edit = tools::edit(f, "carrier_order_edit", QStringLiteral("1"), QRect(170, 228, 60, 25));

    tools::label(f, "source_page_label_5", QStringLiteral("Lower"), QRect(132, 264, 41, 25));
    mod_lower_source_combobox = tools::make<QComboBox>(f, "mod_lower_source_combobox", QRect(5, 263, 120, 25));
    // The lower side band has no source or frequency of its own to choose, so both fields are
    // disabled; its order stays editable.
    mod_lower_source_combobox->setEnabled(false);
    mod_lower_frequency_edit =
        tools::edit(f, "mod_lower_frequency_edit", QString::fromLatin1(unset_frequency), QRect(5, 293, 90, 25));
    mod_lower_frequency_edit->setEnabled(false);
    mod_lower_order_edit = tools::edit(f, "mod_lower_order_edit", QStringLiteral("-1"), QRect(170, 313, 60, 25));

    // The rows are not evenly spaced (118, 175, 233), so each position is listed and not computed.
    // The index in this table is also the index in the two edit arrays.
    const struct {
        const char *band_label;
        const char *frequency_edit;
        const char *channel_edit;
        int band_y;
        int frequency_y;
        int channel_y;
    } demodulators[] = {
        {"mod_f2_label", "demod_frequency_edit_1", "demod_channel_1_edit", 118, 116, 138},
        {"source_page_label_3", "demod_frequency_edit_2", "demod_channel_2_edit", 175, 173, 195},
        {"source_page_label_4", "demod_frequency_edit_3", "demod_channel_3_edit", 233, 231, 252},
    };
    for (std::size_t k = 0; k < 3; ++k) {
        const auto &d = demodulators[k];
        tools::label(f, d.band_label, QStringLiteral("USB"), QRect(280, d.band_y, 41, 25));
        demod_frequency_edits[k] = shown_only(
            tools::edit(f, d.frequency_edit, QString::fromLatin1(unset_frequency), QRect(310, d.frequency_y, 81, 25)));
        demod_channel_edits[k] = shown_only(
            tools::edit(f, d.channel_edit, QStringLiteral("DEMOD %1").arg(k + 1), QRect(420, d.channel_y, 80, 25)));
    }
    // The lower source box is left out, as it is disabled and should not look clickable.
    for (QComboBox *box : {mod_upper_source_combobox, carrier_source_combobox})
        box->setCursor(Qt::PointingHandCursor);
}
