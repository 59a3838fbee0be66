/*
 * Keeps settings pages as key/value rows, in one SQLite file per model family. A public page or
 * user operation takes store_mutex, maps the model to its family and calls select_database, which
 * points current_database at that family's connection; the private helpers then work on whatever
 * current_database holds. Opening a family runs in a fixed order: open and check the file, create
 * the table, rename legacy rows, then write the factory pages if the family has no rows. Saving
 * updates or inserts key by key inside one transaction, so a page is stored whole or not at all.
 */
#include "model/sqlite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QtMath>

#include "model/app_log.h"
#include "model/default_config_pages.h"
#include "model/instrument_model_table.h"

namespace {

// SQLite primary result codes that mean the file itself is unusable, as
// opposed to busy, locked or out of memory, which pass.
bool is_damaged_file_error(const QSqlError &error)
{
    bool ok = false;
    // Extended result codes carry the primary code in their low byte: 267 & 0xff is 11, a special
    // case of a corrupt file. An error without a numeric code leaves ok false and does not count
    // as damage.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    constexpr int sqlite_corrupt = 11;
    constexpr int sqlite_cantopen = 14;
    constexpr int sqlite_notadb = 26;
    return ok && (code == sqlite_corrupt || code == sqlite_cantopen || code == sqlite_notadb);
}

// Windows format numbers as text before saving, so "nan" and "inf" arrive as text too.
bool is_non_finite_number(const QString &text)
{
    // Ordinary text such as "abc" fails the conversion, so it counts as storable; "nan" and "inf"
    // convert and are caught by the finiteness test.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && !qIsFinite(value);
}

QString unused_aside_name(const QString &file)
{
    // The time stamp resolves to one second, so a second damaged copy within the same second gets
    // "-2" appended, the next "-3".
    const QString base =
        file + ".damaged-" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
    QString name = base;
    for (int n = 2; QFile::exists(name); ++n)
        name = base + "-" + QString::number(n);
    return name;
}

// Failures keep their debug trace and reach the application log: a lost
// setting (ERROR) or a store that works on with less (WARN).
void store_error(const QString &text)
{
    qDebug().noquote() << text;
    log_error(text);
}

void store_warning(const QString &text)
{
    qDebug().noquote() << text;
    log_warn(text);
}

// Null until the first sqlite_instance() call, and again once delete_store_instance() has run.
sqlite *store_instance = nullptr;

QString database_path(const QString &family)
{
    // Resolved against the working directory at the moment of the call. select_database compares a
    // fresh result with the stored one to notice that the directory has changed.
    return QDir::current().absoluteFilePath(family + "_configs.db");
}

// Closes the databases while the SQL driver plugin is still loaded.
void delete_store_instance()
{
    delete store_instance;
    store_instance = nullptr;
}

} // namespace

QString normalize_model(const QString &model)
{
    // The lookup gets trimmed capitals, so " zi2012 " and "ZI2012" reach the same family. Callers
    // must test for an empty result before using it as a family.
    return QString::fromLatin1(instrument_model_of(model.trimmed().toUpper()).settings_family);
}

sqlite *sqlite_instance()
{
    if (!store_instance) {
        store_instance = new sqlite();
        // The post routine runs when the application object is destroyed. Without an application
        // object nothing is registered, and the store lives until the process ends.
        if (QCoreApplication::instance())
            qAddPostRoutine(delete_store_instance);
    }
    return store_instance;
}

sqlite::sqlite()
{
    // A failed open does not stop construction: open_database notes the result in model_opened,
    // and select_database tries again at the next operation on a family whose connection is
    // closed.
    for (const QString &family : instrument_settings_families())
        open_database(family);
}

sqlite::~sqlite()
{
    // Only closes the connections; their names stay registered with Qt, which is why open_database
    // looks for an existing name before it adds one.
    for (QSqlDatabase &database : model_databases) {
        if (database.isOpen())
            database.close();
    }
}

