#include "ViewLog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TViewLogForm::TViewLogForm(const QString &logFileName, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                         | Qt::WindowCloseButtonHint)
    , RichEdit(new QTextEdit(this))
    , DeleteButton(new QPushButton(QStringLiteral("Apagar Log"), this))
    , CloseButton(new QPushButton(QStringLiteral("Fechar"), this))
    , m_logFileName(logFileName)
{
    setObjectName(QStringLiteral("ViewLogForm"));
    setWindowTitle(QStringLiteral("Visualziar arquivo de registro"));
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setReadOnly(true);
    RichEdit->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit->setAcceptRichText(false);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    DeleteButton->setAutoDefault(false);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(DeleteButton);
    bar->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RichEdit);
    layout->addLayout(bar);
    resize(522, 326);
    if (owner) {
        const QRect frame = owner->geometry();
        move(frame.left() + (frame.width() - width()) / 2, frame.top() + (frame.height() - height()) / 2);
    }
    connect(DeleteButton, &QPushButton::clicked, this, &TViewLogForm::DeleteButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TViewLogForm::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    RichEdit->setPlainText(QString::fromLocal8Bit(file.readAll()));
    return true;
}

void TViewLogForm::DeleteButtonClick()
{
    QFile::remove(m_logFileName);
    DeleteButton->setEnabled(false);
}
