/*
 * Fills the device window's widgets through widget groups and swaps its preset panel. The setters
 * look their widget up by position and type, and do nothing when it is not there. The panel and
 * the spacer below it are made and released as a pair, so a release has to come before each
 * further build.
 */
#include "shell/device_information_interface_builder.h"

#include "model/sqlite.h"
#include "shell/config_save_load.h"
#include "shell/maker_website.h"
#include "toolkit/quick_widget_tools.h"
#include "toolkit/widget_group.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTextEdit>

namespace {

// Gives null both for a group that is too short and for a widget of another type, so callers need
// just one check.
template <typename widget_type>
widget_type *group_widget(const widget_group &group, int position)
{
    return group.widgets.size() > position ? qobject_cast<widget_type *>(group.widgets.at(position)) : nullptr;
}

} // namespace

void device_information_interface_builder::set_line_edit_text(const QString &text, const widget_group &group)
{
    if (auto *edit = group_widget<QLineEdit>(group, 0)) {
        edit->setText(text);
        // Text longer than the field then shows its beginning rather than its end.
        edit->setCursorPosition(0);
    }
}

void device_information_interface_builder::set_text_edit_text(const QString &text, const widget_group &group)
{
    if (auto *edit = group_widget<QTextEdit>(group, 0))
        edit->setPlainText(text);
}

void device_information_interface_builder::set_website_link(const widget_group &group)
{
    auto *label = group_widget<QLabel>(group, 0);
    if (!label)
        return;
    label->setOpenExternalLinks(true);
    label->setTextFormat(Qt::RichText);
    // Setting the text also drops the pixmap the form put on this label.
    label->setText(QStringLiteral("<a href=\"%1\"><img src=\":/logo/icon/logo/KTX_LOGO_About.png\" width=\"50\" "
                                  "height=\"25\"></a>")
                       .arg(QString::fromLatin1(maker_website_url)));
}

void device_information_interface_builder::set_interface_index(int index, const widget_group &group)
{
    // A changed index makes the combo box signal, which can lead back here with the same index;
    // that second call changes nothing, so it ends there.
    if (auto *combo_box = group_widget<QComboBox>(group, 0))
        combo_box->setCurrentIndex(index);
    if (auto *network = group_widget<QWidget>(group, 1))
        network->setVisible(index == 1);
}

void device_information_interface_builder::apply_section_style(const QMap<QString, QQuickWidget *> &captions,
                                                               QWidget *window)
{
    if (window)
        quick_widget_tools::set_captions(captions, QStringLiteral("#F5F5F5"));
}

config_save_load *device_information_interface_builder::build_save_load_panel(QGridLayout *layout, QWidget *parent,
                                                                               const QString &model)
{
    // Overwrites the pointer to the previous panel; without a release first, that panel would stay
    // in the layout.
    panel = new config_save_load(parent, sqlite_instance()->user_list(model));
    layout->addWidget(panel, 0, 0);
    panel->show();
    spacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout->addItem(spacer, 1, 0);
    return panel;
}

config_save_load *device_information_interface_builder::save_load_panel() const
{
    return panel;
}

void device_information_interface_builder::release_save_load_panel(QGridLayout *layout)
{
    if (panel) {
        layout->removeWidget(panel);
        panel->hide();
        // The pointer clears itself when the panel is really deleted; until then a repeated
        // release is harmless.
        panel->deleteLater();
    }
    if (spacer) {
        // Removing the item passes its ownership back to the caller, hence the delete; the null
        // keeps a second release from deleting it again.
        layout->removeItem(spacer);
        delete spacer;
        spacer = nullptr;
    }
}