bool sqlite::config_page_save(const QString &model, const QString &channel, const QString &app,
                              const QString &function, const QString &user,
                              const QMap<QString, QVariant> &values)
{
    // store_mutex is not recursive. The private helpers therefore rely on the caller's lock, and a
    // public operation that called another public one would block itself forever.
    QMutexLocker lock(&store_mutex);
    const QString family = normalize_model(model);
    if (family.isEmpty() || !select_database(family))
        return false;
    return save_page(family, channel, app, function, user, values);
}

QMap<QString, QString> sqlite::page_load(const QString &model, const QString &channel,
                                         const QString &app, const QString &function,
                                         const QString &user)
{
    QMutexLocker lock(&store_mutex);
    QMap<QString, QString> page;
    const QString family = normalize_model(model);
    if (family.isEmpty() || !select_database(family))
        return page;
    if (!current_database.isOpen()) {
        store_warning("[sqlite] page_load: database not open");
        return page;
    }
    QSqlQuery query(current_database);
    const QString statement =
        "SELECT cfg_key, cfg_value FROM configs WHERE instrument = ? AND channel = ? "
        "AND app = ? AND function = ? AND user = ?";
    if (!query.prepare(statement)) {
        store_warning("[sqlite] page_load prepare failed: " + query.lastError().text() + " SQL: "
                      + statement);
        return page;
    }
    // Values are bound by position, so this list must keep the order of the placeholders in the
    // statement.
    for (const QString &value : {family, channel, app, function, user})
        query.addBindValue(value);
    if (!query.exec())
        return page;
    // The table has no unique constraint on a key. Should a key have two rows, the one read later
    // replaces the earlier in the map.
    while (query.next())
        page.insert(query.value(0).toString(), query.value(1).toString());
    return page;
}

bool sqlite::user_delete(const QString &model, const QString &user)
{
    QMutexLocker lock(&store_mutex);
    const QString family = normalize_model(model);
    if (family.isEmpty() || !select_database(family))
        return false;
    if (!current_database.isOpen()) {
        store_error("[sqlite] user_delete: database not open");
        return false;
    }
    if (user.isEmpty()) {
        qDebug() << "[sqlite] user_delete: empty user ignored";
        return false;
    }
    // From here until the commit, each failure rolls back, so a user's pages are deleted together
    // or not at all.
    if (!current_database.transaction()) {
        store_error("[sqlite] user_delete: transaction failed");
        return false;
    }
    QSqlQuery query(current_database);
    query.prepare("DELETE FROM configs WHERE instrument = ? AND user = ?");
    query.addBindValue(family);
    query.addBindValue(user);
    if (!query.exec()) {
        store_error("[sqlite] user_delete exec error: " + query.lastError().text());
        current_database.rollback();
        return false;
    }
    qDebug() << "[sqlite] user_delete: deleted" << query.numRowsAffected() << "rows for user"
             << user;
    // Releases the statement before the commit and the VACUUM below, which SQLite refuses while
    // other statements are active.
    query.finish();
    if (!current_database.commit()) {
        store_error("[sqlite] user_delete: commit failed");
        current_database.rollback();
        return false;
    }
    // VACUUM cannot run inside a transaction, so it has to follow the commit. By then the rows are
    // gone for good, and a failed compaction is only a warning: the result stays true.
    QSqlQuery vacuum(current_database);
    if (vacuum.exec("VACUUM"))
        qDebug() << "[sqlite] VACUUM executed after user delete";
    else
        store_warning("[sqlite] VACUUM failed after delete: " + vacuum.lastError().text());
    return true;
}

QStringList sqlite::user_list(const QString &model)
{
    QMutexLocker lock(&store_mutex);
    QStringList users;
    const QString family = normalize_model(model);
    if (family.isEmpty() || !select_database(family))
        return users;
    QSqlQuery query(current_database);
    query.prepare("SELECT DISTINCT user FROM configs WHERE instrument = ?;");
    query.addBindValue(family);
    if (!query.exec()) {
        store_warning("Error reading users: " + query.lastError().text());
        return users;
    }
    while (query.next())
        users.append(query.value(0).toString());
    // Only "last" is hidden; the factory user "defalut" stays in the list.
    users.removeAll("last");
    return users;
}

