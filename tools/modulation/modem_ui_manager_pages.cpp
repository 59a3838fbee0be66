// The settings pages of the modulation window: app and function "modulate",
// one page per modulation channel ("0", "1").

#include "tools/modulation/modem_ui_manager.h"

#include "tools/modulation/generation_list.h"
#include "tools/modulation/mod_demod_process.h"
#include "tools/modulation/mod_list.h"

#include "model/app_log.h"
#include "model/command_builders.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"

#include <QVariant>

namespace {

const QString page_app = QStringLiteral("modulate");

struct store_key {
    const char *key;
    int code;
    bool real;
};

const store_key store_keys[] = {
    {"mod_enable", cfg_modem_mod_enable, false},   {"gen_enable", cfg_modem_gen_enable, false},   {"mod_frequency", cfg_modem_mod_frequency, true},
    {"mod_am_source", cfg_modem_am_source, false}, {"mod_am_dev", cfg_modem_am_depth, true},
    {"mod_fm_source", cfg_modem_fm_source, false}, {"mod_fm_dev", cfg_modem_fm_dev, true},
    {"mod_pm_source", cfg_modem_pm_source, false}, {"mod_pm_dev", cfg_modem_pm_dev, true},
};

// A real at full precision; a NaN or an infinity is never saved.
void insert_real(QMap<QString, QString> &page, const char *key, double value)
{
    const QString text = command_real_text(value);
    if (!text.isEmpty())
        page.insert(QLatin1String(key), text);
}

} // namespace

// Every value comes from the parameter store, which holds what the
// instrument reported, so a page never records values no one has seen. The
// mode is kept only when this connection set it or the instrument generates
// in it; otherwise the page keeps the mode it had.
QMap<QString, QString> modem_ui_manager::page_of(quint16 c) const
{
    QMap<QString, QString> page;
    const int generation = modem_int(cfg_modem_gen_enable, c);
    if (c < mode_set.size() && mode_set[c])
        page.insert(QStringLiteral("mod_mode"), QString::number(modem_int(cfg_modem_mode, c)));
    else if (generation >= 1 && generation <= 3)
        page.insert(QStringLiteral("mod_mode"), QString::number(generation - 1));
    for (const store_key &k : store_keys) {
        if (k.real)
            insert_real(page, k.key, modem_real(k.code, c));
        else
            page.insert(QLatin1String(k.key), QString::number(modem_int(k.code, c)));
    }
    const side_band_values v = list_values_of(c);
    page.insert(QStringLiteral("mod_carrier_source"), QString::number(v.carrier_source));
    insert_real(page, "mod_carrier_order", v.carrier_order);
    insert_real(page, "mod_carrier_frequency", v.carrier_frequency);
    page.insert(QStringLiteral("mod_upper_source"), QString::number(v.upper_source));
    insert_real(page, "mod_upper_order", v.upper_order);
    insert_real(page, "mod_upper_frequency", v.upper_frequency);
    insert_real(page, "mod_lower_order", v.lower_order);
    return page;
}

// The mode a former connection left in the store is not this instrument's:
// the factory mode (AM) stands until this connection sets one.
void modem_ui_manager::note_rebuild()
{
    mark.note_rebuild(store);
    const int32_t factory_mode = 0;
    for (quint16 c = 0; c < mode_set.size(); ++c) {
        mode_set[c] = false;
        store.set_modem_parameter(&factory_mode, cfg_modem_mode, c);
    }
}

bool modem_ui_manager::save_page(const QString &user)
{
    const QString family = normalize_model(description.model);
    if (family.isEmpty() || modulation_channel_count() == 0)
        return false;
    if (!mark.reported_since(store)) {
        log_info(QStringLiteral("Modulation settings pages of user \"%1\" not saved: the instrument has not "
                                "reported its settings yet")
                     .arg(user));
        return false;
    }
    bool saved = true;
    for (quint16 c = 0; c < modulation_channel_count(); ++c) {
        QMap<QString, QVariant> values;
        const QMap<QString, QString> page = page_of(c);
        for (auto it = page.cbegin(); it != page.cend(); ++it)
            values.insert(it.key(), it.value());
        saved = sqlite_instance()->config_page_save(family, QString::number(c), page_app, page_app, user, values) &&
                saved;
    }
    return saved;
}

// The side-band page takes the carrier and side-band keys, the generation
// rows send the generation keys, and the channel list takes the side-band
// keys and leaves the channel's analysis switched off.
void modem_ui_manager::load_page(const QString &user)
{
    const QString family = normalize_model(description.model);
    if (family.isEmpty())
        return;
    note_reported_modes();
    for (quint16 c = 0; c < modulation_channel_count() && generation_list_pointer; ++c) {
        const QMap<QString, QString> page =
            sqlite_instance()->page_load(family, QString::number(c), page_app, page_app, user);
        if (mod_demod_process_pointer)
            mod_demod_process_pointer->apply_page_settings(page, c);
        if (generation_list_pointer)
            generation_list_pointer->apply_page_settings(page, c);
        if (mod_list_pointer)
            mod_list_pointer->apply_page_settings(page, c);
    }
}
