/*
 * Exercises the sqlite settings store against real database files: factory pages, saving, loading,
 * deleting users, migrating old rows, and coping with damaged, locked or unopenable files. Tests
 * act through the store's own methods, then often check the outcome by a second path: a separate
 * Qt connection, the raw file bytes or the sqlite3 tool. File names are relative, so the working
 * directory the fixture sets decides which files are used. Many expected counts build on 828
 * factory rows per family file, 414 for user "defalut" and 414 for "last"; user_list reports the
 * first of these users but not the second.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include <sys/fsuid.h>
#include <sys/stat.h>

#include "model/sqlite.h"

namespace {

// Relative names: they resolve against the current directory at the moment of use, so the helpers
// below look at the files of the running test.
const QString da2011_file = "DA2011_configs.db";
const QString va2041_file = "VA2041_configs.db";

// Runs one statement on a database file through a connection of its own and
// returns the rows, each as a list of column texts.
QList<QStringList> raw_query(const QString &file, const QString &sql)
{
    // Stays empty for a statement that yields no rows, such as CREATE or INSERT, and also when
    // opening or executing fails; the failure is then recorded by the non-fatal EXPECT and the
    // caller carries on.
    QList<QStringList> rows;
    // One fixed connection name is enough because the calls do not overlap: the name is released
    // again before the function returns.
    const QString name = "raw_check";
    {
        // The inner block makes the query and the database handle go out of scope before
        // removeDatabase; Qt warns that the connection is still in use if a handle outlives it.
        // Opening a missing file creates it, which create_legacy_file relies on.
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", name);
        database.setDatabaseName(file);
        EXPECT_TRUE(database.open()) << database.lastError().text().toStdString();
        QSqlQuery query(database);
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        while (query.next()) {
            QStringList row;
            // A NULL column becomes an empty string here, so the two cannot be told apart in the
            // result.
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i).toString());
            rows.append(row);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Returns the first column of the first row, or a null string when there is no row.
QString raw_value(const QString &file, const QString &sql)
{
    const QList<QStringList> rows = raw_query(file, sql);
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}

// The condition is appended directly to the table name, so it must start with a space, as in "
// WHERE user = 'night'". A failed query gives an empty text and so 0, but raw_query has already
// marked the test as failed by then.
int row_count(const QString &file, const QString &where = QString())
{
    return raw_value(file, "SELECT COUNT(*) FROM configs" + where).toInt();
}

// Collects Qt messages while alive.
class message_capture {
public:
    // Replaces the current handler, so captured messages are not passed on to the previous one
    // while the object lives.
    message_capture() { previous = qInstallMessageHandler(&message_capture::handle); }
    // The list is shared by all instances, so it is emptied here; otherwise the next capture would
    // start with messages of this one.
    ~message_capture()
    {
        qInstallMessageHandler(previous);
        messages().clear();
    }
    // Static because Qt takes a plain function pointer as handler, which has no object to store
    // into.
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    bool contains(const QString &text) const
    {
        for (const QString &message : messages()) {
            if (message.contains(text))
                return true;
        }
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Only warnings get the "warning: " prefix; every other type, critical messages included,
        // is stored as "debug: ". Tests search for "warning:" to learn whether a warning was
        // issued.
        messages().append((type == QtWarningMsg ? "warning: " : "debug: ") + text);
    }
    QtMessageHandler previous = nullptr;
};

// While it lives, files are opened on this thread as the unprivileged user
// "nobody", so file modes hold although the tests may run as root. Other
// threads keep their identity; for a user who is not root it changes nothing.
class unprivileged_file_access {
public:
    // setfsuid returns the previous file system user id, which is what the destructor needs to
    // switch back. On Linux, leaving id 0 this way also drops the capabilities that let root
    // ignore file modes.
    unprivileged_file_access() : previous(setfsuid(nobody)) {}
    ~unprivileged_file_access() { setfsuid(previous); }

private:
    static constexpr uid_t nobody = 65534;
    uid_t previous;
};

// Reads the log below the current directory, so a test sees the lines written in its own
// directory. A missing file gives an empty string, which makes a contains check fail and a count
// come out as 0.
QString application_log()
{
    QFile file("log/ktx.log");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every test runs in a fresh, empty working directory.
class sqlite_store : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Remembered before the switch, so that TearDown can leave the temporary directory before
        // it is deleted.
        previous_directory = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override
    {
        // Closes the store's connections while its directory still exists; the directory is
        // removed later, when the fixture object is destroyed.
        store.reset();
        QDir::setCurrent(previous_directory);
    }
    // The new store is constructed before the assignment destroys an older one, so a test that
    // reopens the files calls close_store first. The returned reference is valid until close_store
    // or the next open_store.
    sqlite &open_store()
    {
        store = std::make_unique<sqlite>();
        return *store;
    }
    void close_store() { store.reset(); }

    // GoogleTest builds a new fixture object for each test, and with it a new directory.
    QTemporaryDir dir;
    QString previous_directory;
    std::unique_ptr<sqlite> store;
};

// Builds a settings file as it might exist before the store first opens it. Rows carry seven texts
// in the order of the INSERT columns; id is assigned by SQLite in insertion order.
void create_legacy_file(const QString &file, const QList<QStringList> &rows)
{
    raw_query(file, "CREATE TABLE configs (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "instrument TEXT NOT NULL, channel TEXT NOT NULL, app TEXT NOT NULL, "
                    "function TEXT NOT NULL, user TEXT NOT NULL, cfg_key TEXT NOT NULL, "
                    "cfg_value TEXT)");
    for (const QStringList &row : rows) {
        // Joining with "', '" and the outer quotes of the template quotes each value: " qz2021 ",
        // "0" becomes ' qz2021 ', '0'. Blanks are kept, and nothing is escaped, so the values must
        // not contain single quotes.
        raw_query(file, QString("INSERT INTO configs (instrument, channel, app, function, user, "
                                "cfg_key, cfg_value) VALUES ('%1')")
                            .arg(row.join("', '")));
    }
}

} // namespace

// Outer white space and letter case are ignored, but the rest must match a known model exactly:
// "DA2011A" and "DA 2011" map to nothing.
TEST(normalize_model, maps_member_models_to_their_family)
{
    const struct {
        const char *model;
        const char *family;
    } cases[] = {
        {"DA2011", "DA2011"}, {"ZI2012", "DA2011"}, {"QZ2021", "DA2011"}, {"QZ2022", "DA2011"},
        {" zi2012 ", "DA2011"}, {"VA2041", "VA2041"}, {"ZA2042", "VA2041"},
        {"QZ2031", "VA2041"}, {"\tqz2032\n", "VA2041"}, {"DA2011A", ""}, {"QZ2052", ""},
        {"No Instrument", ""}, {"", ""}, {"DA 2011", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalize_model(c.model), QString(c.family)) << c.model;
}

TEST_F(sqlite_store, factory_pages_hold_every_section_with_its_defaults)
{
    sqlite &s = open_store();
    const struct {
        const char *app;
        const char *function;
        const char *channel;
        // Number of keys in the whole page, compared with page.size(), so a missing or surplus key
        // is noticed even though one key is checked by value.
        int key_count;
        const char *key;
        const char *value;
    } pages[] = {
        {"lock_in", "signal_in", "1", 5, "input_coupling", "1"},
        {"lock_in", "ref_in", "1", 2, "impedance", "1"},
        {"lock_in", "osci", "0", 4, "ref_int_freq", "10000.0"},
        {"lock_in", "demodulator_1", "0", 13, "demod_signal_source", "0"},
        {"lock_in", "demodulator_1", "7", 13, "demod_tc", "0.1"},
        {"lock_in", "demodulator_2", "7", 13, "demod_signal_source", "1"},
        {"lock_in", "demodulator_2", "3", 13, "demod_ref_source", "1"},
        {"lock_in", "demodulator_2", "3", 13, "demod_equa_f2_source", "1"},
        {"lock_in", "trigger", "0", 4, "trigger_rate", "1000.0"},
        {"lock_in", "sine_out", "1", 9, "sine_impedance", "1"},
        {"aux", "aux", "3", 5, "aux_sensitivity", "29"},
        {"aux", "ch_out", "1", 5, "ch_out_expand", "1.0"},
        {"pid", "pid", "3", 14, "ainput_source", "AUXIN1"},
        {"pid", "pid", "0", 14, "integral_down_limit", "-2.0"},
        {"sweep", "frequency", "1", 6, "sweep_stop", "10000.0"},
        {"sweep", "sine", "0", 6, "sweep_stop", "0.5"},
        {"oscillsocpe", "oscillsocpe", "0", 7, "oscillscope_length", "32768"},
        {"fft", "fft", "0", 6, "fft_window", "1"},
        {"modulate", "modulate", "0", 17, "mod_carrier_source", "0"},
        {"modulate", "modulate", "1", 17, "mod_carrier_source", "1"},
        {"modulate", "modulate", "1", 17, "mod_am_source", "0"},
        {"modulate", "modulate", "1", 17, "mod_lower_order", "-1.0"},
        {"spectrum", "spectrum", "0", 5, "spectrum_length", "4096"},
    };
    // Both families and both factory users must hold identical defaults, so the table is run
    // through four times. Some defaults depend on the section or channel: demod_signal_source is 0
    // in demodulator_1 but 1 in demodulator_2.
    for (const char *family : {"DA2011", "VA2041"}) {
        for (const char *user : {"defalut", "last"}) {
            for (const auto &p : pages) {
                const QMap<QString, QString> page = s.page_load(family, p.channel, p.app,
                                                                p.function, user);
                const std::string where = std::string(family) + " " + user + " " + p.app + "/" +
                                          p.function + "/" + p.channel;
                EXPECT_EQ(page.size(), p.key_count) << where;
                EXPECT_EQ(page.value(p.key), QString(p.value)) << where << " " << p.key;
            }
        }
    }
    // Sections a window has fewer channels of than others have no page.
    EXPECT_TRUE(s.page_load("DA2011", "1", "lock_in", "trigger", "last").isEmpty());
    // Demodulator channels run from 0 to 7, so 8 is the first one without a page.
    EXPECT_TRUE(s.page_load("DA2011", "8", "lock_in", "demodulator_1", "last").isEmpty());
}

TEST_F(sqlite_store, unsupported_models_fail_without_touching_any_file)
{
    sqlite &s = open_store();
    // Name, size and modification time in milliseconds show whether a file in the working
    // directory was created, grown or rewritten. Subdirectories, such as the one with the log, are
    // left out.
    const auto snapshot = [] {
        QStringList files;
        for (const QFileInfo &info : QDir::current().entryInfoList(QDir::Files))
            files << info.fileName() + " " + QString::number(info.size()) + " " +
                         info.lastModified().toString(Qt::ISODateWithMs);
        return files;
    };
    // Taken after the store is open, because opening creates and fills the files.
    const QStringList before = snapshot();
    message_capture log;
    for (const char *model : {"DA2011A", "No Instrument", "", "QZ2052"}) {
        EXPECT_FALSE(s.config_page_save(model, "0", "fft", "fft", "last", {{"fft_rate", "7"}}))
            << model;
        EXPECT_TRUE(s.page_load(model, "0", "fft", "fft", "last").isEmpty()) << model;
        EXPECT_FALSE(s.user_delete(model, "last")) << model;
        EXPECT_TRUE(s.user_list(model).isEmpty()) << model;
        EXPECT_FALSE(s.is_model_opened(model)) << model;
    }
    EXPECT_EQ(snapshot(), before);
    // Rejected models are also expected to produce no Qt message.
    EXPECT_TRUE(message_capture::messages().isEmpty());
    // Had a delete of user "last" landed in this file by mistake, 414 rows would remain; had the
    // save landed here, the value 7 would turn up in the next check.
    EXPECT_EQ(row_count(da2011_file), 828);
    EXPECT_EQ(row_count(da2011_file, " WHERE cfg_value = '7'"), 0);
}

TEST_F(sqlite_store, member_model_in_any_case_writes_rows_of_its_family)
{
    sqlite &s = open_store();
    // The instrument column receives the family name, not the name passed in, which is why another
    // member such as QZ2021 reads the same page back.
    ASSERT_TRUE(s.config_page_save(" zi2012 ", "0", "preset_app", "f", "bench", {{"k", "v"}}));
    EXPECT_EQ(raw_query(da2011_file, "SELECT instrument FROM configs WHERE app = 'preset_app'"),
              QList<QStringList>{{"DA2011"}});
    EXPECT_EQ(row_count(va2041_file, " WHERE app = 'preset_app'"), 0);
    EXPECT_EQ(s.page_load("QZ2021", "0", "preset_app", "f", "bench").value("k"), "v");
    EXPECT_TRUE(s.page_load("VA2041", "0", "preset_app", "f", "bench").isEmpty());
}

TEST_F(sqlite_store, saving_a_page_again_updates_its_rows_and_keeps_absent_keys)
{
    sqlite &s = open_store();
    // Numbers may be passed as well as texts; 2.5 is stored as the text "2.5".
    ASSERT_TRUE(s.config_page_save("VA2041", "2", "sweep", "frequency", "night",
                                   {{"sweep_start", "1"}, {"sweep_stop", 2.5}}));
    ASSERT_TRUE(s.config_page_save("VA2041", "2", "sweep", "frequency", "night",
                                   {{"sweep_start", "10"}, {"sweep_stop", 25.5}}));
    ASSERT_TRUE(s.config_page_save("VA2041", "2", "sweep", "frequency", "night",
                                   {{"sweep_start", "100"}}));
    // Exactly two rows after three saves show that existing keys are updated rather than inserted
    // again. The third save leaves out sweep_stop, which therefore keeps 25.5 from the second.
    EXPECT_EQ(raw_query(va2041_file, "SELECT cfg_key, cfg_value FROM configs WHERE "
                                     "user = 'night' ORDER BY cfg_key"),
              (QList<QStringList>{{"sweep_start", "100"}, {"sweep_stop", "25.5"}}));
    const QMap<QString, QString> expected = {{"sweep_start", "100"}, {"sweep_stop", "25.5"}};
    EXPECT_EQ(s.page_load("VA2041", "2", "sweep", "frequency", "night"), expected);
    // An empty page commits nothing and succeeds.
    EXPECT_TRUE(s.config_page_save("VA2041", "2", "sweep", "frequency", "night", {}));
    // 828 factory rows plus the two keys of user "night".
    EXPECT_EQ(row_count(va2041_file), 830);

    message_capture log;
    // A page without rows is a normal result and not an error, so nothing is logged. "nobody" is
    // simply a user with no rows here.
    EXPECT_TRUE(s.page_load("VA2041", "2", "sweep", "frequency", "nobody").isEmpty());
    EXPECT_TRUE(message_capture::messages().isEmpty());
}

TEST_F(sqlite_store, failing_key_rolls_the_whole_page_back)
{
    sqlite &s = open_store();
    ASSERT_TRUE(s.config_page_save("DA2011", "0", "fft", "fft", "night",
                                   {{"a_first", "old"}, {"z_last", "old"}}));
    // The trigger lives in the database file, so it also applies to the connection the store
    // already has open. It aborts the INSERT of the key "poison" alone; updates and other inserts
    // pass.
    raw_query(da2011_file, "CREATE TRIGGER refuse BEFORE INSERT ON configs "
                           "WHEN NEW.cfg_key = 'poison' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    message_capture log;
    // In ascending key order "a_first" and "m_added" come before "poison", so an update and an
    // insert have to be undone, while "z_last" comes after it.
    EXPECT_FALSE(s.config_page_save("DA2011", "0", "fft", "fft", "night",
                                    {{"a_first", "new"}, {"m_added", "new"}, {"poison", "x"},
                                     {"z_last", "new"}}));
    EXPECT_TRUE(log.contains("INSERT error:"));
    EXPECT_TRUE(log.contains("[sqlite] config_page_save: config_save failed, rollback"));
    // A service engineer finds the failure in the application log too.
    EXPECT_TRUE(application_log().contains("ERROR : 'INSERT error:")) << application_log().toStdString();
    EXPECT_TRUE(application_log().contains("ERROR : '[sqlite] config_page_save: config_save failed, rollback'"));
    const QMap<QString, QString> unchanged = {{"a_first", "old"}, {"z_last", "old"}};
    EXPECT_EQ(s.page_load("DA2011", "0", "fft", "fft", "night"), unchanged);
    // Two rows prove that "m_added" was taken back as well; a count of three would mean that the
    // insert had survived.
    EXPECT_EQ(row_count(da2011_file, " WHERE user = 'night'"), 2);
    // The store keeps working after the rollback.
    EXPECT_TRUE(s.config_page_save("DA2011", "0", "fft", "fft", "night", {{"a_first", "next"}}));
    EXPECT_EQ(s.page_load("DA2011", "0", "fft", "fft", "night").value("a_first"), "next");
}

TEST_F(sqlite_store, non_finite_values_are_never_saved)
{
    sqlite &s = open_store();
    // The call succeeds although three of its four values are refused, as a real NaN or as the
    // texts "inf" and "-inf". A refused value is skipped and does not fail the page.
    ASSERT_TRUE(s.config_page_save("DA2011", "0", "lock_in", "osci", "last",
                                   {{"ref_int_freq", qQNaN()},
                                    {"ref_amode", "0"},
                                    {"ref_asource", "inf"},
                                    {"ref_bandwidth", "-inf"}}));
    const QMap<QString, QString> page = s.page_load("DA2011", "0", "lock_in", "osci", "last");
    // The factory value is still there, so the refused value was neither stored nor replaced by 0.
    EXPECT_EQ(page.value("ref_int_freq"), "10000.0");
    EXPECT_EQ(page.value("ref_amode"), "0");
    EXPECT_EQ(page.value("ref_asource"), "0");
    EXPECT_EQ(page.value("ref_bandwidth"), "0");
}

TEST_F(sqlite_store, user_name_with_quotes_and_semicolons_round_trips)
{
    sqlite &s = open_store();
    const QString user = "O'Brien \"x\"; DROP TABLE configs; --";
    ASSERT_TRUE(s.config_page_save("DA2011", "0", "aux", "aux", user, {{"aux_voltage", "0.25"}}));
    EXPECT_EQ(s.page_load("DA2011", "0", "aux", "aux", user).value("aux_voltage"), "0.25");
    EXPECT_EQ(s.user_list("DA2011"), (QStringList{"defalut", user}));
    // Reads the name past the store: a load through the store would also succeed if the name were
    // altered in the same way on writing and reading.
    EXPECT_EQ(raw_value(da2011_file, "SELECT DISTINCT user FROM configs WHERE cfg_value = '0.25'"),
              user);
    EXPECT_TRUE(s.user_delete("DA2011", user));
    EXPECT_EQ(s.user_list("DA2011"), QStringList{"defalut"});
    // The single row added for this user is gone and the factory rows are intact, so the DROP
    // TABLE inside the name was treated as plain text.
    EXPECT_EQ(row_count(da2011_file), 828);
}

TEST_F(sqlite_store, user_delete_removes_every_page_of_the_user_and_compacts_the_file)
{
    sqlite &s = open_store();
    ASSERT_TRUE(s.config_page_save("VA2041", "0", "pid", "pid", "bench", {{"pid_p", "3"}}));
    ASSERT_TRUE(s.config_page_save("DA2011", "0", "pid", "pid", "bench", {{"pid_p", "4"}}));
    // Measured while the file holds 829 rows, for comparison once it is empty.
    const qint64 size_before = QFileInfo(va2041_file).size();

    message_capture log;
    // The model is a lower-case member name; the delete must reach the VA2041 file and leave the
    // user of the same name in the DA2011 file alone.
    EXPECT_TRUE(s.user_delete("za2042", "bench"));
    EXPECT_TRUE(log.contains("[sqlite] user_delete: deleted 1 rows for user"));
    EXPECT_TRUE(log.contains("[sqlite] VACUUM executed after user delete"));
    EXPECT_EQ(s.user_list("VA2041"), QStringList{"defalut"});
    // "defalut" comes first although "bench" sorts before it, so the list is not alphabetical.
    EXPECT_EQ(s.user_list("DA2011"), (QStringList{"defalut", "bench"}));

    // The store itself refuses no user name; the factory users go too when asked.
    EXPECT_TRUE(s.user_delete("VA2041", "last"));
    EXPECT_TRUE(s.user_delete("VA2041", "defalut"));
    EXPECT_EQ(row_count(va2041_file), 0);
    // A DELETE alone leaves the freed pages inside an SQLite file by default; the file shrinks
    // because VACUUM rebuilds it.
    EXPECT_LT(QFileInfo(va2041_file).size(), size_before);
    EXPECT_TRUE(s.user_list("VA2041").isEmpty());

    // Deleting a user without rows counts as success, whereas an empty name is refused.
    EXPECT_TRUE(s.user_delete("VA2041", "nobody"));
    EXPECT_FALSE(s.user_delete("VA2041", ""));
    EXPECT_TRUE(log.contains("[sqlite] user_delete: empty user ignored"));
    // 828 factory rows plus the "bench" row, none of them touched by the deletes in the other
    // family.
    EXPECT_EQ(row_count(da2011_file), 829);
}

TEST_F(sqlite_store, reopening_keeps_saved_pages_and_adds_no_factory_pages)
{
    open_store().config_page_save("DA2011", "0", "fft", "fft", "last", {{"fft_rate", "5"}});
    close_store();
    message_capture log;
    sqlite &s = open_store();
    EXPECT_TRUE(log.contains("Table has data → skip initialization."));
    EXPECT_FALSE(log.contains("warning:"));
    EXPECT_EQ(s.page_load("DA2011", "0", "fft", "fft", "last").value("fft_rate"), "5");
    // The save overwrote the factory row of fft_rate for "last", so the count is unchanged, and
    // reopening added nothing.
    EXPECT_EQ(row_count(da2011_file), 828);
    // The two database files and nothing else: no journal and no copy set aside. The log lies in a
    // subdirectory and is not counted.
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(sqlite_store, rows_of_member_models_are_migrated_to_the_family)
{
    // The names differ in blanks, case and member model, yet belong to one family. The first and
    // third rows then describe the same key, fft_rate, with the values 3 and 4.
    create_legacy_file(da2011_file, {{" qz2021 ", "0", "fft", "fft", "old", "fft_rate", "3"},
                                     {"Zi2012", "0", "fft", "fft", "old", "fft_length", "1024"},
                                     {"QZ2022 ", "0", "fft", "fft", "old", "fft_rate", "4"}});
    create_legacy_file(va2041_file, {{" za2042", "1", "aux", "aux", "old", "aux_source", "2"},
                                     {"qz2032", "1", "aux", "aux", "old", "aux_expand", "2.0"}});
    sqlite &s = open_store();
    EXPECT_EQ(raw_query(da2011_file, "SELECT DISTINCT instrument FROM configs"),
              QList<QStringList>{{"DA2011"}});
    EXPECT_EQ(raw_query(va2041_file, "SELECT DISTINCT instrument FROM configs"),
              QList<QStringList>{{"VA2041"}});
    // The family had rows once migrated, so no factory pages join them.
    EXPECT_EQ(row_count(da2011_file), 3);
    EXPECT_EQ(row_count(va2041_file), 2);
    EXPECT_EQ(s.user_list("DA2011"), QStringList{"old"});
    EXPECT_EQ(s.page_load("VA2041", "1", "aux", "aux", "old"),
              (QMap<QString, QString>{{"aux_expand", "2.0"}, {"aux_source", "2"}}));

    // Two legacy rows of one key became one key: a save updates both.
    ASSERT_TRUE(s.config_page_save("DA2011", "0", "fft", "fft", "old", {{"fft_rate", "9"}}));
    // Migration merges no rows, so both remain and must change together; if a save updated just
    // one, the value loaded could depend on which row was read last.
    EXPECT_EQ(raw_query(da2011_file, "SELECT cfg_value FROM configs WHERE cfg_key = 'fft_rate'"),
              (QList<QStringList>{{"9"}, {"9"}}));
    EXPECT_EQ(s.page_load("DA2011", "0", "fft", "fft", "old"),
              (QMap<QString, QString>{{"fft_length", "1024"}, {"fft_rate", "9"}}));
}

TEST_F(sqlite_store, rows_of_other_instruments_stay_and_factory_pages_join_them)
{
    create_legacy_file(da2011_file, {{"QZ1311", "0", "fft", "fft", "old", "fft_rate", "3"},
                                     {"VA2041", "0", "fft", "fft", "old", "fft_rate", "4"}});
    sqlite &s = open_store();
    // 828 factory rows join the two old ones. Whether a file gets factory pages depends on rows of
    // its own family, not on the table being empty.
    EXPECT_EQ(row_count(da2011_file), 830);
    EXPECT_EQ(row_count(da2011_file, " WHERE instrument = 'QZ1311'"), 1);
    // User "old" is not listed because its rows belong to other instruments, even though they are
    // in this file.
    EXPECT_EQ(s.user_list("DA2011"), QStringList{"defalut"});
}

TEST_F(sqlite_store, damaged_file_is_set_aside_and_replaced_by_factory_pages)
{
    // A sound file to cut short: the factory pages of a first start.
    open_store();
    close_store();
    QFile seeded(da2011_file);
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
    const QByteArray sound = seeded.readAll();
    seeded.close();
    // Guarantees that the truncated half is longer than 4096 bytes, SQLite's default page size, so
    // that this case differs from the one with the bare 100-byte header.
    ASSERT_GT(sound.size(), 8192);

    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray(6000, 'x')},
        {"text", QByteArray("[settings]\nuser=last\n")},
        {"truncated", sound.left(sound.size() / 2)},
        {"header only", sound.left(100)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the files of the previous round, including the copy set aside, so that exactly
        // one such copy is expected below.
        for (const QString &name : QDir::current().entryList(QDir::Files))
            QFile::remove(name);
        QFile damaged(da2011_file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(c.bytes);
        damaged.close();

        message_capture log;
        sqlite &s = open_store();
        EXPECT_TRUE(log.contains("warning: [sqlite] settings file"));
        EXPECT_TRUE(s.is_model_opened("DA2011"));
        EXPECT_EQ(s.user_list("DA2011"), QStringList{"defalut"});
        EXPECT_EQ(row_count(da2011_file), 828);

        const QStringList aside = QDir::current().entryList({da2011_file + ".damaged-*"});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The copy must match byte for byte, which shows that the damaged content was moved away
        // unchanged and can still be examined.
        EXPECT_EQ(kept.readAll(), c.bytes);
        // Closes the connections before the next round removes the files beneath them.
        close_store();
    }
}

// A settings file that cannot be opened is not damaged: it stays where it
// is, untouched, the failure is reported once, and the family runs without
// saving until a later operation can open it.
TEST_F(sqlite_store, unopenable_settings_file_stays_in_place_and_its_family_runs_without_saving)
{
    open_store().config_page_save("DA2011", "0", "fft", "fft", "night", {{"fft_rate", "5"}});
    close_store();
    QFile sound(da2011_file);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray saved = sound.readAll();
    sound.close();
    // QTemporaryDir creates its directory for the owner alone; without wider access the
    // unprivileged user could not reach the files in it, and VA2041 would fail to open too.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);

    const struct {
        const char *name;
        // An ASSERT inside these functions returns from the function and not from the test, so the
        // test continues after a failed preparation.
        std::function<void()> prepare;
        std::function<void()> restore;
    } cases[] = {
        {"no permission",
         [] { ASSERT_EQ(chmod(QFile::encodeName(da2011_file).constData(), 0), 0); },
         [] { ASSERT_EQ(chmod(QFile::encodeName(da2011_file).constData(), 0644), 0); }},
        {"directory in its place",
         [] { ASSERT_TRUE(QFile::rename(da2011_file, "kept.db") && QDir::current().mkdir(da2011_file)); },
         [] { ASSERT_TRUE(QDir::current().rmdir(da2011_file) && QFile::rename("kept.db", da2011_file)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the round with an empty log, because the warning is counted further down.
        QFile::remove("log/ktx.log");
        c.prepare();
        {
            // Declared before the store is opened so that the open runs as the unprivileged user.
            // The block ends the switch, while the store, owned by the fixture, lives on and is
            // used again below.
            unprivileged_file_access nobody;
            message_capture log;
            sqlite &s = open_store();
            EXPECT_FALSE(s.is_model_opened("DA2011"));
            EXPECT_FALSE(s.config_page_save("DA2011", "0", "fft", "fft", "night", {{"fft_rate", "6"}}));
            EXPECT_TRUE(s.page_load("DA2011", "0", "fft", "fft", "night").isEmpty());
            EXPECT_TRUE(s.user_list("DA2011").isEmpty());
            EXPECT_TRUE(log.contains("warning: [sqlite] settings file"));
            EXPECT_TRUE(s.is_model_opened("VA2041"));
            EXPECT_EQ(s.user_list("VA2041"), QStringList{"defalut"});
        }
        // AllEntries makes the search match directories too, since in the second case it is a
        // directory that must not be moved aside.
        EXPECT_TRUE(QDir::current().entryList({da2011_file + ".damaged-*"}, QDir::AllEntries).isEmpty());
        // Several operations failed on the file in this round, yet the warning may appear just
        // once.
        EXPECT_EQ(application_log().count("WARN  : '[sqlite] settings file"), 1) << application_log().toStdString();
        c.restore();

        // Once it can be opened, the family's pages are there as they were.
        EXPECT_EQ(store->page_load("DA2011", "0", "fft", "fft", "night").value("fft_rate"), "5");
        EXPECT_TRUE(store->is_model_opened("DA2011"));
        close_store();
        QFile kept(da2011_file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Identical bytes show that the refused save of 6 left no trace and that opening the file
        // again wrote nothing to it.
        EXPECT_EQ(kept.readAll(), saved);
    }
}

TEST_F(sqlite_store, family_that_failed_to_open_is_opened_by_a_later_operation)
{
    // A working directory that is gone: no file can be created there.
    QTemporaryDir gone;
    // The process stays in the directory after its removal, so relative file names lead nowhere
    // and SQLite cannot create a file.
    ASSERT_TRUE(QDir::setCurrent(gone.path()));
    ASSERT_TRUE(gone.remove());
    message_capture log;
    sqlite &s = open_store();
    EXPECT_TRUE(log.contains("Error opening database:"));
    EXPECT_FALSE(s.is_model_opened("DA2011"));
    EXPECT_FALSE(s.config_page_save("DA2011", "0", "fft", "fft", "last", {{"fft_rate", "2"}}));
    EXPECT_TRUE(s.page_load("DA2011", "0", "fft", "fft", "last").isEmpty());
    EXPECT_TRUE(s.user_list("DA2011").isEmpty());
    EXPECT_FALSE(s.user_delete("DA2011", "last"));

    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The name is resolved anew at this attempt, so the file is now created in the test's own
    // directory and filled with factory pages.
    EXPECT_EQ(s.user_list("DA2011"), QStringList{"defalut"});
    EXPECT_TRUE(s.is_model_opened("DA2011"));
    // Asking whether a model is opened does not open it. No operation has needed VA2041 since the
    // directory became usable, so its file does not exist yet.
    EXPECT_FALSE(s.is_model_opened("VA2041"));
    EXPECT_EQ(row_count(da2011_file), 828);
    EXPECT_FALSE(QFile::exists(va2041_file));
}

TEST_F(sqlite_store, sound_file_locked_by_another_writer_is_not_set_aside)
{
    open_store().config_page_save("DA2011", "0", "fft", "fft", "night", {{"fft_rate", "5"}});
    close_store();
    {
        // As in raw_query, the block drops the handles before the connection is removed.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other_writer");
        other.setDatabaseName(da2011_file);
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        // Takes the lock at once without changing anything, so the store meets a busy file whose
        // content is sound.
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        message_capture log;
        open_store();
        EXPECT_FALSE(log.contains("warning:"));
        ASSERT_TRUE(lock.exec("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase("other_writer");
    EXPECT_TRUE(QDir::current().entryList({da2011_file + ".damaged-*"}).isEmpty());
    // The store that was opened during the lock serves the saved page once the lock is gone.
    EXPECT_EQ(store->page_load("DA2011", "0", "fft", "fft", "night").value("fft_rate"), "5");
}

// Must stay the last test of this file: the process-wide store keeps its
// connections open for the rest of the process.
TEST_F(sqlite_store, first_start_creates_both_files_that_read_correctly_in_the_sqlite3_tool)
{
    sqlite *s = sqlite_instance();
    ASSERT_NE(s, nullptr);
    // Repeated calls return the same object.
    EXPECT_EQ(sqlite_instance(), s);
    EXPECT_EQ(s->user_list("DA2011"), QStringList{"defalut"});
    EXPECT_EQ(s->user_list("VA2041"), QStringList{"defalut"});

    const QString tool = QStandardPaths::findExecutable("sqlite3");
    // The checks above have already run by now; the skip affects just those that need the tool.
    if (tool.isEmpty())
        GTEST_SKIP() << "sqlite3 command-line tool not installed";
    // Arguments go to the process as a list without a shell, so the quotes in the SQL need no
    // further escaping. Trimming removes the final line break. EXPECT is used because ASSERT
    // cannot return from a function that yields a value.
    const auto sqlite3 = [&tool](const QString &file, const QString &sql) {
        QProcess process;
        process.start(tool, {"-batch", "-separator", "|", file, sql});
        EXPECT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    for (const QString &family : {QString("DA2011"), QString("VA2041")}) {
        SCOPED_TRACE(family.toStdString());
        const QString file = family + "_configs.db";
        EXPECT_EQ(sqlite3(file, "PRAGMA integrity_check;"), "ok");
        // "notnull" is quoted because it is also an SQLite keyword. The rows read name, type,
        // not-null flag, primary key: cfg_value is the one data column that may be NULL.
        EXPECT_EQ(sqlite3(file, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('configs');"),
                  "id|INTEGER|0|1\ninstrument|TEXT|1|0\nchannel|TEXT|1|0\napp|TEXT|1|0\n"
                  "function|TEXT|1|0\nuser|TEXT|1|0\ncfg_key|TEXT|1|0\ncfg_value|TEXT|0|0");
        EXPECT_EQ(sqlite3(file, "SELECT instrument, user, COUNT(*) FROM configs "
                                "GROUP BY instrument, user ORDER BY user;"),
                  family + "|defalut|414\n" + family + "|last|414");
        // 88 pages are 44 for each of the two users.
        EXPECT_EQ(sqlite3(file, "SELECT COUNT(*) FROM (SELECT DISTINCT channel, app, function, "
                                "user FROM configs);"),
                  "88");
        // Writing order: each window's pages for "defalut", then for "last";
        // keys ascending within a page.
        EXPECT_EQ(sqlite3(file, "SELECT id, channel, app, function, user, cfg_key, cfg_value "
                                "FROM configs WHERE id IN (1, 252, 253, 505, 828) ORDER BY id;"),
                  "1|0|lock_in|signal_in|defalut|input_coupling|1\n"
                  "252|1|lock_in|sine_out|defalut|ttl_phase|0.0\n"
                  "253|0|lock_in|signal_in|last|input_coupling|1\n"
                  "505|0|aux|aux|defalut|aux_expand|1.0\n"
                  "828|0|spectrum|spectrum|last|spectrum_window|1");
        EXPECT_EQ(sqlite3(file, "SELECT cfg_value FROM configs WHERE app = 'oscillsocpe' AND "
                                "cfg_key = 'oscillscope_length' AND user = 'last';"),
                  "32768");
    }
}

// Each commit waits for the disk: a first start writes its 828 factory rows
// per file in one transaction, not one per page (88 pages). The file change
// counter in the database header (bytes 24-27, big-endian) counts the
// transactions that changed the file.
TEST_F(sqlite_store, first_start_writes_the_factory_pages_of_a_file_in_one_transaction)
{
    open_store().user_list("DA2011");
    // Closing first makes sure that the bytes read next are the finished file.
    close_store();
    QFile file(da2011_file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(100);
    ASSERT_EQ(header.size(), 100);
    // The cast to quint8 comes first because char may be signed: a byte of 0xFF would otherwise
    // widen to 0xFFFFFFFF and spoil the sum. Bytes 0, 0, 0, 2 give 2.
    const quint32 changes = (quint32(quint8(header[24])) << 24) | (quint32(quint8(header[25])) << 16) |
                            (quint32(quint8(header[26])) << 8) | quint32(quint8(header[27]));
    EXPECT_GE(changes, 1u);
    // With a commit per page the counter would reach at least 88, far above this limit.
    EXPECT_LE(changes, 3u); // the table, the factory pages, at most one more
    EXPECT_EQ(row_count(da2011_file), 828);
}
