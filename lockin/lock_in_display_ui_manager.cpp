#include "lockin/lock_in_display_ui_manager.h"

#include "lockin/lock_in_resources.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/quick_widget_tools.h"

#include <QRegularExpression>
#include <QWidget>

namespace {

const QString caption_ground = QStringLiteral("#F5F5F5");

QString theme_style_sheet(int theme)
{
    switch (theme) {
    case lock_in_display_ui_manager::light_theme:
        return lock_in_component_tools::read_text_file(QStringLiteral(":/qss/qss/lock_in_interface_light_style.qss"));
    case lock_in_display_ui_manager::dark_theme:
        return lock_in_component_tools::read_text_file(QStringLiteral(":/qss/qss/lock_in_interface_dark_style.qss"));
    default:
        return QString();
    }
}

} // namespace

lock_in_display_ui_manager::lock_in_display_ui_manager(QObject *parent)
    : QObject(parent)
{
    init_lock_in_resources();
}

bool lock_in_display_ui_manager::load_instrument_description()
{
    description = instrument_description_copy(instrument_description_instance());
    if (description.model.isEmpty())
        return false;
    instrument_channel = qint16(description.instrument_channels);
    return true;
}

void lock_in_display_ui_manager::show_channel_buttons(const QList<QWidget *> &buttons) const
{
    static const QRegularExpression numbered(QStringLiteral(".*(\\d+).*"));
    const int demodulators = description.lock_in.demodulators.size();
    for (QWidget *button : buttons) {
        const QRegularExpressionMatch match = numbered.match(button->objectName());
        if (match.hasMatch())
            button->setVisible(match.captured(1).toInt() <= demodulators);
    }
}

void lock_in_display_ui_manager::apply_style(const QMap<QString, QQuickWidget *> &labels,
                                             const QMap<QString, QQuickWidget *> &lines, int theme,
                                             QWidget *window) const
{
    if (!window)
        return;
    window->setStyleSheet(theme_style_sheet(theme));
    quick_widget_tools::set_captions(labels, caption_ground);
    quick_widget_tools::set_line_widths(lines);
}
