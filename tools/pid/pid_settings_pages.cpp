/*
 * Turns the stored parameters of the PID channels into maps of page key to value, and loaded maps
 * back into command text. Saving reads the store through the model and hands the settings database
 * one page per channel. Loading fetches pages under the same names, checks their entries against
 * rules built from the description and joins the accepted ones into commands. Nothing is kept
 * between calls, so lists, ranges, channel count and family come from the description the model
 * holds at that moment.
 */
#include "tools/pid/pid_settings_pages.h"

#include "tools/pid/pid_ui_manager.h"

#include "model/app_log.h"
#include "model/command_builders.h"
#include "model/page_value_rule.h"
#include "model/sqlite.h"

#include <cmath>

namespace {

const QString page_app = QStringLiteral("pid");
const QString page_function = QStringLiteral("pid");
const char *const enable_key = "enable";

bool is_source(pid_control control)
{
    return control == pid_control::input_source || control == pid_control::output_source;
}

page_value_rule rule_of(const pid_ui_manager &model, pid_control control)
{
    switch (control) {
    case pid_control::input_source:
    case pid_control::output_source:
        return page_value_rule::listed_name(model.option_names(control));
    case pid_control::sample_interval:
        return page_value_rule::option_index(model.option_names(control));
    case pid_control::enable:
        return page_value_rule::integer(0, 1);
    default: {
        // Where the description gives no usable bounds, range() returns infinities, so the rule
        // then holds back no finite value.
        const component_description range = model.range(control);
        return page_value_rule::real(range.min, range.max);
    }
    }
}

// The value of a checked page entry as the command carries it: a source by
// its position in the description's list, anything else as checked.
QString command_value(const pid_ui_manager &model, pid_control control, const QString &checked)
{
    // The position counts from 0 in the full description list: the second name is sent as 1.
    if (is_source(control))
        return QString::number(model.option_names(control).indexOf(checked));
    return checked;
}

} // namespace

QMap<QString, QVariant> pid_settings_pages::page_of(int channel) const
{
    QMap<QString, QVariant> page;
    for (int i = 0; i < pid_control_count; ++i) {
        const pid_control control = pid_control(i);
        const pid_control_figures &figures = pid_control_figures_of(control);
        const QString key = QString::fromLatin1(figures.page_key);
        const double value = model.stored(control, channel);
        // QStringList::value() returns an empty string for an index outside the list, where
        // operator[] would require a valid one.
        if (is_source(control))
            page.insert(key, model.option_names(control).value(int(value)));
        else if (figures.integer)
            page.insert(key, QString::number(qint64(value)));
        else if (std::isfinite(value))
            page.insert(key, command_real_text(value));
    }
    return page;
}

QString pid_settings_pages::commands_of(const QMap<QString, QString> &page, int channel) const
{
    // Both maps are filled under the same keys, so a key that comes back from the check can be
    // turned into its control again.
    QMap<QString, page_value_rule> rules;
    QMap<QString, pid_control> controls;
    for (int i = 0; i < pid_control_count; ++i) {
        const pid_control control = pid_control(i);
        const QString key = QString::fromLatin1(pid_control_figures_of(control).page_key);
        rules.insert(key, rule_of(model, control));
        controls.insert(key, control);
    }
    const QString page_name = QStringLiteral("%1/%2 channel %3").arg(page_app, page_function).arg(channel);
    const QMap<QString, QString> checked = page_value_rule::checked_page(page, rules, page_name);

    QString text;
    QString enable_text;
    for (auto it = checked.cbegin(); it != checked.cend(); ++it) {
        const pid_control control = controls.value(it.key());
        // The table's parameter number is one higher than the index make_pid_command takes.
        const QString one = make_pid_command(pid_control_figures_of(control).parameter - 1,
                                             command_value(model, control, it.value()), quint16(channel));
        // QMap iterates in key order, which says nothing about switching order, so the enable
        // command is held apart and appended after the loop.
        if (it.key() == QLatin1String(enable_key))
            enable_text = one + QLatin1Char(';');
        else
            text += one + QLatin1Char(';');
    }
    return text + enable_text;
}

bool pid_settings_pages::save(const QString &user) const
{
    const QString settings_family = family();
    bool saved = !settings_family.isEmpty();
    // The save call stands before "&& saved" so that a failed channel does not short-circuit the
    // later ones: their pages are still written, and the result stays false. Without a family the
    // loop does not run at all.
    for (int channel = 0; !settings_family.isEmpty() && channel < model.channel_count(); ++channel)
        saved = sqlite_instance()->config_page_save(settings_family, QString::number(channel), page_app,
                                                    page_function, user, page_of(channel))
                && saved;
    if (!saved)
        log_warn(QStringLiteral("PID settings pages of user \"%1\" not saved").arg(user));
    return saved;
}

QString pid_settings_pages::load(const QString &user) const
{
    const QString settings_family = family();
    // An empty family is taken as no settings to look for, and the database is not asked.
    if (settings_family.isEmpty())
        return QString();
    QString text;
    for (int channel = 0; channel < model.channel_count(); ++channel)
        text += commands_of(sqlite_instance()->page_load(settings_family, QString::number(channel), page_app,
                                                         page_function, user),
                            channel);
    return text;
}

QString pid_settings_pages::family() const
{
    // Worked out on each call, so save and load follow a newly taken description at once. Both
    // must use this same text, or a load would look for pages under another name than the save
    // gave them.
    return normalize_model(model.description().model);
}
