#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QModelIndex;
class QStandardItemModel;
class QTreeView;

// The "New Measurement" picker of the oscilloscope: a tree of the
// measurement kinds under "Time" and "Voltage". A double click on a kind
// announces it and closes the dialog, which deletes itself; a double click
// on a group only folds or unfolds it.
class measure_menu : public QDialog
{
    Q_OBJECT

public:
    // The measurement kinds; a tile shows one kind, the window computes it.
    enum measure_menu_mode {
        frequency_mode = 0,
        period_mode = 1,
        pulse_width_mode = 2,
        mean_mode = 3,
        rms_mode = 4,
        peak_mode = 5,
        peak_peak_mode = 6,
        max_mode = 7,
        min_mode = 8,
        none_mode = 9, // the group rows
    };
    Q_ENUM(measure_menu_mode)

    explicit measure_menu(QWidget *parent);

    // The kind of a tree text ("Rms" is rms_mode); none_mode for any other text.
    static measure_menu_mode mode_from_text(const QString &text);

signals:
    void measure_menu_mode_signal_send(int mode);

public slots:
    void on_treeView_doubleClicked(const QModelIndex &index);
    // A single click only selects; the choice is a double click.
    void on_treeView_clicked(const QModelIndex &index);

private:
    void init_dialog();
    void build_measure_tree();

    QLabel *label;
    QTreeView *treeView;
    QStandardItemModel *tree_model;
};
