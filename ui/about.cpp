/*
 * Builds the About window from an embedded JPEG picture, a version line, two clickable links and a
 * close button, stacked in one vertical layout of fixed size. The picture is decoded into a pixmap
 * once, when the window is built. Each link hands its target to the shell opener passed in. Close
 * only hides the window, so the same widget can be shown again.
 */
#include "ui/about.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/jpeg/about_picture.h"
#include "platform/jpeg/jpeg_decode.h"
#include "ui/link_label.h"
#include "ui/maker_links.h"

namespace tessaro {
namespace {

QPixmap AboutPixmap() {
    const auto image = platform::DecodeJpeg(AboutPictureJpeg());
    // A picture that fails to decode gives an empty pixmap, so the window still opens, with a
    // blank picture area.
    if (!image) return {};
    // The stride of width * 3 says the decoded bytes are packed RGB with no padding between rows;
    // for example, a 555-pixel row takes 1665 bytes.
    const QImage view(image->rgb.data(), image->width, image->height, image->width * 3,
                      QImage::Format_RGB888);
    return QPixmap::fromImage(view.copy());  // copy: the decoded bytes go away with `image`
}

}  // namespace

Tfrm_about::Tfrm_about(platform::ShellOpen& shell, QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName("Tfrm_about");
    setWindowTitle("About");

    auto* picture = new QLabel(this);
    picture->setObjectName("Image1");
    picture->setPixmap(AboutPixmap());
    picture->setFixedSize(555, 506);

    auto* version = new QLabel("Version : 2.1", this);
    version->setObjectName("Label3");
    auto* mail = new LinkLabel(QString("E-Mail : ") + maker::kMailAddress, this);
    mail->setObjectName("Label1");
    connect(mail, &LinkLabel::clicked, this, [&shell] { shell.Open(maker::kMailTarget); });
    auto* web = new LinkLabel(QString(maker::kWebAddress) + " for Updates and more", this);
    web->setObjectName("Label4");
    connect(web, &LinkLabel::clicked, this, [&shell] { shell.Open(maker::kWebTarget); });
    auto* close = new QPushButton("Close", this);
    close->setObjectName("BitBtn1");
    // Hiding keeps the widget and its pixmap alive, so showing the window again costs no new
    // decode.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(version);
    layout->addWidget(mail);
    layout->addWidget(web);
    layout->addWidget(close, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // fixed size, not resizable
}

}  // namespace tessaro
