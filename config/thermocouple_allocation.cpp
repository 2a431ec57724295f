#include "config/thermocouple_allocation.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/helpers/messagebox.h"

namespace {

constexpr int TilesPerColumn = 6;

QPixmap tilePicture(int number)
{
    QPixmap picture = QPixmap(QStringLiteral(":/images/Thermocouple Closed.PNG"))
                          .scaled(200, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull()) {
        picture = QPixmap(200, 100);
        picture.fill(Qt::transparent);
    }
    QPainter painter(&picture);
    painter.setPen(Qt::red);
    painter.setFont(QFont(QStringLiteral("Arial"), 20, QFont::Bold));
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(number));
    return picture;
}

} // namespace

Thermocouple_Allocation::Thermocouple_Allocation(const QVector<int> &thermocouples,
                                                 const QVector<int> &assignments,
                                                 AdsController *controller, QWidget *parent)
    : QDialog(parent), m_model(controller, thermocouples, assignments)
{
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Thermocouple Setup"));
    setMinimumSize(600, 400);

    auto *grid = new QGridLayout;
    const QVector<int> shown = m_model.shownThermocouples();
    for (int position = 0; position < shown.size(); ++position) {
        grid->addWidget(buildTile(shown.at(position), m_model.shownChannel(position)),
                        position % TilesPerColumn, position / TilesPerColumn);
    }

    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(tr("Ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &Thermocouple_Allocation::Accepted);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    // Every tile whole: the window may not be made smaller than its tiles need.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addLayout(grid);
    layout->addSpacing(10);
    layout->addLayout(buttons);
}

QWidget *Thermocouple_Allocation::buildTile(int thermocouple, int channel)
{
    auto *tile = new QWidget(this);
    auto *picture = new QLabel(tile);
    const QPixmap pixmap = tilePicture(thermocouple + 1);
    picture->setPixmap(pixmap);
    // The window grows to hold every tile whole rather than squeezing the channel boxes.
    picture->setFixedSize(pixmap.size());
    auto *box = new QSpinBox(tile);
    box->setObjectName(QStringLiteral("channelSpin%1").arg(thermocouple));
    box->setRange(1, TcAllocationModel::MaxChannel);
    box->setValue(channel);
    m_channels.append(box);

    auto *column = new QVBoxLayout;
    column->addWidget(new QLabel(tr("Channel:"), tile));
    column->addWidget(box);
    column->addStretch();
    auto *layout = new QHBoxLayout(tile);
    layout->addWidget(picture);
    layout->addLayout(column);
    return tile;
}

void Thermocouple_Allocation::Accepted()
{
    QVector<int> channels;
    for (const QSpinBox *box : qAsConst(m_channels))
        channels.append(box->value());
    const TcAllocationModel::Outcome outcome = m_model.apply(channels);
    if (outcome == TcAllocationModel::NotConnected) {
        showWarning(this, tr("Thermocouple Setup"),
                    tr("The controller is not connected. Nothing was written."));
        return;
    }
    if (outcome == TcAllocationModel::Changed)
        emit event_tc_alloc_changed();
    accept();
}
