/*
 * Finishes the dialog that about_window_form lays out: locks its size, blocks the application's
 * other windows and links the logo and the web line to one address. The form's placeholder name
 * stands until set_instrument_name replaces it.
 */
#include "shell/about_window.h"

#include <QLabel>

#include "shell/about_window_form.h"
#include "shell/connect_resources.h"
#include "shell/maker_website.h"

about_window::about_window(QWidget *parent) : QDialog(parent), ui(new about_window_form)
{
    // Comes first because the logo text below loads its image from a resource path.
    init_connect_resources();
    ui->setup_ui(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(width(), height());
    setWindowModality(Qt::ApplicationModal);
    // Needs a dialog made with new, as closing deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    const QString url = QString::fromLatin1(maker_website_url);
    ui->Logo_label->setOpenExternalLinks(true);
    ui->Logo_label->setText(
        QStringLiteral("<a href=\"%1\"><img src=\":/logo/icon/logo/KTX_LOGO_About.png\" width=\"160\" height=\"80\"></a>")
            .arg(url));
    ui->Website_label->setOpenExternalLinks(true);
    ui->Website_label->setText(QStringLiteral("<a href=\"%1\" style=\"color: blue;\">%1</a>").arg(url));
}

about_window::~about_window()
{
    delete ui;
}

void about_window::set_instrument_name(const QString &name)
{
    ui->Instrument_Name_Lable->setText(name);
}

void about_window::on_Cancel_Button_clicked()
{
    close();
}
