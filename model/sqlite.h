#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Maps an instrument model to its settings family: "DA2011" for DA2011, ZI2012,
// QZ2021 and QZ2022, "VA2041" for QZ2031, QZ2032, VA2041 and ZA2042 (blanks
// trimmed, any letter case); an empty text for a model without settings pages.
QString normalize_model(const QString &model);

// Store of settings pages: key/value texts per model family, channel, window
// ("app"), section ("function") and user, in one SQLite file per family in the
// working directory ("DA2011_configs.db", "VA2041_configs.db"). A family without
// rows gets the factory pages of the users "defalut" and "last". A damaged file
// is moved aside and replaced by a fresh one; a file that cannot be opened is
// left in place and its family runs without saving. GUI thread only; every
// public operation runs under one lock. Failures are results (false, empty),
// never exceptions; they go to the Qt debug log and the application log.
class sqlite : public QObject {
    Q_OBJECT
public:
    // Opens (and if needed creates and seeds) both family databases.
    sqlite();
    ~sqlite() override;

    // Writes every key of the page in one transaction: an existing row of the key
    // is updated, else one is inserted. False, with the page unchanged, when the
    // model has no family or a write fails. Keys absent from values keep their rows.
    bool config_page_save(const QString &model, const QString &channel, const QString &app,
                          const QString &function, const QString &user,
                          const QMap<QString, QVariant> &values);
    // Every key of the page with its value text; empty on any failure.
    QMap<QString, QString> page_load(const QString &model, const QString &channel,
                                     const QString &app, const QString &function,
                                     const QString &user);
    // Deletes every page of the user, then compacts the file.
    bool user_delete(const QString &model, const QString &user);
    // The family's user names, without "last".
    QStringList user_list(const QString &model);
    // Whether the family's last open succeeded.
    bool is_model_opened(const QString &model);

private:
    enum class check_result { intact, damaged, unknown };

    bool select_database(const QString &family);
    bool open_database(const QString &family);
    bool open_checked_database();
    // Reports, once until the family opens again, a file that cannot be opened.
    void report_unopenable_file();
    check_result quick_check();
    bool replace_damaged_file();
    bool create_table();
    void migrate_legacy_rows(const QString &family);
    bool family_has_rows(const QString &family);
    bool save_page(const QString &family, const QString &channel, const QString &app,
                   const QString &function, const QString &user,
                   const QMap<QString, QVariant> &values);
    bool write_page(const QString &family, const QString &channel, const QString &app,
                    const QString &function, const QString &user, const QMap<QString, QVariant> &values);
    bool config_save(const QString &family, const QString &channel, const QString &app,
                     const QString &function, const QString &user, const QString &key,
                     const QString &value);
    void init_default_pages(const QString &family);

    QMutex store_mutex;
    QSqlDatabase current_database;
    QMap<QString, QSqlDatabase> model_databases;
    // Where each family's file was opened: a family is opened again once the
    // working directory is another.
    QMap<QString, QString> opened_paths;
    QMap<QString, bool> model_opened;
    QString current_model;
    QSet<QString> unopenable_reported;
};

// The process-wide store, created (and its databases opened) on the first call.
sqlite *sqlite_instance();