bool sqlite::is_model_opened(const QString &model)
{
    QMutexLocker lock(&store_mutex);
    // Reports the recorded outcome without trying to open anything. A model without a family has
    // no entry and gives false.
    return model_opened.value(normalize_model(model), false);
}

bool sqlite::select_database(const QString &family)
{
    const auto known = model_databases.constFind(family);
    // The open connection is reused only while the working directory still leads to the same file.
    // Opened in /a and used after a change to /b, the stored path differs from the fresh one and
    // the family is opened again in /b.
    if (known != model_databases.constEnd() && known->isOpen()
        && opened_paths.value(family) == database_path(family)) {
        current_database = *known;
        current_model = family;
        return true;
    }
    return open_database(family);
}

bool sqlite::open_database(const QString &family)
{
    const QString name = "sqlite_" + family;
    // One named connection per family is used again on every reopening. The false keeps Qt from
    // opening it on lookup, because the file name must be set while the connection is closed.
    QSqlDatabase database = QSqlDatabase::contains(name)
                                ? QSqlDatabase::database(name, false)
                                : QSqlDatabase::addDatabase("QSQLITE", name);
    // Relative on purpose: the file lies in the working directory of the moment.
    if (database.isOpen())
        database.close();
    database.setDatabaseName(family + "_configs.db");
    // The path and the connection must be recorded before the factory pages are written:
    // config_save calls select_database, which has to find this family as already open. Otherwise
    // it would come back here and open the file again in the middle of the seeding.
    opened_paths[family] = database_path(family);
    model_databases[family] = database;
    current_database = database;
    current_model = family;

    if (!open_checked_database() || !create_table()) {
        model_opened[family] = false;
        return false;
    }
    // Forgetting the earlier report lets a later failure to open this family be reported anew.
    unopenable_reported.remove(family);
    // Must come before the row count. A file holding only rows stored as "QZ2021" would otherwise
    // look empty for its family and get factory pages beside the user's own.
    migrate_legacy_rows(family);
    if (family_has_rows(family)) {
        qDebug() << "Table has data → skip initialization.";
    } else {
        qDebug() << "Table is empty or missing → initializing default data.";
        init_default_pages(family);
    }
    // Set even when factory pages could not be written, as those failures are only logged. If the
    // table stayed empty, the next opening tries the seeding again.
    model_opened[family] = true;
    return true;
}

// Opens current_database; a file that opens and fails the quick check is
// replaced, so a damaged settings file never stops the application. A file
// that cannot be opened at all (no permission, a directory in its place) is
// not damaged: it stays, and the family runs without saving until a later
// operation can open it.
bool sqlite::open_checked_database()
{
    if (!current_database.open()) {
        qDebug() << "Error opening database:" << current_database.lastError().text();
        report_unopenable_file();
        return false;
    }
    // Only a definite finding of damage moves the file. An unknown result, for instance from a
    // locked database, keeps the file and carries on with it.
    if (quick_check() == check_result::damaged)
        return replace_damaged_file();
    return true;
}

void sqlite::report_unopenable_file()
{
    // While the file stays unopenable, each operation on the family tries again and ends up here;
    // the set holds the log to one warning for the whole spell.
    if (unopenable_reported.contains(current_model))
        return;
    unopenable_reported.insert(current_model);
    const QString text = QString("[sqlite] settings file %1 cannot be opened (%2); settings of %3 "
                                 "are not saved until it can be")
                             .arg(current_database.databaseName(), current_database.lastError().text(),
                                  current_model);
    qWarning().noquote() << text;
    log_warn(text);
}

sqlite::check_result sqlite::quick_check()
{
    QSqlQuery query(current_database);
    if (!query.exec("PRAGMA quick_check")) {
        store_warning("[sqlite] quick_check failed: " + query.lastError().text());
        return is_damaged_file_error(query.lastError()) ? check_result::damaged
                                                        : check_result::unknown;
    }
    if (!query.next())
        return check_result::unknown;
    const QString first = query.value(0).toString();
    // A sound file yields exactly one row, "ok". Other text, or a further row after it, counts as
    // damage.
    if (first == "ok" && !query.next())
        return check_result::intact;
    store_warning("[sqlite] quick_check reports: " + first);
    return check_result::damaged;
}

