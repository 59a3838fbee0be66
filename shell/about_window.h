#pragma once

#include <QDialog>
#include <QString>

class about_window_form;

// The about box: the maker's logo and contact block and the model of the
// connected instrument. Deletes itself when closed.
class about_window : public QDialog
{
    Q_OBJECT

public:
    explicit about_window(QWidget *parent = nullptr);
    ~about_window() override;

    void set_instrument_name(const QString &name);

private slots:
    void on_Cancel_Button_clicked();

private:
    about_window_form *ui;
};
