#pragma once

#include "model/option_index_map.h"
#include "model/page_value_rule.h"
#include "toolkit/component_entry.h"
#include "toolkit/line_edit_commit.h"
#include "toolkit/read_back_filter.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;

// The description a panel is built from: one entry per control (and row), as
// the window fills them from the instrument description. A panel whose
// description has head fields derives its record from this one.
template <int entry_count>
struct panel_record {
    std::array<component_entry, entry_count> entries{};

    QVector<component_entry> entry_list() const { return QVector<component_entry>(entries.cbegin(), entries.cend()); }
};

// The base of every parameter panel of the lock-in window. A panel turns a
// user action into a command text (command_signal), follows what the
// instrument reports through its read-back setter, shows values at once
// through its immediate setter and turns a loaded settings page into
// commands. It never sends anything itself and never writes the store.
//
// A panel registers its value kinds: how the window passes the value, the
// entry that holds the shown value and the show operation. A row panel has
// one row per channel (the entry of row r is the kind's first entry + r); a
// channel panel or page has one row and a channel of its own. Commands carry
// the panel's channel + the row.
class parameter_panel : public QWidget
{
    Q_OBJECT

public:
    ~parameter_panel() override;

    // Shows a value at once (a full refresh, or after a channel switch).
    // `value` points to an int or a double as the kind says; a kind or row
    // the panel does not have, or an option index outside the control's list,
    // does nothing.
    void set_parameter_value(const void *value, unsigned kind, quint16 row = 0);
    // Offers a value the instrument reported: it is shown on its sixth
    // consecutive report that differs from the shown one, and an equal report
    // starts the count again. True when it showed a value of a kind whose
    // change the window redraws around the panel (only pages have such kinds).
    bool readback_parameter_value(const void *value, unsigned kind, quint16 row = 0);

signals:
    void command_signal(QString command);

protected:
    enum class value_type {
        integer, // an int: a count, a switch state, a mode
        option,  // an int: the instrument's index into the entry's option list
        real,    // a double
    };

    // A settings-page key the panel turns into a command, and what the stored
    // text must be to become one.
    struct page_key {
        QString key;
        int code;
        bool indexed;
        page_value_rule rule;
    };

    // Which help note goes to which widgets; an empty section names a note
    // at the top level of the notes resource.
    struct note_target {
        QString section;
        QString key;
        QStringList widgets;
    };

    parameter_panel(QWidget *parent, const QVector<component_entry> &entries, int channel);

    // Registers a kind of the setters. Row r of the kind keeps its shown value
    // in entry first_entry + r, for r below `rows`; `show` stores and shows a
    // value of row r. `redraws`: the read-back reports when it showed one.
    void add_kind(unsigned kind, value_type type, int first_entry, int rows,
                  std::function<void(int row, double value)> show, bool redraws = false);

    component_entry &entry(int index) { return entries[index]; }
    const component_entry &entry(int index) const { return entries[index]; }
    double value(int index) const { return entries[index].value; }
    int entry_count() const { return entries.size(); }
    // The instrument's option list of an entry as its combobox shows it.
    option_index_map options(int index) const;
    // The instrument's name of an option index; empty outside the list.
    QString option_text(int index, int option) const;

    // The combobox of an option entry: its rows are the offered options, each
    // standing for the instrument's index.
    void fill_options(QComboBox *box, int index) const;
    // Stores the option index as the entry's value and selects its row, if
    // the index names an offered option.
    void show_option(QComboBox *box, int index, int option);
    // The instrument's index of the chosen row; -1 for none.
    int chosen_option(const QComboBox *box, int index) const;

    // What a confirmed edit of entry `index` sends, or nothing. Return first
    // takes the focus away (the editingFinished that follows does the work);
    // unreadable or unchanged text shows the shown value again through
    // `show_again`. `to_instrument` converts a typed real that is shown
    // through a conversion other than the identity; `typed_unit` is then the
    // unit of the text when it is not the entry's.
    std::optional<double> confirmed_value(QLineEdit *edit, int index, line_edit_commit::value_kind kind,
                                          const std::function<void()> &show_again,
                                          const std::function<double(double)> &to_instrument = {},
                                          const std::optional<QString> &typed_unit = std::nullopt);

    int channel() const { return panel_channel; }
    // The command text of `code` for the channel of `row`.
    QString command(int code, const QStringList &values, int row = 0, bool indexed = true) const;
    // Emits a command text that is not empty.
    void send(const QString &text);

    // Sets the help notes as tool tips. Without a readable notes resource
    // the form's tool tips stay.
    void load_notes(const std::vector<note_target> &targets);

    // --- Entry points a panel offers where its kind of panel has them; the
    // class makes them public with a using-declaration. ---
    // Row panels: the rows whose presence entry (0 to 7) is flagged.
    int channel_count() const;
    // Pages: shows another channel. The read-back counts start again; the
    // window then sets the new channel's values at once.
    void set_channel(unsigned channel);
    // Turns a loaded settings page into commands joined by ";", each followed
    // by ";", emitted once. A stored value reaches a command only when it
    // passes its key's rule, re-formatted; an invalid value is skipped and
    // logged. The widgets follow through the read-back.
    void apply_page_settings(const QMap<QString, QString> &page, int channel);
    // How the log names a loaded page of `channel`.
    QString page_name(int channel) const;

    // After set_channel: the panel's own changes (title, enabled states).
    virtual void channel_changed() {}
    // Whether the read-back offers of a kind count at all; a kind the
    // immediate setter still shows may be passed over by the read-back.
    virtual bool follows_read_back(unsigned kind) const;
    // The page keys of `channel`; none by default.
    virtual std::vector<page_key> page_keys(int channel) const;
    // The commands of the checked page values; by default one command per
    // key in ascending key order, the value as its only value.
    virtual QStringList page_commands(const QMap<QString, QString> &checked, const std::vector<page_key> &keys,
                                      int channel) const;

private:
    struct kind_slot {
        value_type type = value_type::real;
        int first_entry = 0;
        int rows = 0;
        std::function<void(int, double)> show;
        bool redraws = false;
    };

    // The kind's slot when the row exists and the value is one it can show.
    const kind_slot *slot_for(unsigned kind, quint16 row, const void *value, double *read) const;

    QVector<component_entry> entries;
    QMap<unsigned, kind_slot> kinds;
    read_back_filter filter;
    int panel_channel;
};