bool sqlite::replace_damaged_file()
{
    // The connection has to let go of the file before the rename; Windows refuses to rename a file
    // that SQLite holds open.
    current_database.close();
    const QString file = current_database.databaseName();
    const QString aside = unused_aside_name(file);
    if (!QFile::rename(file, aside)) {
        const QString text = "[sqlite] damaged settings file " + file + " could not be moved aside";
        qWarning().noquote() << text;
        log_error(text);
        return false;
    }
    // A journal left beside the damaged file must not be rolled into the new one.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        if (QFile::exists(file + suffix))
            QFile::rename(file + suffix, aside + suffix);
    }
    const QString text = "[sqlite] settings file " + file + " was damaged; moved to " + aside
                         + " and replaced by the factory settings";
    qWarning().noquote() << text;
    log_warn(text);
    // The old name is free now, so SQLite creates an empty file under it. The table and the
    // factory pages follow in open_database.
    if (!current_database.open()) {
        store_error("Error opening database: " + current_database.lastError().text());
        return false;
    }
    return true;
}

bool sqlite::create_table()
{
    // An existing table is left as it is. A NULL in any text column but cfg_value makes an insert
    // fail. Nothing here makes a key unique within its page; config_save sees to that by updating
    // before it inserts.
    QSqlQuery query(current_database);
    const bool created = query.exec(
        "CREATE TABLE IF NOT EXISTS configs ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "instrument TEXT NOT NULL, "
        "channel TEXT NOT NULL, "
        "app TEXT NOT NULL, "
        "function TEXT NOT NULL, "
        "user TEXT NOT NULL, "
        "cfg_key TEXT NOT NULL, "
        "cfg_value TEXT)");
    if (!created) {
        store_warning("Error creating table: " + query.lastError().text());
        qDebug() << "Failed to create tables.";
    }
    return created;
}

// Older files stored the member model as reported ("QZ2021", " zi2012 ").
void sqlite::migrate_legacy_rows(const QString &family)
{
    const QStringList members = instrument_settings_family_members(family);
    QSqlQuery query(current_database);
    // Builds one placeholder per member: for four members ", ?, ?, ?, ?" loses its first two
    // characters and becomes "?, ?, ?, ?". The column is upper-cased in the comparison, so the
    // member names must be in capitals to match.
    const QString marks = QStringLiteral(", ?").repeated(members.size()).mid(2);
    query.prepare("UPDATE configs SET instrument = ? WHERE UPPER(TRIM(instrument)) IN (" + marks + ")");
    query.addBindValue(family);
    for (const QString &member : members)
        query.addBindValue(member);
    if (!query.exec())
        store_warning("[sqlite] migrate legacy instrument data failed: " + query.lastError().text());
}

bool sqlite::family_has_rows(const QString &family)
{
    QSqlQuery query(current_database);
    query.prepare("SELECT COUNT(*) FROM configs WHERE instrument = ?");
    query.addBindValue(family);
    if (!query.exec()) {
        store_warning("Query failed: " + query.lastError().text());
        return false;
    }
    // A single row of any user is enough to prevent seeding, so existing files do not get factory
    // pages added.
    return query.next() && query.value(0).toLongLong() > 0;
}

bool sqlite::save_page(const QString &family, const QString &channel, const QString &app,
                       const QString &function, const QString &user,
                       const QMap<QString, QVariant> &values)
{
    if (!current_database.transaction()) {
        store_error("Failed to start transaction: " + current_database.lastError().text());
        return false;
    }
    if (!write_page(family, channel, app, function, user, values)) {
        store_error("[sqlite] config_page_save: config_save failed, rollback");
        current_database.rollback();
        return false;
    }
    if (!current_database.commit()) {
        store_error("[sqlite] config_page_save: commit failed: " + current_database.lastError().text());
        current_database.rollback();
        return false;
    }
    return true;
}

