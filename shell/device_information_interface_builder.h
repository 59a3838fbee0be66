#pragma once

#include <QMap>
#include <QPointer>
#include <QString>

class QGridLayout;
class QQuickWidget;
class QSpacerItem;
class QWidget;
class config_save_load;
struct widget_group;

// The widget operations of the device window. Each setter takes the group of
// the field it fills and uses the group's first widget (the interface group
// also its second). Holds the current preset panel.
class device_information_interface_builder
{
public:
    device_information_interface_builder() = default;
    device_information_interface_builder(const device_information_interface_builder &) = delete;
    device_information_interface_builder &operator=(const device_information_interface_builder &) = delete;

    // Plain text: identity strings come from the instrument.
    void set_line_edit_text(const QString &text, const widget_group &group);
    void set_text_edit_text(const QString &text, const widget_group &group);
    // The maker's logo as a link to the maker's web site.
    void set_website_link(const widget_group &group);
    // Selects the interface; the network fields show for "ETHERNET" (1) only.
    void set_interface_index(int index, const widget_group &group);
    // Each caption shows its section name on the sections' ground colour.
    void apply_section_style(const QMap<QString, QQuickWidget *> &captions, QWidget *window);

    // A new panel listing the users of the model's family, at the top of the
    // layout with a spacer below it.
    config_save_load *build_save_load_panel(QGridLayout *layout, QWidget *parent, const QString &model);
    // Takes the current panel and its spacer out of the layout; the panel is
    // deleted once control returns to the event loop.
    void release_save_load_panel(QGridLayout *layout);
    config_save_load *save_load_panel() const;

private:
    QPointer<config_save_load> panel;
    QSpacerItem *spacer = nullptr;
};