// The page's values inside the caller's transaction; false at the first
// value that could not be written.
bool sqlite::write_page(const QString &family, const QString &channel, const QString &app,
                        const QString &function, const QString &user, const QMap<QString, QVariant> &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString text = it.value().toString();
        // A skipped value does not fail the page: a row already stored for the key keeps its old
        // value, and the remaining keys are still written.
        if (is_non_finite_number(text)) {
            store_warning("[sqlite] config_page_save: non-finite value not saved for key " + it.key());
            continue;
        }
        if (!config_save(family, channel, app, function, user, it.key(), text))
            return false;
    }
    return true;
}

bool sqlite::config_save(const QString &family, const QString &channel, const QString &app,
                         const QString &function, const QString &user, const QString &key,
                         const QString &value)
{
    // Within a running transaction this finds the family already open and selects the same
    // connection, so the writes below belong to that transaction.
    if (!select_database(family))
        return false;
    QSqlQuery update(current_database);
    update.prepare("UPDATE configs SET cfg_value = ? WHERE instrument = ? AND channel = ? "
                   "AND app = ? AND function = ? AND user = ? AND cfg_key = ?");
    // The new value comes first because SET precedes the conditions in the statement; the INSERT
    // below takes it last.
    for (const QString &bound : {value, family, channel, app, function, user, key})
        update.addBindValue(bound);
    if (!update.exec()) {
        store_error("UPDATE error: " + update.lastError().text());
        return false;
    }
    // SQLite counts the rows matched, even if the value is the same as before. Zero thus means
    // that the key has no row yet, and saving an unchanged value adds no duplicate.
    if (update.numRowsAffected() > 0)
        return true;

    QSqlQuery insert(current_database);
    insert.prepare("INSERT INTO configs (instrument, channel, app, function, user, cfg_key, "
                   "cfg_value) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const QString &bound : {family, channel, app, function, user, key, value})
        insert.addBindValue(bound);
    if (!insert.exec()) {
        store_error("INSERT error: " + insert.lastError().text());
        return false;
    }
    return true;
}

// Each window's pages go in for "defalut" and then for "last" before the next
// window's; the pages come grouped by window. All of them in one
// transaction: a commit per page waited for the disk hundreds of times, for
// seconds, before the first window of a first start could show. A page that
// cannot be written is left out whole, as before, and the others still go in.
void sqlite::init_default_pages(const QString &family)
{
    if (!current_database.transaction()) {
        store_error("Failed to start transaction: " + current_database.lastError().text());
        return;
    }
    const QVector<default_config_page> &pages = default_config_pages(family);
    for (int first = 0; first < pages.size();) {
        int end = first;
        // Finds the end of the run of pages sharing one app. With apps A, A, B the first run is 0
        // to 2: both A pages go in for "defalut", then both for "last", and B follows. Pages of
        // one app that are not adjacent would form separate runs.
        while (end < pages.size() && pages[end].app == pages[first].app)
            ++end;
        for (const char *user : {"defalut", "last"}) {
            for (int i = first; i < end; ++i) {
                QMap<QString, QVariant> values;
                for (auto it = pages[i].values.cbegin(); it != pages[i].values.cend(); ++it)
                    values.insert(it.key(), it.value());
                // A savepoint per page: a page that fails goes back whole.
                QSqlQuery savepoint(current_database);
                savepoint.exec("SAVEPOINT default_page");
                if (write_page(family, pages[i].channel, pages[i].app, pages[i].function, user, values)) {
                    savepoint.exec("RELEASE default_page");
                } else {
                    store_error("[sqlite] default page not written: " + pages[i].app + " " + pages[i].function);
                    // ROLLBACK TO undoes the page but leaves the savepoint in place, so the
                    // RELEASE after it is needed before the next page sets one of the same name.
                    savepoint.exec("ROLLBACK TO default_page");
                    savepoint.exec("RELEASE default_page");
                }
            }
        }
        first = end;
    }
    if (!current_database.commit()) {
        // A failed commit loses the pages of all windows, not just one; the family stays without
        // rows and is seeded at a later opening.
        store_error("[sqlite] default pages: commit failed: " + current_database.lastError().text());
        current_database.rollback();
    }
}
